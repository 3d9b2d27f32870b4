/*
 * Runs distance and spring joints in small scenes and checks where gravity, a push or the loss of
 * a body leaves the bodies they hold. Each test builds its own scene, ties a ball by a joint to a
 * world point or to another body, ticks for a fixed number of frames, and then compares positions
 * with values that can be worked out by hand. Joints are configured before the first tick, so the
 * simulation starts from the intended length and anchor.
 */
#include <algorithm>
#include <cmath>

#include "tests/physics/physics_fixture.h"

namespace bf {
namespace {

using namespace testing_physics;
using JointTest = PhysicsTest;

TEST_F(JointTest, DistanceJointHoldsItsLength) {
  Scene scene;
  GameObject* bob = Ball(scene, "bob", {2, 0}, 0.1f);
  auto* joint = bob->AddComponent<DistanceJoint2D>();  // no connected body: a world point
  joint->SetConnectedAnchor({0, 0});
  float lo = 10, hi = 0;
  // The extremes are taken over every frame of three seconds, since a check of the last position
  // alone would miss a stretch in mid-swing.
  for (int f = 0; f < 180; ++f) {
    Frames(scene, 1);
    float d = bob->transform.position().Length();
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  EXPECT_NEAR(joint->distance(), 2.0f, 1e-5f);  // measured when built
  EXPECT_NEAR(lo, 2.0f, 0.02f);
  EXPECT_NEAR(hi, 2.0f, 0.02f);
  EXPECT_LT(bob->transform.position().y, -0.5f);  // it swung
}

TEST_F(JointTest, MaxDistanceOnlyIsARope) {
  Scene scene;
  GameObject* bob = Ball(scene, "bob", {0, -0.5f}, 0.1f);
  auto* joint = bob->AddComponent<DistanceJoint2D>();
  joint->SetConnectedAnchor({0, 0});
  // The ball starts 0.5 from the anchor, so this rope is slack and the ball falls a full unit
  // before it goes taut.
  joint->SetDistance(1.5f);
  joint->SetMaxDistanceOnly(true);
  // With a length set by hand, automatic measuring has to be off, or the starting 0.5 could
  // replace the 1.5.
  EXPECT_FALSE(joint->autoConfigureDistance());
  float hi = 0;
  for (int f = 0; f < 120; ++f) {
    Frames(scene, 1);
    hi = std::max(hi, bob->transform.position().Length());
  }
  EXPECT_LT(hi, 1.52f);                                      // never further
  EXPECT_NEAR(bob->transform.position().y, -1.5f, 0.03f);     // hangs at full length
}

TEST_F(JointTest, SpringSettlesWhereItsStiffnessHoldsTheWeight) {
  Scene scene;
  GameObject* hook = scene.CreateObject("hook");
  hook->transform.localPosition = {1, 5};
  hook->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
  GameObject* bob = Ball(scene, "balloon", {1, 4}, 0.1f);
  auto* spring = bob->AddComponent<SpringJoint2D>();
  spring->SetConnectedBody(hook->GetComponent<Rigidbody2D>());
  spring->SetFrequency(2);
  spring->SetDampingRatio(0.7f);
  // Five seconds at damping 0.7 let the bouncing die out, so what is measured is the resting
  // place.
  Frames(scene, 300);
  // Stretch = g / (2 pi f)^2 below the rest length of 1.
  float stretch = 9.81f / std::pow(2 * kPi * 2, 2.0f);
  // The mass cancels out: 9.81 / (4 pi)^2 is about 0.062, so the ball rests near y = 3.938.
  EXPECT_NEAR(bob->transform.position().y, 5 - 1 - stretch, 0.01f);
  EXPECT_NEAR(bob->transform.position().x, 1, 1e-3f);
}

TEST_F(JointTest, DestroyedConnectedBodyLeavesTheJointPinnedWhereItWas) {
  Scene scene;
  GameObject* post = Box(scene, "post", {3, 5}, {0.5f, 0.5f}, true);
  post->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  GameObject* balloon = Ball(scene, "balloon", {3.5f, 3}, 0.2f);
  auto* spring = balloon->AddComponent<SpringJoint2D>();
  spring->SetConnectedBody(post->GetComponent<Rigidbody2D>());
  spring->SetConnectedAnchor({0.5f, 0});  // the post's right edge, world (3.5, 5)
  spring->SetFrequency(3);
  spring->SetDampingRatio(1);
  Frames(scene, 60);
  EXPECT_NEAR(spring->distance(), 2.0f, 1e-4f);

  scene.Destroy(post);
  Frames(scene, 1);
  EXPECT_EQ(spring->connectedBody(), nullptr);
  // The anchor was (0.5, 0) in the post's own space; with the post gone it has to read as the
  // world point (3.5, 5).
  EXPECT_NEAR(spring->connectedAnchor().x, 3.5f, 1e-4f);
  EXPECT_NEAR(spring->connectedAnchor().y, 5.0f, 1e-4f);
  ASSERT_NE(spring->joint(), nullptr);
  Frames(scene, 240);
  // Still hanging from the same point, not falling.
  float stretch = 9.81f / std::pow(2 * kPi * 3, 2.0f);
  // At 3 Hz the stretch is about 0.028, which puts the balloon near y = 2.972.
  EXPECT_NEAR(balloon->transform.position().y, 5 - 2 - stretch, 0.02f);
  EXPECT_NEAR(balloon->transform.position().x, 3.5f, 0.01f);

  // Destroying the joint itself lets go.
  scene.Destroy(spring);
  // One second of free fall covers about 4.9 units, enough to take the balloon from near 3 to well
  // below -1.
  Frames(scene, 60);
  EXPECT_LT(balloon->transform.position().y, -1.0f);
  EXPECT_EQ(scene.GetService<PhysicsWorld>().world().GetJointCount(), 0);
}

TEST_F(JointTest, JointBetweenTwoBodiesFollowsBoth) {
  Scene scene;
  GameObject* a = Ball(scene, "a", {0, 0}, 0.1f);
  GameObject* b = Ball(scene, "b", {1, 0}, 0.1f);
  // Without gravity the push given to b is the only source of motion, so a can rise only if the
  // joint drags it.
  a->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  b->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  auto* joint = a->AddComponent<DistanceJoint2D>();
  joint->SetConnectedBody(b->GetComponent<Rigidbody2D>());
  b->GetComponent<Rigidbody2D>()->SetVelocity({0, 3});
  Frames(scene, 60);
  EXPECT_NEAR(Distance(a->transform.position(), b->transform.position()), 1.0f, 0.01f);
  EXPECT_GT(a->transform.position().y, 0.3f);  // pulled along
  // A copy of the pair ties the copies together, not the originals.
  GameObject* pair = scene.CreateObject("pair");
  // Both balls go under one parent so that the joint and the body it refers to are cloned in the
  // same call.
  a->SetParent(pair);
  b->SetParent(pair);
  GameObject* copy = scene.Clone(*pair);
  auto* copied = copy->Find("a")->GetComponent<DistanceJoint2D>();
  EXPECT_EQ(copied->connectedBody(), copy->Find("b")->GetComponent<Rigidbody2D>());
}

}  // namespace
}  // namespace bf
