#include <algorithm>
#include <string>

#include "tests/physics/physics_fixture.h"

namespace bf {
namespace {

using namespace testing_physics;
using LayerTest = PhysicsTest;

struct GameLayers {
  int breakable = LayerMask::Define("OBJ_BREAKABLE");
  int unbreakable = LayerMask::Define("OBJ_UNBREAKABLE");
  int goal = LayerMask::Define("OBJ_GOAL");
};

TEST_F(LayerTest, NamesMapToSlotsAndMasks) {
  GameLayers l;
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_GT(l.breakable, 0);
  EXPECT_NE(l.breakable, l.unbreakable);
  EXPECT_EQ(LayerMask::Define("OBJ_BREAKABLE"), l.breakable);  // defining again keeps the slot
  EXPECT_EQ(LayerMask::NameToLayer("OBJ_GOAL"), l.goal);
  EXPECT_EQ(LayerMask::LayerToName(l.goal), "OBJ_GOAL");
  EXPECT_EQ(LayerMask::NameToLayer("NO_SUCH_LAYER"), -1);
  EXPECT_EQ(LayerMask::GetMask("OBJ_GOAL", "Default", "NO_SUCH_LAYER"), (1 << l.goal) | 1);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LayerMask::Define("OBJ_GOAL", l.breakable), -1);   // a name keeps its slot
  EXPECT_EQ(LayerMask::Define("SOMETHING", l.breakable), -1);  // a slot keeps its name
  EXPECT_EQ(LayerMask::Define("SOMETHING", 40), -1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("OBJ_GOAL"), std::string::npos);
  EXPECT_NE(err.find("40"), std::string::npos);
}

TEST_F(LayerTest, CollisionMatrixDecidesWhichPairsTouch) {
  GameLayers l;
  Scene scene;
  GameObject* goal = Box(scene, "goal", {-2, 0}, {2, 0.5f}, false);
  goal->layer = l.goal;
  GameObject* floor = Box(scene, "floor", {2, 0}, {2, 0.5f}, false);
  floor->layer = l.unbreakable;
  GameObject* onGoal = Ball(scene, "a", {-2, 2}, 0.2f);
  onGoal->layer = l.breakable;
  GameObject* onFloor = Ball(scene, "b", {2, 2}, 0.2f);
  onFloor->layer = l.breakable;
  Physics2D::IgnoreLayerCollision(l.breakable, l.goal);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(l.goal, l.breakable));
  Frames(scene, 90);
  EXPECT_LT(onGoal->transform.position().y, -1.0f);              // passed through the goal
  EXPECT_NEAR(onFloor->transform.position().y, 0.45f, 0.02f);    // rests on the floor

  // Moving an object to another layer refilters contacts already made.
  floor->layer = l.goal;
  Frames(scene, 60);
  EXPECT_LT(onFloor->transform.position().y, -1.0f);
}

TEST_F(LayerTest, OverlapCircleFindsOnlyTheMaskedLayerWithExactShapes) {
  GameLayers l;
  Scene scene;
  GameObject* rock = Box(scene, "rock", {0, 0}, {1, 1}, false);
  rock->layer = l.unbreakable;
  GameObject* glass = Box(scene, "glass", {0.2f, 0}, {1, 1}, false);
  glass->layer = l.breakable;
  GameObject* coin = scene.CreateObject("coin");
  coin->transform.localPosition = {4, 0};
  coin->AddComponent<CircleCollider2D>()->SetRadius(1);
  coin->layer = l.breakable;
  GameObject* diamond = Box(scene, "diamond", {-4, 0}, {1, 1}, false);
  diamond->transform.localRotation = kPi / 4;
  diamond->layer = l.breakable;
  Frames(scene, 1);

  int breakable = LayerMask::GetMask("OBJ_BREAKABLE");
  EXPECT_EQ(Physics2D::OverlapCircle({0.1f, 0}, 0.01f, breakable),
            glass->GetComponent<Collider2D>());
  auto all = Physics2D::OverlapCircleAll({0.1f, 0}, 0.01f);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(Physics2D::OverlapCircle({0.1f, 0}, 0.01f, LayerMask::GetMask("OBJ_GOAL")), nullptr);

  // Inside the bounding boxes but outside the shapes: nothing.
  struct Case {
    Vec2 at;
    float radius;
    const char* expect;
  } cases[] = {
      {{4.8f, 0.8f}, 0.05f, nullptr},     // circle corner region: 1.13 from its centre
      {{4.6f, 0.6f}, 0.05f, "coin"},      // 0.85 from its centre
      {{4.7f, 0.7f}, 0.0f, "coin"},       // 0.99 from its centre
      {{-3.4f, 0.5f}, 0.05f, nullptr},    // near the diamond's box corner, off its sides
      {{-4.0f, 0.65f}, 0.05f, "diamond"}, // its top corner is 0.707 up
      {{-4.0f, 0.74f}, 0.05f, "diamond"}, // touching that corner from above
  };
  for (const Case& c : cases) {
    Collider2D* found = Physics2D::OverlapCircle(c.at, c.radius, breakable);
    std::string got = found ? found->gameObject().name : "nothing";
    EXPECT_EQ(got, c.expect ? c.expect : "nothing") << c.at.x << "," << c.at.y;
  }

  // A broken obstacle leaves the layer at once: a second tap in the same frame misses it.
  glass->layer = 0;
  EXPECT_EQ(Physics2D::OverlapCircle({0.1f, 0}, 0.01f, breakable), nullptr);
  glass->layer = l.breakable;
  scene.Destroy(glass->GetComponent<Collider2D>());
  EXPECT_EQ(Physics2D::OverlapCircle({0.1f, 0}, 0.01f, breakable), nullptr);
}

TEST_F(LayerTest, ObjectOnANonexistentLayerIsToldAboutAndCollidesAsDefault) {
  Scene scene;
  GameObject* floor = Box(scene, "floor", {0, 0}, {4, 0.5f}, false);
  floor->layer = 99;
  GameObject* ball = Ball(scene, "ball", {0, 1.5f}, 0.2f);
  ::testing::internal::CaptureStderr();
  Frames(scene, 90);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\"floor\" is on layer 99"), std::string::npos) << err;
  EXPECT_EQ(err.find("floor", err.find("floor") + 6), std::string::npos);  // said once
  EXPECT_NEAR(ball->transform.position().y, 0.45f, 0.02f);
}

}  // namespace
}  // namespace bf
