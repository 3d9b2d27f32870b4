// Canvas fit, input relay, language label and the permission prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/render/render_service.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "ui/hud/screen_fit.h"

namespace bf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The scaler is checked straight after Instantiate with no Tick, so the fit has to happen while
// the canvas is being created. That is why the screen size is set first.
TEST(CanvasFit, NarrowPhonesMatchWidthWiderScreensMatchHeight) {
  struct Case {
    int w, h;
    float match;
  };
  // The switch is pinned between two close ratios: 570/1000 = 0.570 still matches width (0),
  // 571/1000 = 0.571 already matches height (1). The rest lie further out, from 1080/2340 = 0.46
  // to 1536/2048 = 0.75.
  const Case cases[] = {{1080, 1920, 0}, {1080, 2340, 0}, {1200, 2000, 1}, {570, 1000, 0}, {571, 1000, 1},
                        {1536, 2048, 1}};
  for (const Case& c : cases) {
    Scene scene;
    scene.GetService<RenderService>().SetScreenSize(c.w, c.h);
    GameObject* canvas = scene.Instantiate({"Canvas", [](GameObject& root) {
      root.AddComponent<RectTransform>();
      root.AddComponent<CanvasScaler>();
      root.AddComponent<UICanvas>();
      root.AddComponent<UI_canvasLimiter>();
    }});
    EXPECT_EQ(canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight, c.match) << c.w << "x" << c.h;
    // The ratio and the tablet flag are static and outlive each scene. Wide and narrow cases
    // alternate, so a value left over from the case before would show up here.
    EXPECT_FLOAT_EQ(UI_canvasLimiter::lastSavedRatio, static_cast<float>(c.w) / c.h);
    EXPECT_EQ(UI_canvasLimiter::isTabletRatio, c.match == 1);
  }
}

TEST(CanvasFit, AResizedWindowIsFittedAgain) {
  Scene scene;
  scene.GetService<RenderService>().SetScreenSize(540, 960);
  GameObject* canvas = scene.Instantiate({"Canvas", [](GameObject& root) {
    root.AddComponent<RectTransform>();
    root.AddComponent<CanvasScaler>();
    root.AddComponent<UICanvas>();
    root.AddComponent<UI_canvasLimiter>();
  }});
  scene.Tick(kFrame);
  EXPECT_EQ(canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight, 0);
  // The ratio goes from 540/960 = 0.5625 to 900/1000 = 0.9, across the switch, and a single Tick
  // must be enough to fit the canvas again.
  scene.GetService<RenderService>().SetScreenSize(900, 1000);
  scene.Tick(kFrame);
  EXPECT_EQ(canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight, 1);
}

TEST(InputRelay, PointerDownAndUpRunTheOwnersActions) {
  Scene scene;
  scene.GetService<RenderService>().SetScreenSize(1080, 1920);
  std::vector<std::string> seen;
  UI_customInputHandle* relay = nullptr;
  scene.Instantiate({"Canvas", [&](GameObject& root) {
    root.AddComponent<RectTransform>();
    root.AddComponent<CanvasScaler>();
    root.AddComponent<UICanvas>();
    GameObject* b = root.AddChild("Button");
    // Anchored at the middle with no offset, so the screen centre (540, 960) hits the button
    // whatever the canvas scale is.
    b->AddComponent<RectTransform>()->SetPoint({0.5f, 0.5f}, {0, 0}, {200, 200});
    b->AddComponent<UIImage>();
    relay = b->AddComponent<UI_customInputHandle>();
  }});
  Input& input = scene.GetService<Input>();
  input.Push({PointerEvent::Down, 0, {540, 960}});  // without actions: nothing happens
  scene.Tick(kFrame);
  // Ends the first press, so that the Down sent once the actions are set begins a new one.
  input.Push({PointerEvent::Up, 0, {540, 960}});
  scene.Tick(kFrame);
  relay->onButtonDown = [&] { seen.push_back("down"); };
  relay->onButtonUp = [&] { seen.push_back("up"); };
  input.Push({PointerEvent::Down, 0, {540, 960}});
  scene.Tick(kFrame);
  input.Push({PointerEvent::Move, 0, {900, 200}});
  scene.Tick(kFrame);
  input.Push({PointerEvent::Up, 0, {900, 200}});  // released elsewhere: still its up
  scene.Tick(kFrame);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
}

