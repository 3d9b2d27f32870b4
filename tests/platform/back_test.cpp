// Escape as back: one press goes to the screen on top, and the platform's own overlays (the
// full-screen ads and the consent question) close the way their buttons would.
#include <gtest/gtest.h>

#include "ad_fixture.h"
#include "engine/platform/ad_sdk_ui.h"
#include "engine/platform/back.h"
#include "engine/platform/consent.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui_canvas.h"
#include "temp_dir.h"

namespace bf::test {
namespace {

void PressBack(AdScene& s) {
  s.scene.GetService<Input>().PushBack();
  s.Frames(1);
}

// A handler on an object of its own, under a canvas of `order` (none when negative), that
// writes its name and answers `takes`.
BackHandler* Handler(AdScene& s, const std::string& name, int order, std::vector<std::string>& heard,
                     bool takes = true, int priority = 0) {
  GameObject* o = nullptr;
  if (order >= 0) {
    o = overlay::MakeCanvas(s.scene, name, order, {});
  } else {
    o = s.scene.CreateObject(name);
  }
  auto* h = o->AddComponent<BackHandler>();
  h->priority = priority;
  h->onBack = [&heard, name, takes] {
    heard.push_back(name);
    return takes;
  };
  return h;
}

TEST(Back, GoesToTheTopHandlerAndDownWhileTheyDecline) {
  AdScene s;
  std::vector<std::string> heard;
  BackHandler* hud = Handler(s, "hud", 10, heard, true, -100);
  Handler(s, "popup", 10, heard);
  BackHandler* later = Handler(s, "later popup", 10, heard);
  BackHandler* ad = Handler(s, "ad", 1000, heard, false);  // declines: passes the press down
  Handler(s, "world", -1, heard);
  s.Frames(1);
  auto& back = s.scene.GetService<BackService>();
  EXPECT_EQ(back.Top(), ad);
  PressBack(s);
  EXPECT_EQ(heard, (std::vector<std::string>{"ad", "later popup"})) << "one press, one screen";

  // An inactive or destroyed handler is not asked; the latest opened of a layer is on top.
  heard.clear();
  later->gameObject().SetActive(false);
  s.scene.Destroy(&ad->gameObject());
  PressBack(s);
  EXPECT_EQ(heard, (std::vector<std::string>{"popup"}));
  later->gameObject().SetActive(true);
  EXPECT_EQ(back.Top(), later);
  EXPECT_EQ(back.Stack().back()->gameObject().name, "world");
  EXPECT_EQ(back.Stack()[back.Stack().size() - 2], hud) << "under every popup of its canvas";

  // No press, no call.
  heard.clear();
  s.Frames(3);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(back.presses(), 2);
}

TEST(Back, ClosesFullScreenAdsAsTheirCrossDoesAndAVideoEarlyPaysNothing) {
  for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
    AdScene s;
    HouseAdConfig c;
    c.loadDelayMs = 0;
    c.fillPercent = 100;
    c.rewardedSeconds = 3;
    auto& house = s.UseHouse(c);
    EventTrail trail;
    auto ad = s.sdk().Create(kind, "unit");
    trail.Attach(*ad);
    ad->Load();
    s.Frames(2);
    ad->Show();
    s.Seconds(1);
    ASSERT_NE(house.OverlayOf(*ad), nullptr);
    PressBack(s);
    s.Frames(1);
    EXPECT_EQ(house.OverlayOf(*ad), nullptr) << AdKindName(kind);
    EXPECT_EQ(trail.Joined(), "loaded,shown,closed") << "closed early: no reward";
  }
}

TEST(Back, NativeViewsLeaveBackToTheScreenUnderThem) {
  AdScene s;
  HouseAdConfig c;
  c.loadDelayMs = 0;
  c.fillPercent = 100;
  auto& house = s.UseHouse(c);
  std::vector<std::string> heard;
  Handler(s, "result", 10, heard);
  auto view = s.sdk().Create(AdKind::NativeView, "unit");
  view->Load();
  s.Frames(2);
  view->Show(AdPosition::Bottom);
  s.Frames(1);
  PressBack(s);
  EXPECT_EQ(heard, (std::vector<std::string>{"result"}));
  EXPECT_NE(house.OverlayOf(*view), nullptr);
}

TEST(Back, TheConsentQuestionAnswersNotNow) {
  RegisterConsentSettings();
  TempDir dir;
  Settings settings = Settings::Load(dir / "settings.json");
  AdScene s;
  int told = 0;
  bool answer = true;
  ConsentPrompt::Open(s.scene, &settings, [&](bool a) {
    ++told;
    answer = a;
  });
  s.Frames(1);
  PressBack(s);
  s.Frames(1);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(answer);
  EXPECT_TRUE(ConsentAsked(settings));
  EXPECT_FALSE(ConsentGiven(settings));
  EXPECT_EQ(s.scene.Find("ConsentPrompt"), nullptr);
}

}  // namespace
}  // namespace bf::test
