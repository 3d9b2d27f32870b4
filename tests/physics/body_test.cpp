#include <cmath>
#include <vector>

#include "tests/physics/physics_fixture.h"

namespace bf {
namespace {

using namespace testing_physics;
using BodyTest = PhysicsTest;

TEST_F(BodyTest, BoxFallsLandsAtRestAndSleeps) {
  Scene scene;
  Box(scene, "ground", {0, 0}, {10, 1}, false);
  GameObject* box = Box(scene, "box", {0.3f, 5}, {1, 1}, true);
  auto* rb = box->GetComponent<Rigidbody2D>();

  Frames(scene, 30);
  // Falling: the pose is written back into the object every step.
  EXPECT_LT(box->transform.localPosition.y, 4.5f);
  EXPECT_EQ(box->transform.position(), rb->position());
  EXPECT_FALSE(rb->IsSleeping());

  Frames(scene, 240);
  EXPECT_NEAR(box->transform.position().y, 1.0f, 0.02f);  // ground top 0.5 + half height
  EXPECT_NEAR(box->transform.position().x, 0.3f, 1e-3f);
  EXPECT_NEAR(box->transform.rotation(), 0.0f, 1e-3f);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-6f);
}

TEST_F(BodyTest, MovingAParentTeleportsTheBodiesBelowIt) {
  Scene scene;
  GameObject* parent = scene.CreateObject("parent");
  GameObject* body = Box(scene, "body", {1, 0}, {0.5f, 0.5f}, true, parent);
  body->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  GameObject* wall = Box(scene, "wall", {0, 2}, {0.5f, 0.5f}, false, parent);
  Frames(scene, 1);

  parent->transform.localPosition = {5, 3};
  parent->transform.localRotation = kPi / 2;
  Frames(scene, 1);
  b2Vec2 p = body->GetComponent<Rigidbody2D>()->body()->GetPosition();
  EXPECT_NEAR(p.x, 5, 1e-4f);
  EXPECT_NEAR(p.y, 4, 1e-4f);
  EXPECT_NEAR(body->GetComponent<Rigidbody2D>()->rotation(), kPi / 2, 1e-5f);
  // The child's own pose did not change: it was carried, not simulated away.
  EXPECT_NEAR(body->transform.localPosition.x, 1, 1e-4f);
  EXPECT_NEAR(body->transform.localPosition.y, 0, 1e-4f);
  // A static collider under the parent moved with it too (its world point is (3, 3)).
  b2Vec2 w = wall->GetComponent<Collider2D>()->body()->GetPosition();
  EXPECT_NEAR(w.x, 3, 1e-4f);
  EXPECT_NEAR(w.y, 3, 1e-4f);
  EXPECT_EQ(Physics2D::OverlapPoint({3, 3}), wall->GetComponent<Collider2D>());
  EXPECT_EQ(Physics2D::OverlapPoint({0, 2}), nullptr);
}

TEST_F(BodyTest, PoseIsWrittenBackThroughARotatedScaledParent) {
  Scene scene;
  GameObject* parent = scene.CreateObject("parent");
  parent->transform.localPosition = {2, 1};
  parent->transform.localRotation = kPi / 2;
  parent->transform.localScale = {2, 2};
  GameObject* ball = Ball(scene, "ball", {0, 0}, 0.25f, parent);
  Frames(scene, 20);
  Vec2 world = ball->transform.position();
  Vec2 body = ball->GetComponent<Rigidbody2D>()->position();
  EXPECT_NEAR(world.x, body.x, 1e-4f);
  EXPECT_NEAR(world.y, body.y, 1e-4f);
  EXPECT_LT(body.y, 0.5f);
  // Local is the world fall seen through the parent: the parent's x axis points up and is
  // twice as long, so falling d metres is -d/2 along local x.
  EXPECT_NEAR(ball->transform.localPosition.x, (body.y - 1) / 2, 1e-4f);
  EXPECT_LT(ball->transform.localPosition.x, -0.1f);
  EXPECT_NEAR(ball->transform.localPosition.y, 0, 1e-4f);
}

TEST_F(BodyTest, CollidersFollowObjectScale) {
  Scene scene;
  GameObject* plank = Box(scene, "plank", {0, 0}, {1, 1}, false);
  plank->transform.localScale = {4, 1};
  GameObject* ball = Ball(scene, "ball", {1.5f, 3}, 0.25f);
  Frames(scene, 120);
  EXPECT_NEAR(ball->transform.position().y, 0.75f, 0.02f);  // lands on the stretched plank

  // Shrinking the plank lets the ball drop past it.
  plank->transform.localScale = {1, 1};
  ball->GetComponent<Rigidbody2D>()->WakeUp();
  Frames(scene, 60);
  EXPECT_LT(ball->transform.position().y, -1.0f);
}

TEST_F(BodyTest, InactiveObjectsTakeNoPart) {
  Scene scene;
  GameObject* ground = Box(scene, "ground", {0, 0}, {10, 1}, false);
  GameObject* box = Box(scene, "box", {0, 3}, {1, 1}, true);
  auto* rb = box->GetComponent<Rigidbody2D>();
  Frames(scene, 5);
  box->SetActive(false);
  Frames(scene, 1);
  float y = box->transform.position().y;
  EXPECT_FALSE(rb->body()->IsEnabled());
  Frames(scene, 30);
  EXPECT_EQ(box->transform.position().y, y);

  ground->SetActive(false);
  box->SetActive(true);
  Frames(scene, 90);
  EXPECT_TRUE(rb->body()->IsEnabled());
  EXPECT_LT(box->transform.position().y, -2.0f);  // no ground to stop it
}

TEST_F(BodyTest, ABodyAddedLaterTakesOverTheStaticColliders) {
  Scene scene;
  Box(scene, "ground", {0, 0}, {10, 1}, false);
  GameObject* crate = Box(scene, "crate", {0, 3}, {1, 1}, false);
  GameObject* lid = Box(scene, "lid", {0, 0.6f}, {1, 0.2f}, false, crate);
  Frames(scene, 30);
  EXPECT_EQ(crate->transform.position().y, 3);  // static so far
  crate->AddComponent<Rigidbody2D>();
  Frames(scene, 120);
  EXPECT_NEAR(crate->transform.position().y, 1.0f, 0.02f);
  EXPECT_EQ(lid->GetComponent<Collider2D>()->attachedRigidbody(), crate->GetComponent<Rigidbody2D>());
  EXPECT_EQ(lid->GetComponent<Collider2D>()->body(), crate->GetComponent<Rigidbody2D>()->body());
  EXPECT_NEAR(crate->GetComponent<Rigidbody2D>()->mass(), 1.2f, 1e-4f);
}

TEST_F(BodyTest, BodyOfANeverActivatedObjectLeavesWithIt) {
  Scene scene;
  GameObject* holder = scene.Instantiate({"holder", [](GameObject& o) {
    GameObject* kid = o.AddChild("kid");
    kid->SetActive(false);
    kid->AddComponent<Rigidbody2D>();
    kid->AddComponent<BoxCollider2D>();
  }});
  auto* rb = holder->Find("kid")->GetComponent<Rigidbody2D>();
  EXPECT_TRUE(rb->IsSleeping() || !rb->body()->IsEnabled());  // asking builds it, switched off
  PhysicsWorld& world = scene.GetService<PhysicsWorld>();
  EXPECT_EQ(world.world().GetBodyCount(), 2);
  scene.Destroy(holder);
  scene.Tick(0);  // destroyed at the end of a frame with no step in it
  Frames(scene, 3);
  EXPECT_EQ(world.world().GetBodyCount(), 1);  // only the anchor for joints
}

TEST_F(BodyTest, KinematicMovePositionArrives) {
  Scene scene;
  GameObject* platform = Box(scene, "platform", {0, 0}, {2, 0.2f}, true);
  auto* rb = platform->GetComponent<Rigidbody2D>();
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  GameObject* ball = Ball(scene, "rider", {0, 0.35f}, 0.25f);
  Frames(scene, 30);

  // Eases upwards along a path, one target per frame, the way floating platforms move.
  for (int f = 1; f <= 60; ++f) {
    Vec2 target{0.5f * std::sin(f * 0.05f), 0.02f * f};
    rb->MovePosition(target);
    rb->MoveRotation(0.002f * f);
    Frames(scene, 1);
    ASSERT_EQ(platform->transform.position(), target) << "frame " << f;
    ASSERT_NEAR(rb->rotation(), 0.002f * f, 1e-6f);
  }
  // A move is one step long: the body stops again afterwards.
  Vec2 at = platform->transform.position();
  Frames(scene, 10);
  EXPECT_EQ(platform->transform.position(), at);
  EXPECT_EQ(rb->velocity(), (Vec2{0, 0}));
  // The rider was carried up, not left behind.
  EXPECT_GT(ball->transform.position().y, 1.3f);
}

TEST_F(BodyTest, MassAndCentreComeFromCollidersAndCanBeMoved) {
  // A component created before the collider asks for the centre, as a cup does.
  struct CentreProbe : Copyable<CentreProbe> {
    Vec2 seen;
    void OnCreate() override {
      auto* rb = gameObject().GetComponent<Rigidbody2D>();
      seen = rb->centerOfMass();
      rb->SetCenterOfMass({0, seen.y});
    }
  };
  Scene scene;
  GameObject* cup = scene.Instantiate({"cup", [](GameObject& o) {
    o.transform.localPosition = {3, 3};
    o.AddComponent<Rigidbody2D>();
    o.AddComponent<CentreProbe>();
    auto* box = o.AddComponent<BoxCollider2D>();
    box->SetSize({2, 1});
    box->SetOffset({0.5f, 0.25f});
  }});
  auto* rb = cup->GetComponent<Rigidbody2D>();
  auto* probe = cup->GetComponent<CentreProbe>();
  EXPECT_NEAR(probe->seen.x, 0.5f, 1e-5f);
  EXPECT_NEAR(probe->seen.y, 0.25f, 1e-5f);
  EXPECT_NEAR(rb->mass(), 2.0f, 1e-4f);
  EXPECT_NEAR(rb->centerOfMass().x, 0, 1e-5f);
  EXPECT_NEAR(rb->centerOfMass().y, 0.25f, 1e-5f);

  // The chosen centre survives a change of colliders; density scales the mass.
  cup->GetComponent<BoxCollider2D>()->SetDensity(3);
  cup->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
  Frames(scene, 1);
  EXPECT_NEAR(rb->centerOfMass().x, 0, 1e-5f);
  EXPECT_NEAR(rb->centerOfMass().y, 0.25f, 1e-5f);
  EXPECT_NEAR(rb->mass(), 6.0f + kPi * 0.01f, 1e-3f);
  rb->SetMass(1.5f);
  EXPECT_NEAR(rb->mass(), 1.5f, 1e-5f);
}

TEST_F(BodyTest, SameInputsGiveTheSamePosesEveryRun) {
  auto simulate = [] {
    Scene scene(7);
    Box(scene, "ground", {0, 0}, {12, 1}, false);
    GameObject* ramp = Box(scene, "ramp", {-2, 2}, {4, 0.3f}, false);
    ramp->transform.localRotation = -0.4f;
    std::vector<GameObject*> things;
    for (int i = 0; i < 12; ++i) {
      Vec2 at{-3.0f + 0.45f * i, 4.0f + 0.6f * i};
      things.push_back(i % 2 ? Ball(scene, "ball", at, 0.2f + 0.01f * i)
                             : Box(scene, "box", at, {0.4f, 0.3f}, true));
    }
    Frames(scene, 240);
    std::vector<float> poses;
    for (GameObject* o : things) {
      poses.push_back(o->transform.position().x);
      poses.push_back(o->transform.position().y);
      poses.push_back(o->transform.rotation());
    }
    return poses;
  };
  std::vector<float> a = simulate();
  std::vector<float> b = simulate();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "value " << i;
}

}  // namespace
}  // namespace bf
