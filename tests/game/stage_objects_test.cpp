// Stage objects: the layer and body each set of flags gives, and the break a tap sets off.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "game/stage_object_setter.h"
#include "stage_test_scene.h"

namespace bf {
namespace {

// Mirrors the setter's five booleans so that a test names only the flags it turns on. A default
// Flags gives a free, breakable plank.
struct Flags {
  bool fixed = false, antiGravity = false, unbreakable = false, floating = false, goal = false;
};

// Activation runs the setter's hooks before this returns, so callers can check the layer and body
// without ticking a frame. The plank is 2 by 0.25 and centred on the origin, which is where the
// tests probe for it.
GameObject* Obstacle(Scene& scene, const Flags& f, const char* name = "Plank") {
  GameObject* go = scene.CreateObject(name);
  go->SetActive(false);  // configured before its creation hooks run
  go->AddComponent<BoxCollider2D>()->SetSize({2, 0.25f});
  go->AddComponent<ShapeRenderer>()->SetPolygon({{-1, -0.125f}, {1, -0.125f}, {1, 0.125f}, {-1, 0.125f}});
  if (f.floating) {  // way points, so the platform is not removed for lack of them
    go->AddChild("WayPoint1")->transform.localPosition = {0, 0};
    go->AddChild("WayPoint2")->transform.localPosition = {1, 0};
  }
  auto* s = go->AddComponent<StageObjectSetter>();
  s->isFixedObject = f.fixed;
  s->isAntiGravity = f.antiGravity;
  s->isUnbreakable = f.unbreakable;
  s->isFloatingObject = f.floating;
  s->isGoal = f.goal;
  go->SetActive(true);
  return go;
}

TEST(StageObjectSetter, FlagsPickTheLayerAndTheBody) {
  struct Case {
    const char* what;
    Flags flags;
    const char* layer;
    bool body;
    // Compared only where a body is found; the 0 in rows without a body is a filler.
    float gravityScale;
  } cases[] = {
      {"a free plank", {}, kLayerBreakable, true, 1},
      {"a fixed plank", {.fixed = true}, kLayerBreakable, false, 0},
      {"an unbreakable ledge", {.fixed = true, .unbreakable = true}, kLayerUnbreakable, false, 0},
      {"the goal", {.fixed = true, .goal = true}, kLayerGoal, false, 0},
      {"a goal flagged unbreakable too", {.fixed = true, .unbreakable = true, .goal = true}, kLayerGoal, false, 0},
      {"an anti-gravity block", {.antiGravity = true}, kLayerBreakable, true, -1},
      {"anti-gravity but fixed", {.fixed = true, .antiGravity = true}, kLayerBreakable, false, 0},
      {"floating but not fixed", {.floating = true}, kLayerBreakable, false, 0},
  };
  // A new scene for each row keeps one plank's bodies and layers out of the next check.
  for (const Case& c : cases) {
    StageTestScene t;
    GameObject* go = Obstacle(t.scene, c.flags);
    EXPECT_EQ(LayerMask::LayerToName(go->layer), c.layer) << c.what;
    Rigidbody2D* rb = go->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb != nullptr, c.body) << c.what;
    // The expectation above does not stop the test on failure, so a missing body must be ruled out
    // before it is read.
    if (rb) {
      EXPECT_FLOAT_EQ(rb->gravityScale(), c.gravityScale) << c.what;
    }
    // The floating row leaves its fixed flag off, yet expects no body: the setter itself turns
    // isFixedObject on for a floating object.
    if (c.flags.floating) {
      EXPECT_TRUE(go->GetComponent<StageObjectSetter>()->isFixedObject) << c.what;
    }
  }
}

// The body is authored before activation. The setter must neither add a second one nor reset the
// scale to the 1 that a bare free plank gets.
TEST(StageObjectSetter, AFreeObjectKeepsItsAuthoredBody) {
  StageTestScene t;
  GameObject* go = t.scene.CreateObject("Weight");
  go->SetActive(false);
  go->AddComponent<CircleCollider2D>();
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetGravityScale(0.5f);
  go->AddComponent<StageObjectSetter>();
  go->SetActive(true);
  EXPECT_EQ(go->GetComponents<Rigidbody2D>().size(), 1u);
  EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
}

TEST(StageObjectSetter, KillFadesGrowsAndRemovesInABreakTime) {
  StageTestScene t;
  GameObject* go = Obstacle(t.scene, {.fixed = true});
  // Turns false once the object is destroyed, so the removal can be checked without touching a
  // dead pointer.
  Ref<GameObject> ref(go);
  auto* shape = go->GetComponent<ShapeRenderer>();
  t.Frames(1);
  go->GetComponent<StageObjectSetter>()->Kill();
  // Off the breakable layer and without a collider at once: a second tap finds nothing.
  EXPECT_EQ(go->layer, LayerMask::NameToLayer(kLayerDefault));
  EXPECT_EQ(go->GetComponent<Collider2D>(), nullptr);
  // The plank covered the origin until Kill, so an empty result comes from the lost collider and
  // layer, not from a poor choice of point.
  EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.01f, LayerMask::GetMask(kLayerBreakable)), nullptr);
  EXPECT_EQ(t.hud->LastCall("Vibe"), "Vibe(" + std::to_string(UIControl::kHapticLightImpact) + ")");

  t.Frames(9);  // 0.15 s: half-way through the fade, well past half the growth (OutExpo)
  // The bounds on alpha are wide around one half, while those on the scale are narrow: OutExpo has
  // covered 1 - 2^-5, about 97 %, of the growth by half time.
  EXPECT_GT(shape->color.a, 0.2f);
  EXPECT_LT(shape->color.a, 0.8f);
  EXPECT_EQ((Vec3{shape->color.r, shape->color.g, shape->color.b}), (Vec3{1, 1, 1}));
  float half = go->transform.localScale.x;
  EXPECT_GT(half, 1.2f);
  EXPECT_LT(half, 1.25f);
  EXPECT_TRUE(ref);

  t.Frames(9);  // 0.3 s: the tween completes and the object goes at the end of that frame
  EXPECT_FALSE(ref);
}

