/*
 * Checks how the camera rig frames the play field: the view size it takes from the screen's aspect
 * ratio, and how it follows a target. Each test builds its own scene and reads the result from the
 * rig or through CameraControl's static members. Those statics outlive a scene, so a test that
 * depends on the long-screen flag sets it first. The screen size is set before the rig is made,
 * because the first fit is checked without a tick.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite.h"
#include "game/camera_control.h"
#include "game/game_control.h"

namespace bf {
namespace {

// A rig with its child camera, built as the main scene builds it.
GameObject* MakeRig(Scene& scene) {
  return scene.Instantiate({"CameraRig", [](GameObject& rig) {
    GameObject* cam = rig.AddChild("Main Camera");
    cam->AddComponent<Camera>();
    rig.AddComponent<CameraControl>();
  }});
}

// One screen in pixels with the orthographic size expected for it, which is half the visible
// height in metres.
struct FitCase {
  int width, height;
  float size;
  bool longScreen;
};

class CameraFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(CameraFit, SizeAndLongScreenFollowTheAspectRatio) {
  const FitCase& c = GetParam();
  // The flag sticks once set, so a long screen in an earlier case would otherwise fail the cases
  // expecting false.
  CameraControl::isLongScreen = false;
  Scene scene;
  scene.GetService<RenderService>().SetScreenSize(c.width, c.height);
  MakeRig(scene);
  ASSERT_TRUE(CameraControl::mainCamera);
  EXPECT_NEAR(CameraControl::mainCamera->orthographicSize, c.size, 1e-3f);
  EXPECT_EQ(CameraControl::isLongScreen, c.longScreen);
  // Every phone sees about six metres across, matching the endless side limits.
  float halfWidth = CameraControl::mainCamera->orthographicSize * c.width / c.height;
  float r = static_cast<float>(c.height) / c.width;
  // Outside this band the width differs: 1536x2048 gives 5.28 * 0.75 = 3.96 m to a side.
  if (r >= 1.776f && r <= 2.108f) {
    EXPECT_NEAR(halfWidth, 3.0f, 0.035f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CameraFit,
    ::testing::Values(FitCase{1080, 1920, 5.2859f, false},   // 16:9
                      FitCase{1080, 2340, 6.38f, true},      // 19.5:9, past the long end
                      FitCase{1080, 1944, 5.3595f, false},   // exactly 1.8 is not long
                      FitCase{1080, 2160, 6.0222f, true},    // 18:9
                      FitCase{1536, 2048, 5.28f, false},     // tablet, below 16:9
                      FitCase{540, 960, 5.2859f, false}));   // the default window

TEST(CameraFit, LongScreenIsNeverClearedAgain) {
  CameraControl::isLongScreen = false;
  {
    // This scene is gone before the next is built, so only the static flag can carry over.
    Scene scene;
    scene.GetService<RenderService>().SetScreenSize(1080, 2340);
    MakeRig(scene);
  }
  Scene scene;
  scene.GetService<RenderService>().SetScreenSize(1080, 1920);
  MakeRig(scene);
  EXPECT_TRUE(CameraControl::isLongScreen);
}

TEST(CameraFit, AResizedWindowIsFittedAgain) {
  Scene scene;
  RenderService& render = scene.GetService<RenderService>();
  render.SetScreenSize(540, 960);
  MakeRig(scene);
  for (auto [w, h] : {std::pair{700, 1300}, std::pair{1536, 2048}, std::pair{540, 960}}) {
    render.SetScreenSize(w, h);
    scene.Tick(1.0f / 60);
    // The expected value comes from FitSize itself, so this checks that one tick refits, not the
    // formula.
    EXPECT_FLOAT_EQ(CameraControl::mainCamera->orthographicSize, CameraControl::FitSize(w, h)) << w << "x" << h;
  }
}

TEST(CameraFollow, MovesThirtyPercentOfTheWayVerticallyOnlyUntilGameOver) {
  Scene scene;
  GameObject* gcObj = scene.Instantiate({"GameControl", [](GameObject& o) { o.AddComponent<GameControl>(); }});
  GameControl* gc = gcObj->GetComponent<GameControl>();
  GameObject* rig = MakeRig(scene);
  GameObject* cup = scene.CreateObject("Cup");
  cup->transform.SetPosition({1.5f, -10});
  rig->GetComponent<CameraControl>()->target = cup;

  scene.Tick(1.0f / 60);
  EXPECT_FLOAT_EQ(rig->transform.position().x, 0);
  EXPECT_NEAR(rig->transform.position().y, -3, 1e-5f);
  scene.Tick(1.0f / 60);
  // 7 m were left after the first tick, so the second adds 2.1 and reaches -5.1.
  EXPECT_NEAR(rig->transform.position().y, -3 - 0.3f * 7, 1e-5f);

  gc->isGameover = true;
  float frozen = rig->transform.position().y;
  cup->transform.SetPosition({0, -40});
  for (int i = 0; i < 10; ++i) scene.Tick(1.0f / 60);
  EXPECT_FLOAT_EQ(rig->transform.position().y, frozen);

  // A removed target leaves the camera where it is.
  gc->isGameover = false;
  // Following is on again and the cup is at -40, so a tick that still followed it would move the
  // rig by over 10 m.
  scene.Destroy(cup);
  scene.Tick(1.0f / 60);
  scene.Tick(1.0f / 60);
  EXPECT_FLOAT_EQ(rig->transform.position().y, frozen);
}

}  // namespace
}  // namespace bf
