// Stage set-up: the goal point and placeholder are found, the meter markers drawn, the
// thresholds pushed to the controller and the HUD; endless set-up swaps the goal for the
// iron bar and moves the stage down.
#include <gtest/gtest.h>

#include "data/resource_control.h"
#include "engine/render/sprite.h"
#include "game/camera_control.h"
#include "game/game_control.h"
#include "game/point_line_handler.h"
#include "game/stage_builder.h"
#include "game/stage_control.h"
#include "game/stage_object_setter.h"
#include "game/stage_space.h"
#include "stage_test_scene.h"

namespace bf {
namespace {

// Controllers kept inactive: the set-up only reads and writes their fields.
struct SetupScene : StageTestScene {
  GameControl* gc = nullptr;
  CameraControl* cam = nullptr;
  GameObject* stageParent = nullptr;

  SetupScene() {
    GameObject* controllers = scene.CreateObject("Controllers");
    controllers->SetActive(false);
    gc = controllers->AddComponent<GameControl>();
    cam = controllers->AddComponent<CameraControl>();
    gc->camera = cam;
    // Set by hand, since the inactive object's creation hooks do not run. Stage set-up finds the
    // controller, and through it the camera, by this pointer.
    GameControl::_instance = gc;
    stageParent = scene.CreateObject("StageParent");
  }
  // Clears the pointer only while it is still this scene's own, as a test may have changed it.
  ~SetupScene() {
    if (GameControl::_instance == gc) GameControl::_instance = nullptr;
  }
  // Takes the text through the parser and a template to a live stage under stageParent. Set-up is
  // not run, so a test can take references to the placeholder, goal or star lines before it calls
  // SetForNormalMode or SetForInfiniteMode.
  StageControl* Load(const std::string& json) {
    Template t = MakeStageTemplate(ParseStageText(json, "test.json", 0));
    GameObject* root = scene.Instantiate(t, stageParent);
    return root->GetComponent<StageControl>();
  }
};

// The goal point is at y -3.1, so a cup at -3.1 + h stands h above it. The extra text lands after
// the objects array but inside the outer braces, so it must begin with a comma. The four water
// values all differ, which lets a test tell which one was pushed where.
std::string StageWithCupAt(float cupY, const std::string& extra = "") {
  return R"({"stageName": "Seven", "minWater": 15, "star1water": 30, "star2water": 60,
             "star3water": 90, "isRewardBoostStage": true,
             "cup": {"position": [0.5, )" +
         std::to_string(cupY) + R"(]},
             "goal": {"position": [0, -3], "goalPoint": [0, -3.1],
                      "shape": {"type": "box", "size": [2, 0.3]}},
             "meter": {"position": [-2.4, 7]},
             "objects": [{"name": "Plank", "position": [0, 0],
                          "shape": {"type": "box", "size": [2, 0.3]},
                          "flags": {"isFixedObject": true}}])" +
         extra + "}";
}

// Walks the whole subtree, so the stage's own marker is counted along with its copies.
std::vector<std::string> MarkerTexts(GameObject& root) {
  std::vector<std::string> out;
  for (TextMesh* t : root.GetComponentsInChildren<TextMesh>()) out.push_back(t->text);
  return out;
}

// The cup is at 8.9 and the goal point at -3.1. Markers go up in steps of 5 until one reaches or
// passes the cup: 12 / 5 rounded up gives 3, the last at 15.
TEST(StageSetup, MarkersEveryFiveMetresUpToTheCup) {
  SetupScene t;
  StageControl* stage = t.Load(StageWithCupAt(-3.1f + 12));  // 12 above the goal point
  GameObject& root = stage->gameObject();
  stage->SetForNormalMode();
  // The stage's own marker moves to the goal and hides its highlight; 3 copies above it.
  GameObject* marker = stage->altitudeIndicator.Get();
  // The marker was authored at y 7; set-up changes its height but keeps its x of -2.4.
  EXPECT_NEAR(marker->transform.position().y, -3.1f, 1e-5f);
  EXPECT_NEAR(marker->transform.position().x, -2.4f, 1e-5f);
  EXPECT_FALSE(marker->GetChild(0)->activeSelf());
  std::vector<GameObject*> copies;
  for (auto& c : root.children())
    if (c->name == kMeterName && c.get() != marker) copies.push_back(c.get());
  ASSERT_EQ(copies.size(), 3u);
  const char* texts[] = {"5m", "10m", "15m"};
  for (int i = 0; i < 3; ++i) {
    // The copies are expected in child order from the lowest up, at y 1.9, 6.9 and 11.9.
    EXPECT_NEAR(copies[i]->transform.position().y, -3.1f + 5 * (i + 1), 1e-4f);
    EXPECT_NEAR(copies[i]->transform.position().x, -2.4f, 1e-5f);
    EXPECT_EQ(copies[i]->GetComponentInChildren<TextMesh>()->text, texts[i]);
    EXPECT_FALSE(copies[i]->GetChild(0)->activeSelf());
  }
  // The count rounds up but adds nothing for an exact multiple, so 10 gives 2 while 10.01 already
  // needs a third.
  EXPECT_EQ(StageControl::MeterCount(10), 2);  // exactly 10 above: 5m and 10m
  EXPECT_EQ(StageControl::MeterCount(10.01f), 3);
  // Three copies and the stage's own marker.
  EXPECT_EQ(MarkerTexts(root).size(), 4u);
}

// References to the placeholder and the star line are taken first, because set-up destroys both
// and they could not be looked up afterwards.
TEST(StageSetup, NormalModeFindsGoalAndPlaceholderAndPushesThresholds) {
  SetupScene t;
  StageControl* stage = t.Load(StageWithCupAt(2, R"(, "starLines": [{"y": 1, "number": 1}])"));
  GameObject& root = stage->gameObject();
  Ref<GameObject> placeholder(root.Find(kCupPlaceholderName));
  Ref<GameObject> starLine(root.GetComponentInChildren<PointLineHandler>()->owner());
  stage->SetForNormalMode();

  EXPECT_TRUE(stage->init);
  ASSERT_TRUE(stage->goalObjPoint);
  EXPECT_EQ(stage->goalObjPoint->name, kGoalPointName);
  EXPECT_NE(stage->goalObjPoint->parent()->name.find("GOAL_"), std::string::npos);
  EXPECT_EQ(stage->cupPosition, (Vec3{0.5f, 2, 0}));
  EXPECT_FALSE(placeholder);  // replaced by the remembered position
  EXPECT_FALSE(starLine);     // star lines never survive set-up
  EXPECT_EQ(t.cam->target.Get(), placeholder.Get());

  // The win threshold comes from star1water, 30. The stage's minWater of 15 reaches only the HUD's
  // line, and the key threshold is star3water, 90.
  EXPECT_EQ(t.gc->minWaterDesired, 30);
  EXPECT_EQ(t.gc->keyWaterDesired, 90);
  EXPECT_TRUE(t.gc->isVideoChanceStage);
  // A world height, that of the goal point.
  EXPECT_FLOAT_EQ(t.gc->currentStageBottom, -3.1f);
  std::vector<std::string> expected = {"SetToNormalMode()", "SetStarCounts(3)",
                                       "SetStarPos(30,60,90)", "SetMinWaterLine(15)",
                                       "SetKeyWaterLine(90)", "SetStageName(Seven)"};
  // Comparing the whole list pins the order of the calls and rules out extra ones.
  EXPECT_EQ(t.hud->calls, expected);
}

// The pointer is cleared only after loading, so this covers set-up alone. It must return before it
// changes anything: the placeholder is still there, init is false and the HUD got no call.
TEST(StageSetup, WithoutAGameControlNothingHappens) {
  SetupScene t;
  StageControl* stage = t.Load(StageWithCupAt(2));
  GameControl::_instance = nullptr;
  stage->SetForNormalMode();
  EXPECT_FALSE(stage->init);
  EXPECT_TRUE(stage->gameObject().Find(kCupPlaceholderName));
  EXPECT_TRUE(t.hud->calls.empty());
}

// The stage is built by hand with two goals and two placeholders. Set-up takes the first match in
// child order for each, and the goal point is the child of that first goal, whatever the child is
// called.
TEST(StageSetup, FirstMatchingChildWins) {
  SetupScene t;
  GameObject* root = t.scene.CreateObject("Stage", t.stageParent);
  auto* stage = root->AddComponent<StageControl>();
  GameObject* goalA = root->AddChild("GOAL_A");
  goalA->transform.localPosition = {0, -2};
  goalA->AddChild("PointA");
  GameObject* cupA = root->AddChild("PLAYER_Cup A");
  cupA->transform.localPosition = {1, 3};
  root->AddChild("GOAL_B")->AddChild("PointB");
  root->AddChild("PLAYER_Cup B")->transform.localPosition = {-1, 5};
  stage->SetForNormalMode();
  EXPECT_EQ(stage->goalObjPoint->name, "PointA");
  EXPECT_EQ(stage->cupPosition, (Vec3{1, 3, 0}));
}

// With no placeholder child, the cup position falls back to the root's own, here (0, 1). The
// bottom is in world terms: the root's 1 plus the goal point's -2 gives -1.
TEST(StageSetup, AStageWithoutPlaceholderStartsTheCupAtItsOriginAndIsKept) {
  SetupScene t;
  GameObject* root = t.scene.CreateObject("Stage", t.stageParent);
  root->transform.localPosition = {0, 1};
  auto* stage = root->AddComponent<StageControl>();
  root->AddChild("GOAL_X")->AddChild("Point")->transform.localPosition = {0, -2};
  Ref<GameObject> ref(root);
  stage->SetForNormalMode();
  // A frame is run so that a removal put off to the end of a frame would show as well.
  t.Frames(1);
  EXPECT_TRUE(ref);
  EXPECT_EQ(stage->cupPosition, (Vec3{0, 1, 0}));
  EXPECT_FLOAT_EQ(t.gc->currentStageBottom, -1);
}

TEST(StageSetup, EndlessSetUpSwapsTheGoalForTheIronBarAndMovesTheStage) {
  SetupScene t;
  GameObject* rcObj = t.scene.CreateObject("Catalogue");
  // Inactive like the controllers: only the ironBar field is needed, and the instance pointer is
  // set by hand below and put back at the end.
  rcObj->SetActive(false);
  auto* rc = rcObj->AddComponent<ResourceControl>();
  rc->ironBar = MakeIronBarTemplate();
  ResourceControl* before = ResourceControl::_instance;
  ResourceControl::_instance = rc;

  StageControl* stage = t.Load(StageWithCupAt(2, R"(, "starLines": [{"y": 1, "number": 2}])"));
  GameObject& root = stage->gameObject();
  Ref<GameObject> goal(stage->gameObject().Find("GOAL_Platform"));
  Ref<GameObject> meter(stage->altitudeIndicator);
  Ref<GameObject> line(root.GetComponentInChildren<PointLineHandler>()->owner());
  // A value no stage here uses, so the later check shows that endless set-up leaves the key
  // threshold alone.
  t.gc->keyWaterDesired = 77;
  stage->SetForInfiniteMode(-40, true);

  EXPECT_EQ(stage->cupPosition, (Vec3{0.5f, 2, 0}));  // taken before the move
  EXPECT_FALSE(goal);
  EXPECT_FALSE(meter);
  EXPECT_FALSE(line);
  // The first argument becomes the root's height, and the children move with it.
  EXPECT_FLOAT_EQ(root.transform.position().y, -40);
  GameObject* bar = root.Find("IronBar");
  ASSERT_NE(bar, nullptr);
  // The bar sits 0.18 below the old goal point and moves with the stage: -3.1 - 0.18 - 40 =
  // -43.28.
  EXPECT_NEAR(bar->transform.position().y, -3.1f - 0.18f - 40, 1e-4f);
  // The bottom follows the goal point and not the bar, and is taken after the move: -3.1 - 40 =
  // -43.1.
  EXPECT_NEAR(t.gc->currentStageBottom, -43.1f, 1e-4f);
  // Endless play uses a fixed minimum of 10 in place of the stage's own 15 or 30.
  EXPECT_EQ(t.gc->minWaterDesired, 10);
  EXPECT_EQ(t.gc->keyWaterDesired, 77);  // left as it was
  // No star or key line is sent in this mode, and SetToInfiniteMode comes last.
  std::vector<std::string> expected = {"SetMinWaterLine(10)", "SetStageNameToInfinite(Seven)",
                                       "SetToInfiniteMode()"};
  EXPECT_EQ(t.hud->calls, expected);

  // A stage appended later gets no cup and keeps the HUD's mode.
  t.hud->calls.clear();
  StageControl* next = t.Load(StageWithCupAt(2));
  Ref<GameObject> nextCup(next->gameObject().Find(kCupPlaceholderName));
  // With false as the second argument the placeholder is still removed, but its position is not
  // remembered, so cupPosition stays at zero.
  next->SetForInfiniteMode(-80, false);
  EXPECT_FALSE(nextCup);
  EXPECT_EQ(next->cupPosition, (Vec3{}));
  EXPECT_EQ(t.hud->CountCalls("SetToInfiniteMode"), 0);
  ResourceControl::_instance = before;
}

// The root is moved after set-up to show that the remembered position acts as an offset from it: 2
// - 10 puts the cup at -8.
TEST(StageSetup, ChangeCupPlacesTheCupRelativeToTheStageRoot) {
  SetupScene t;
  StageControl* stage = t.Load(StageWithCupAt(2));
  stage->SetForNormalMode();
  stage->gameObject().transform.SetPosition({0, -10});
  // An empty builder will do, as only the placing and the parent are checked.
  Template cup{"Cup", [](GameObject&) {}};
  stage->ChangeCup(cup);
  // ChangeCup hands the new cup to the camera, which is how the test gets hold of it.
  GameObject* made = t.cam->target.Get();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->parent(), &stage->gameObject());
  EXPECT_TRUE(Near(made->transform.position(), {0.5f, -8}));
}

}  // namespace
}  // namespace bf

