// A headless scene for the ad SDK tests: a screen, the ad service with a chosen SDK, frames,
// and taps on UI elements through the real input path.
#pragma once
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/ad_sdk.h"
#include "engine/platform/ad_sdk_house.h"
#include "engine/platform/ad_sdk_scripted.h"
#include "engine/platform/input.h"
#include "engine/render/render_service.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"

namespace bf::test {

constexpr float kFrame = 1.0f / 60.0f;

// Every event an ad reports, as "<event>" or "<event>:<text>", in the order delivered.
struct EventTrail {
  std::vector<std::string> seen;
  void Attach(Ad& ad) {
    ad.handlers.onLoaded = [this] { seen.push_back("loaded"); };
    ad.handlers.onFailedToLoad = [this](const std::string& e) { seen.push_back("failed:" + e); };
    ad.handlers.onShown = [this] { seen.push_back("shown"); };
    ad.handlers.onClicked = [this] { seen.push_back("clicked"); };
    ad.handlers.onClosed = [this](const std::string&) { seen.push_back("closed"); };
    ad.handlers.onRewarded = [this] { seen.push_back("rewarded"); };
  }
  std::string Joined() const {
    std::string s;
    for (const auto& e : seen) s += (s.empty() ? "" : ",") + e;
    return s;
  }
};

struct AdScene {
  explicit AdScene(int w = 540, int h = 960) {
    scene.GetService<RenderService>().SetScreenSize(w, h);
    scene.GetService<Input>();
  }
  HouseAdSdk& UseHouse(HouseAdConfig config) {
    auto sdk = std::make_unique<HouseAdSdk>(scene, config);
    HouseAdSdk& ref = *sdk;
    scene.GetService<AdService>().Install(std::move(sdk));
    ref.Initialize("app");
    return ref;
  }
  ScriptedAdSdk& UseScripted() {
    auto sdk = std::make_unique<ScriptedAdSdk>();
    ScriptedAdSdk& ref = *sdk;
    scene.GetService<AdService>().Install(std::move(sdk));
    return ref;
  }
  AdSdk& sdk() { return scene.GetService<AdService>().sdk(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  // Screen pixel centre of a UI element (origin bottom left, as Input takes it).
  static Vec2 CentreOf(const GameObject& obj) {
    auto c = obj.GetComponent<RectTransform>()->WorldCorners();
    return (c[0] + c[2]) * 0.5f;
  }
  // A tap as the window delivers it: down in one frame, up in the next.
  void TapAt(Vec2 p) {
    scene.GetService<Input>().Push({PointerEvent::Down, 0, p});
    scene.Tick(kFrame);
    scene.GetService<Input>().Push({PointerEvent::Up, 0, p});
    scene.Tick(kFrame);
  }
  void Tap(const GameObject& obj) { TapAt(CentreOf(obj)); }

  Scene scene;
};

}  // namespace bf::test