// Kill reaches distance joints on children as well as on the object. All of them must be gone on
// return, with no frame run in between.
TEST(StageObjectSetter, KillOfAFreeBodyTakesItsBodyAndDistanceJoints) {
  StageTestScene t;
  GameObject* go = Obstacle(t.scene, {});
  auto* joint = go->AddComponent<DistanceJoint2D>();
  GameObject* child = go->AddChild("Arm");
  auto* childJoint = child->AddComponent<DistanceJoint2D>();
  Ref<DistanceJoint2D> j1(joint), j2(childJoint);
  Ref<Rigidbody2D> body(go->GetComponent<Rigidbody2D>());
  // Without this, the later check that the body is gone would pass for a plank that never had one.
  ASSERT_TRUE(body);
  go->GetComponent<StageObjectSetter>()->Kill();
  EXPECT_FALSE(body);
  EXPECT_FALSE(j1);
  EXPECT_FALSE(j2);
}

// Only the floating flag is given; activation makes the object fixed, which is what Kill goes by.
// The joint and body are checked before any frame runs, because the whole object goes when its
// fade ends.
TEST(StageObjectSetter, KillOfAFixedObjectKeepsItsJoints) {
  StageTestScene t;
  GameObject* go = Obstacle(t.scene, {.floating = true});  // floating: fixed, with a body
  go->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  Ref<DistanceJoint2D> joint(go->AddComponent<DistanceJoint2D>());
  go->GetComponent<StageObjectSetter>()->Kill();
  EXPECT_TRUE(joint);
  EXPECT_TRUE(go->GetComponent<Rigidbody2D>());
}

}  // namespace
}  // namespace bf
