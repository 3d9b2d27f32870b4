// Ropes and distance joints: the drawn points follow the joint's ends, a rope tied to
// nothing is taken off, and a rope whose body was broken hangs loose.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "game/distance_joint_solver.h"
#include "game/rope_solver.h"
#include "game/stage_object_setter.h"
#include "game/stage_space.h"
#include "stage_test_scene.h"

namespace bf {
namespace {

struct Balloon {
  GameObject* balloon = nullptr;
  GameObject* weight = nullptr;
  JointRopeSolver* rope = nullptr;
  SpringJoint2D* spring = nullptr;
};

// A balloon at (1, 4) on a rope tied to a weight resting on a ledge at (1, 1), or to nothing.
Balloon MakeBalloon(Scene& scene, GameObject* root, bool tied) {
  Balloon b;
  GameObject* ledge = scene.CreateObject("Ledge", root);
  ledge->transform.localPosition = {1, 0.5f};
  ledge->AddComponent<BoxCollider2D>()->SetSize({2, 0.2f});
  ledge->AddComponent<StageObjectSetter>()->isFixedObject = true;

  b.weight = scene.CreateObject("Weight", root);
  b.weight->transform.localPosition = {1, 1};
  b.weight->AddComponent<BoxCollider2D>()->SetSize({0.6f, 0.6f});
  b.weight->AddComponent<ShapeRenderer>();
  b.weight->AddComponent<Rigidbody2D>();  // there at build time, as the stage builder does
  b.weight->AddComponent<StageObjectSetter>();

  b.balloon = scene.CreateObject("Balloon", root);
  b.balloon->transform.localPosition = {1, 4};
  b.balloon->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
  auto* rb = b.balloon->AddComponent<Rigidbody2D>();
  rb->SetGravityScale(-0.3f);
  b.spring = b.balloon->AddComponent<SpringJoint2D>();
  if (tied) b.spring->SetConnectedBody(b.weight->GetComponent<Rigidbody2D>());
  b.spring->SetAnchor({0, -0.4f});
  b.spring->SetConnectedAnchor({0, 0.3f});
  GameObject* marker = b.balloon->AddChild("RopeAnchor");
  auto* line = b.balloon->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  b.rope = b.balloon->AddComponent<JointRopeSolver>();
  b.rope->myAnchorTrans = marker;
  b.rope->visibleRope = line;
  return b;
}

// Both made in one go, so the rope's creation sees the weight's body.
Balloon Build(StageTestScene& t, bool tied) {
  Balloon b;
  Template stage{"Stage", [&](GameObject& root) { b = MakeBalloon(t.scene, &root, tied); }};
  t.scene.Instantiate(stage);
  return b;
}

TEST(Rope, TiedToNothingIsTakenOffAndTheBalloonFliesFree) {
  StageTestScene t;
  testing::internal::CaptureStderr();
  Balloon b = Build(t, false);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find(kRopeNotConfigured), std::string::npos) << log;
  t.Frames(1);
  EXPECT_EQ(b.balloon->GetComponent<JointRopeSolver>(), nullptr);
  EXPECT_EQ(b.balloon->GetComponent<SpringJoint2D>(), nullptr);
  EXPECT_EQ(b.balloon->GetComponent<LineRenderer>(), nullptr);
  EXPECT_EQ(b.balloon->Find("RopeAnchor"), nullptr);
  float y = b.balloon->transform.position().y;
  t.Seconds(1);
  EXPECT_GT(b.balloon->transform.position().y, y + 0.5f);  // nothing holds it down
}

TEST(Rope, ConnectedRopeRunsBetweenTheTwoMarkers) {
  StageTestScene t;
  Balloon b = Build(t, true);
  LineRenderer* line = b.balloon->GetComponent<LineRenderer>();
  // At creation the first point is the object's position plus the anchor.
  EXPECT_TRUE(Near({line->GetPosition(0).x, line->GetPosition(0).y}, {1, 3.6f}));
  t.Frames(1);
  ASSERT_TRUE(b.rope->isSet);
  GameObject* target = b.rope->targetAnchorTrans.Get();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->parent(), b.weight);
  EXPECT_EQ(target->transform.localPosition, Vec2(0, 0.3f));
  EXPECT_FLOAT_EQ(target->transform.z, JointRopeSolver::kMarkerZ);
  EXPECT_EQ(b.rope->myAnchorTrans->transform.localPosition, Vec2(0, -0.4f));
  t.Seconds(1);
  Vec3 p0 = line->GetPosition(0), p1 = line->GetPosition(1);
  Vec3 mine = WorldPoint3(*b.rope->myAnchorTrans), theirs = WorldPoint3(*target);
  EXPECT_TRUE(Near({p0.x, p0.y}, {mine.x, mine.y}));
  EXPECT_TRUE(Near({p1.x, p1.y}, {theirs.x, theirs.y}));
  EXPECT_FLOAT_EQ(p0.z, mine.z);
  // The spring holds the balloon near its length above the weight.
  EXPECT_LT(b.balloon->transform.position().y, 4.6f);
}

