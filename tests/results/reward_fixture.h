// The reward panel and the free-gift popup over the program's own HUD, catalogue, stage play
// and ads controller, with a scripted ad SDK and an in-memory attribution SDK, so every
// rewarded video and every event can be played exactly.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/platform/ad_sdk_scripted.h"
#include "engine/platform/attribution.h"
#include "services/social_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/kit/widgets.h"
#include "ui/results/free_gift.h"
#include "ui/results/reward_panel.h"

namespace bf::testreward {

using testhud::HudScene;

// Owns every cup of these grades (their full count) and every listed face.
inline void OwnCups(UserData& u, ResourceControl& res, std::vector<int> grades) {
  for (Cups& c : res.cupData)
    for (int g : grades)
      if (c.grade == g && c.videocount > 0) u.AddSkinViewCount(c.cupKey, c.videocount);
}
inline void OwnFaces(UserData& u, ResourceControl& res) {
  for (Faces& f : res.faceData) u.AddFaceViewCount(f.faceId, f.videocount);
}

struct RewardFixture {
  HudScene h;
  ScriptedAdSdk* ads = nullptr;
  MemoryAttributionSdk* events = nullptr;
  bool blocked = false;  // the host screen's touch block

  explicit RewardFixture(uint64_t seed = 5, std::function<void(UserData&)> setRecord = {}, int width = 1080,
                         int height = 1920)
      : h(10, width, height, std::move(setRecord), seed) {
    auto adSdk = std::make_unique<ScriptedAdSdk>();
    ads = adSdk.get();
    h.scene->GetService<AdService>().Install(std::move(adSdk));
    auto attribution = std::make_unique<MemoryAttributionSdk>();
    events = attribution.get();
    h.scene->GetService<AttributionService>().Install(std::move(attribution));
    // Past the ads controller's start-up (about 0.2 s): the rewarded video object exists.
    for (int i = 0; i < 120 && !h.social->isUsingAttribution; ++i) h.Frames(1);
    h.Frames(2);
  }

  UserData& user() { return DataControl::USER_DATA; }
  ResourceControl& res() { return *h.res; }
  SocialControl& social() { return *h.social; }

  // A host of the panel on the HUD's popup layer: a gold text and a warn block beside it, the
  // way the stage-clear screen hands them over.
  struct Host {
    GameObject* root = nullptr;
    UI_rewardPanel* panel = nullptr;
    UI_freeGift* gift = nullptr;
    UIText* myGold = nullptr;
    GameObject* warn = nullptr;
  };
  Host Open() {
    Host out;
    out.root = h.scene->Instantiate({"RewardHost", [&](GameObject& root) {
                                       root.AddComponent<RectTransform>()->StretchToParent();
                                       out.myGold = widgets::Text(&root, "MyGold", widgets::kTop, {0, -100},
                                                                  {300, 100}, "0", 60);
                                       out.warn = widgets::Box(&root, "Warn", widgets::kCenter, {0, 0}, {10, 10});
                                       GameObject* block = widgets::Box(&root, "CupGroup", widgets::kCenter, {0, 0},
                                                                        {820, 340});
                                       out.panel = BuildRewardPanel(*block);
                                       out.gift = BuildFreeGiftPopup(root);
                                     }},
                                     h.hud.popupParent);
    out.panel->myGold = out.myGold;
    out.panel->warngroup = out.warn;
    out.panel->touchBlocked = [this] { return blocked; };
    out.myGold->text = std::to_string(user().coins);
    return out;
  }
  void Close(Host& host) {
    h.scene->Destroy(host.root);
    h.Frames(1);
  }

  // Runs the reel, reveal and controls steps on the panel, as the stage-clear opening does.
  void RunOffer(UI_rewardPanel* panel) {
    RoutineHandle r = panel->StartRoutine(panel->OfferSteps());
    for (int i = 0; i < 600 && r.IsRunning(); ++i) h.Frames(1);
    ASSERT_FALSE(r.IsRunning());
  }

  // A rewarded video the SDK has loaded and the game has heard of.
  Ad& ReadyVideo() {
    Ad& ad = *social().rewarded;
    if (ad.state() != Ad::State::Loading) ad.Load();
    ads->LoadSucceeded(ad);
    h.Frames(1);
    return ad;
  }
  // Plays the shown video to its end: rewarded or skipped, then closed; the game hears of it
  // 0.1 s later.
  void EndVideo(bool rewarded) {
    Ad& ad = *social().rewarded;
    if (rewarded) ads->Rewarded(ad);
    ads->Closed(ad);
    h.Seconds(0.3f);
  }
  int VideosShown() const { return ads->Count(ScriptedAdSdk::Request::Show, AdKind::Rewarded); }
  int Sent(const std::string& name) const { return events->Count(name); }

  // The record as the store holds it (null when nothing was saved).
  Json Saved() const { return h.Saved(); }
};

}  // namespace bf::testreward
