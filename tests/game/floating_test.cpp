// Floating platforms: the ease between the two way points and the routine that drives it.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "game/floating_motion.h"
#include "game/stage_object_setter.h"
#include "stage_test_scene.h"

namespace bf {
namespace {

TEST(FloatingMotion, EasesThereAndBackOncePerPeriod) {
  // Way points 4 apart at speed 2: period 2 s; at p2 after 1 s, back at p1 after 2 s.
  for (float speed : {2.0f, -2.0f}) {
    FloatingMotion m = FloatingMotion::Make({0, 0}, {4, 0}, speed);
    EXPECT_FLOAT_EQ(m.period, 2);
    Vec2 at[121];
    at[0] = m.At(0);
    for (int i = 1; i <= 120; ++i) at[i] = m.Step(1.0f / 60.0f);
    EXPECT_TRUE(Near(at[0], {0, 0})) << speed;
    EXPECT_TRUE(Near(at[30], {2, 0}, 1e-3f)) << speed;   // half-way at a quarter period
    EXPECT_TRUE(Near(at[60], {4, 0}, 1e-3f)) << speed;
    EXPECT_TRUE(Near(at[120], {0, 0}, 1e-3f)) << speed;
    // Fastest half-way, slowest at the ends.
    EXPECT_GT(Distance(at[30], at[31]), 5 * Distance(at[0], at[1]));
  }
}

TEST(FloatingMotion, NegativeSpeedRunsThePhaseBackwards) {
  FloatingMotion m = FloatingMotion::Make({0, 0}, {0, 3}, -1.5f);
  m.Step(0.5f);
  EXPECT_FLOAT_EQ(m.t, -0.5f);  // the remainder keeps the sign
  for (int i = 0; i < 10; ++i) m.Step(0.5f);
  EXPECT_GT(m.t, -m.period);
  EXPECT_LE(m.t, 0);
}

TEST(FloatingMotion, CoincidingPointsStayPut) {
  FloatingMotion m = FloatingMotion::Make({1, 1}, {1, 1}, 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.Step(0.1f), Vec2(1, 1));
}

GameObject* FloatingPlatform(Scene& scene, Vec2 at, Vec2 p1, Vec2 p2, float speed, bool markers = true) {
  GameObject* go = scene.CreateObject("Lift");
  go->SetActive(false);  // configured before its creation hooks run
  go->transform.localPosition = at;
  go->AddComponent<BoxCollider2D>()->SetSize({1, 0.2f});
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  if (markers) {
    go->AddChild("WayPoint1")->transform.SetPosition(p1);
    go->AddChild("WayPoint2")->transform.SetPosition(p2);
  }
  auto* s = go->AddComponent<StageObjectSetter>();
  s->isFloatingObject = true;
  s->floatingSpeed = speed;
  go->SetActive(true);
  return go;
}

TEST(FloatingPlatform, StartsAtWayPointOneHeightAndReachesWayPointTwoAtHalfPeriod) {
  StageTestScene t;
  GameObject* go = FloatingPlatform(t.scene, {0.5f, 3}, {-2, 1}, {2, 1}, 2);
  auto* setter = go->GetComponent<StageObjectSetter>();
  EXPECT_TRUE(setter->isFixedObject);  // floating implies fixed
  EXPECT_TRUE(setter->floating.IsRunning());
  // Own x, p1's y at once; the markers go at the end of the frame.
  EXPECT_TRUE(Near(go->transform.position(), {0.5f, 1}));
  t.Frames(1);
  EXPECT_EQ(go->childCount(), 0u);
  t.Seconds(1);
  EXPECT_TRUE(Near(go->transform.position(), {2, 1}, 0.05f)) << go->transform.position().x;
  t.Seconds(1);
  EXPECT_TRUE(Near(go->transform.position(), {-2, 1}, 0.05f)) << go->transform.position().x;
}

TEST(FloatingPlatform, WithoutItsMarkersIsRemoved) {
  StageTestScene t;
  GameObject* go = FloatingPlatform(t.scene, {0, 0}, {}, {}, 1, false);
  Ref<GameObject> ref(go);
  t.Frames(1);
  EXPECT_FALSE(ref);
}

TEST(FloatingPlatform, BreakingItStopsTheMotion) {
  StageTestScene t;
  GameObject* go = FloatingPlatform(t.scene, {0, 0}, {0, 0}, {0, 4}, 4);
  go->AddComponent<ShapeRenderer>();
  t.Seconds(0.25f);
  auto* setter = go->GetComponent<StageObjectSetter>();
  setter->Kill();
  EXPECT_FALSE(setter->floating.IsRunning());
  t.Frames(2);  // a move asked for before the break may still land
  Vec2 at = go->transform.position();
  t.Frames(6);
  EXPECT_TRUE(Near(go->transform.position(), at, 1e-3f));
  EXPECT_TRUE(go->GetComponent<Rigidbody2D>());  // fixed: the body stays
}

}  // namespace
}  // namespace bf