TEST(Rope, BreakingTheTiedBodyLeavesTheRopeLoose) {
  StageTestScene t;
  Balloon b = Build(t, true);
  t.Frames(10);
  b.weight->GetComponent<StageObjectSetter>()->Kill();
  t.Frames(1);
  EXPECT_EQ(b.spring->connectedBody(), nullptr);
  EXPECT_FALSE(b.rope->isSet);
  LineRenderer* line = b.balloon->GetComponent<LineRenderer>();
  for (int i = 0; i < 3; ++i) {
    t.Frames(10);
    Vec3 mine = WorldPoint3(*b.rope->myAnchorTrans);
    Vec3 p0 = line->GetPosition(0), p1 = line->GetPosition(1);
    EXPECT_TRUE(Near({p0.x, p0.y}, {mine.x, mine.y}));  // still follows the balloon
    EXPECT_TRUE(Near({p1.x, p1.y}, {mine.x * 0.6f, mine.y * 0.6f}));
    EXPECT_NEAR(p1.z, mine.z * 0.6f, 1e-5f);
  }
}

TEST(Rope, LooseEndIsSixTenthsOfTheMarkerPosition) {
  StageTestScene t;
  Balloon b = Build(t, true);
  t.Frames(1);
  b.spring->SetConnectedBody(nullptr);
  // Place the marker at world (2, 4, -0.3) and freeze the balloon there.
  b.balloon->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
  b.balloon->transform.SetPosition({2, 4.4f});
  b.rope->myAnchorTrans->transform.localPosition = {0, -0.4f};
  b.rope->myAnchorTrans->transform.z = -0.3f;
  t.Frames(1);
  Vec3 p1 = b.balloon->GetComponent<LineRenderer>()->GetPosition(1);
  EXPECT_NEAR(p1.x, 1.2f, 1e-4f);
  EXPECT_NEAR(p1.y, 2.4f, 1e-4f);
  EXPECT_NEAR(p1.z, -0.18f, 1e-4f);
}

TEST(Rope, ANewConnectedBodyGetsAFreshSetUp) {
  StageTestScene t;
  Balloon b = Build(t, true);
  t.Frames(1);
  Ref<GameObject> first = b.rope->targetAnchorTrans;
  b.spring->SetConnectedBody(nullptr);
  t.Frames(1);
  EXPECT_FALSE(b.rope->isSet);
  GameObject* post = t.scene.CreateObject("Post");
  post->transform.localPosition = {-1, 2};
  auto* rb = post->AddComponent<Rigidbody2D>();
  rb->SetBodyType(RigidbodyType2D::Static);
  b.spring->SetConnectedBody(rb);
  t.Frames(1);
  EXPECT_TRUE(b.rope->isSet);
  EXPECT_FALSE(first);  // the old marker went
  ASSERT_TRUE(b.rope->targetAnchorTrans);
  EXPECT_EQ(b.rope->targetAnchorTrans->parent(), post);
}

TEST(DistanceJoint, LineRunsFromTheAnchorToTheFixedPoint) {
  StageTestScene t;
  GameObject* swing = t.scene.CreateObject("Swing");
  swing->transform.localPosition = {0, 2};
  swing->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
  swing->AddComponent<Rigidbody2D>();
  GameObject* pin = t.scene.CreateObject("Pin");
  pin->transform.localPosition = {1, 4};
  auto* pinBody = pin->AddComponent<Rigidbody2D>();
  pinBody->SetBodyType(RigidbodyType2D::Static);
  auto* joint = swing->AddComponent<DistanceJoint2D>();
  joint->SetConnectedBody(pinBody);
  GameObject* anchor = swing->AddChild("JointAnchor");
  anchor->transform.localPosition = {0, 0.25f};
  auto* line = swing->AddComponent<LineRenderer>();
  auto* solver = swing->AddComponent<DistanceJointSolver>();
  solver->myAnchor = anchor;
  solver->fixedPoint = pin;
  solver->joint = joint;
  solver->line = line;
  t.Frames(1);
  EXPECT_EQ(joint->anchor(), Vec2(0, 0.25f));
  t.Seconds(1);
  Vec3 p0 = line->GetPosition(0), p1 = line->GetPosition(1);
  Vec2 a = anchor->transform.position();
  EXPECT_TRUE(Near({p0.x, p0.y}, a));
  EXPECT_TRUE(Near({p1.x, p1.y}, {1, 4}));
  // The swing hangs from the pin at the length measured when the joint was first built
  // (before the solver moved the anchor onto its marker).
  EXPECT_NEAR(Distance(a, {1, 4}), Distance({0, 2}, {1, 4}), 0.05f);

  // Once the joint is gone (the object is being broken) the line is left alone.
  t.scene.Destroy(joint);
  swing->transform.SetPosition({-2, 0});
  t.Frames(1);
  EXPECT_EQ(line->GetPosition(1).x, p1.x);
  Vec3 q0 = line->GetPosition(0);
  EXPECT_EQ(Vec2(q0.x, q0.y), Vec2(p0.x, p0.y));
}

}  // namespace
}  // namespace bf
