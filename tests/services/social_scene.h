// A main scene for the ads-and-analytics tests: the controller over a scripted ad SDK and an
// in-memory attribution SDK, a fresh player record, and helpers to step game time.
#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/data_control.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/ad_sdk_scripted.h"
#include "engine/platform/attribution.h"
#include "engine/platform/input.h"
#include "engine/render/render_service.h"
#include "services/social_control.h"

namespace bf::test {

constexpr float kFrame = 1.0f / 60.0f;

struct SocialScene {
  // extra runs inside the main scene's builder (more controllers beside SocialControl).
  explicit SocialScene(std::function<void(GameObject& root)> extra = {}) {
    DataControl::USER_DATA = UserData();
    scene.GetService<RenderService>().SetScreenSize(540, 960);
    scene.GetService<Input>();
    auto adSdk = std::make_unique<ScriptedAdSdk>();
    ads = adSdk.get();
    scene.GetService<AdService>().Install(std::move(adSdk));
    auto attribution = std::make_unique<MemoryAttributionSdk>();
    events = attribution.get();
    scene.GetService<AttributionService>().Install(std::move(attribution));
    scene.Instantiate({"Main", [&](GameObject& root) {
                         social = root.AddChild("SocialControl")->AddComponent<SocialControl>();
                         if (extra) extra(root);
                       }});
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // Runs frames until the start-up routine has started the attribution SDK (about 0.2 s).
  void StartUp() {
    for (int i = 0; i < 120 && !social->isUsingAttribution; ++i) Frames(1);
    Frames(2);  // the play-time schedule starts at the end of the next frame
  }

  Ad& Interstitial() { return *social->interstitial; }
  Ad& Rewarded() { return *social->rewarded; }
  Ad& Small() { return *social->mixViewAdSmall; }
  Ad& Big() { return *social->mixViewAdBig; }

  // The SDK's load requests for a kind so far.
  int Loads(AdKind kind) const { return ads->Count(ScriptedAdSdk::Request::Load, kind); }

  // An interstitial or rewarded video that is loaded and whose load event the game has heard.
  void Ready(Ad& ad) {
    if (ad.state() != Ad::State::Loading) ad.Load();
    ads->LoadSucceeded(ad);
    Frames(1);
  }

  // Events the attribution SDK got under a name.
  std::vector<MemoryAttributionSdk::Sent> Sent(const std::string& name) const {
    std::vector<MemoryAttributionSdk::Sent> out;
    for (const auto& e : events->events)
      if (e.name == name) out.push_back(e);
    return out;
  }

  Scene scene;
  ScriptedAdSdk* ads = nullptr;
  MemoryAttributionSdk* events = nullptr;
  SocialControl* social = nullptr;
};

// A callback that writes down what it was given and when (game time).
struct Answers {
  struct Answer {
    bool value;
    double time;
  };
  std::vector<Answer> got;
  std::function<void(bool)> Callback(Scene& scene) {
    return [this, &scene](bool v) { got.push_back({v, scene.time.time}); };
  }
  std::string Values() const {
    std::string s;
    for (const Answer& a : got) s += a.value ? 'T' : 'F';
    return s;
  }
};

}  // namespace bf::test