TEST(Language, ALabelShowsItsEnglishWording) {
  Scene scene;
  GameObject* label = scene.Instantiate({"Label", [](GameObject& root) {
    root.AddComponent<UIText>()->text = "authored";
    // The wordings are filled in after AddComponent returns, so the label text must be replaced
    // later than that, yet before Instantiate returns, as no Tick follows.
    auto* words = root.AddComponent<LanguageOverride>();
    words->cn_text = "中文";
    words->en_text = "Next stage";
  }});
  EXPECT_EQ(label->GetComponent<UIText>()->text, "Next stage");
}

// One run of the prompt: the permissions reported as not granted, and whether the prompt outlives
// its own creation.
struct PromptCase {
  std::vector<std::string> missing;
  bool stays;
};

TEST(PermissionPrompt, GoneWhenAllAreGrantedElseAsksForAllThree) {
  std::vector<std::string> log;
  UI_permissionPopup::debugLog = [&](const std::string& line) { log.push_back(line); };
  const std::vector<std::string> all = {"android.permission.READ_PHONE_STATE",
                                        "android.permission.ACCESS_COARSE_LOCATION",
                                        "android.permission.WRITE_EXTERNAL_STORAGE"};
  // With nothing missing the prompt removes itself. With only the second name missing it stays and
  // still asks for all three.
  for (const PromptCase& c : {PromptCase{{}, false}, PromptCase{{all[1]}, true}}) {
    log.clear();
    Scene scene;
    std::vector<std::vector<std::string>> requests;
    GameObject* prompt = scene.Instantiate({"Prompt", [&](GameObject& root) {
      auto* p = root.AddComponent<UI_permissionPopup>();
      p->isGranted = [&](const std::string& n) {
        return std::find(c.missing.begin(), c.missing.end(), n) == c.missing.end();
      };
      // Answers inside the request call itself, granting just the first name; the other two
      // callbacks are never run.
      p->request = [&](const std::vector<std::string>& names, const auto& granted, const auto&, const auto&) {
        requests.push_back(names);
        granted(names[0]);
      };
    }});
    Ref<GameObject> ref(prompt);
    EXPECT_EQ(static_cast<bool>(ref), c.stays);  // gone in the frame it was made
    if (!c.stays) {
      EXPECT_TRUE(requests.empty());
      // The prompt is already destroyed in this case, and the checks below would use its pointer.
      continue;
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], all);
    EXPECT_EQ(log, (std::vector<std::string>{"PP -" + all[0], "PP -" + all[1], "PP -" + all[2]}));
    scene.Tick(kFrame);
    EXPECT_TRUE(ref);  // the answer does not close it
    prompt->GetComponent<UI_permissionPopup>()->OffPopup();
    // No Tick in between: OffPopup removes the object at once.
    EXPECT_FALSE(ref);
  }
  // The hook is static and its lambda refers to the local log, so it must not outlast this test.
  UI_permissionPopup::debugLog = nullptr;
}

// Neither isGranted nor request is set here, so the popup's own defaults decide.
TEST(PermissionPrompt, TheDesktopGrantsEverythingSoThePromptNeverShows) {
  Scene scene;
  GameObject* prompt = scene.Instantiate({"Prompt", [](GameObject& root) { root.AddComponent<UI_permissionPopup>(); }});
  Ref<GameObject> ref(prompt);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(scene.GetService<Device>().requestedPermissions().empty());
}

}  // namespace
}  // namespace bf