namespace bf {
namespace {

// One stage covers each kind of body the builder makes. Layers and bodies are checked before any
// frame, the motion after one second.
TEST(StageBuilder, BuildsLayersBodiesWayPointsAndJointsFromTheFile) {
  SetupScene t;
  StageControl* stage = t.Load(R"({
    "cup": {"position": [0, 3]},
    "goal": {"position": [0, -3], "shape": {"type": "box", "size": [2, 0.3]}},
    "objects": [
      {"name": "Ledge", "position": [2, 0], "shape": {"type": "box", "size": [1, 0.3]},
       "flags": {"isFixedObject": true, "isUnbreakable": true}},
      {"name": "Lift", "position": [0, 1], "rotation": 90, "shape": {"type": "box", "size": [1, 0.2]},
       "flags": {"isFloatingObject": true, "floatingSpeed": 1.118034}, "wayPoints": [[-1, 1], [1, 2]]},
      {"name": "Weight", "position": [-2, 0], "shape": {"type": "circle", "radius": 0.3}},
      {"name": "Balloon", "position": [-2, 2], "look": "balloon", "shape": {"type": "circle", "radius": 0.4},
       "body": {"gravityScale": -0.5}, "rope": {"connectedBody": "Weight", "anchor": [0, -0.4]}},
      {"name": "Swing", "position": [1, -1], "shape": {"type": "box", "size": [0.4, 0.4]},
       "distanceJoint": {"fixedPoint": [1, 1]}}
    ]})");
  GameObject& root = stage->gameObject();
  EXPECT_EQ(LayerMask::LayerToName(root.Find("GOAL_Platform")->layer), kLayerGoal);
  EXPECT_EQ(LayerMask::LayerToName(root.Find("Ledge")->layer), kLayerUnbreakable);
  EXPECT_EQ(LayerMask::LayerToName(root.Find("Weight")->layer), kLayerBreakable);
  EXPECT_EQ(root.Find("Ledge")->GetComponent<Rigidbody2D>(), nullptr);
  // A floating platform gets a kinematic body, so gravity and contacts do not move it; its routine
  // does.
  EXPECT_EQ(root.Find("Lift")->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Kinematic);
  // The way points were written in the stage frame; the floating routine read them at once.
  EXPECT_TRUE(Near(root.Find("Lift")->transform.position(), {0, 1}));
  auto* spring = root.Find("Balloon")->GetComponent<SpringJoint2D>();
  ASSERT_NE(spring, nullptr);
  // The rope names its other end, and the builder resolves that name to the body of the object in
  // the same stage. Weight has no body entry of its own; being free, it still has one to connect.
  EXPECT_EQ(spring->connectedBody(), root.Find("Weight")->GetComponent<Rigidbody2D>());
  // The authored scale outlives the setter, which would otherwise leave a free object at 1.
  EXPECT_FLOAT_EQ(root.Find("Balloon")->GetComponent<Rigidbody2D>()->gravityScale(), -0.5f);
  auto* joint = root.Find("Swing")->GetComponent<DistanceJoint2D>();
  ASSERT_NE(joint, nullptr);
  // A fixed point has no object of its own in the file, so the builder supplies a body at that
  // place for the joint to hold.
  ASSERT_NE(joint->connectedBody(), nullptr);
  EXPECT_TRUE(Near(joint->connectedBody()->gameObject().transform.position(), {1, 1}));
  t.Seconds(1);
  // Way points sqrt(5) apart at speed sqrt(5)/2: at way point 2 after 1 s. The swing
  // hangs from its fixed point.
  Vec2 lift = root.Find("Lift")->transform.position();
  EXPECT_TRUE(Near(lift, {1, 2}, 0.05f)) << lift.x << "," << lift.y;
  // The swing starts at (1, -1), 2 below its fixed point, so after a second of gravity the joint
  // must still hold that starting length.
  EXPECT_NEAR(Distance(root.Find("Swing")->transform.position(), {1, 1}), 2, 0.05f);
}

}  // namespace
}  // namespace bf
