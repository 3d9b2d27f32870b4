// The ad SDK's shared rules (states, the event queue drained once a frame) through the
// scripted SDK, and the house SDK's loads: delay, fill rate, repeatable draws.
#include <gtest/gtest.h>

#include <algorithm>

#include "ad_fixture.h"

namespace bf::test {
namespace {

TEST(AdSdk, EventsWaitForTheNextFrameAndFollowTheirOrder) {
  AdScene s;
  ScriptedAdSdk& sdk = s.UseScripted();
  sdk.Initialize("app");
  auto ad = sdk.Create(AdKind::Rewarded, "unit");
  EventTrail trail;
  trail.Attach(*ad);
  ad->Load();
  EXPECT_EQ(ad->state(), Ad::State::Loading);
  sdk.LoadSucceeded(*ad);
  EXPECT_TRUE(ad->IsReady()) << "ready at once, as the SDK sees it";
  EXPECT_EQ(trail.Joined(), "") << "the game hears of it only at the next drain";
  ad->Show();
  sdk.Shown(*ad);
  sdk.Closed(*ad);
  sdk.Rewarded(*ad);
  s.Frames(1);
  EXPECT_EQ(trail.Joined(), "loaded,shown,closed,rewarded");
  EXPECT_EQ(sdk.pendingEvents(), 0u);
}

TEST(AdSdk, EventsPostedWhileDeliveringWaitForTheFrameAfter) {
  AdScene s;
  ScriptedAdSdk& sdk = s.UseScripted();
  sdk.Initialize("app");
  auto ad = sdk.Create(AdKind::Interstitial, "unit");
  int loads = 0, fails = 0;
  ad->handlers.onFailedToLoad = [&](const std::string& error) {
    ++fails;
    EXPECT_EQ(error, "timeout");
    ad->Load();
    sdk.LoadSucceeded(*ad);  // answered at once: still heard only next frame
  };
  ad->handlers.onLoaded = [&] { ++loads; };
  ad->Load();
  sdk.LoadFailed(*ad, "timeout");
  s.Frames(1);
  EXPECT_EQ(fails, 1);
  EXPECT_EQ(loads, 0);
  s.Frames(1);
  EXPECT_EQ(loads, 1);
}

TEST(AdSdk, ObjectStatesFollowTheirKind) {
  AdScene s;
  ScriptedAdSdk& sdk = s.UseScripted();
  auto full = sdk.Create(AdKind::Interstitial, "i");
  auto view = sdk.Create(AdKind::NativeView, "n");
  // Loads asked for before the SDK starts begin when it does.
  full->Load();
  view->Load();
  EXPECT_EQ(sdk.Count(ScriptedAdSdk::Request::Load, AdKind::Interstitial), 0);
  sdk.Initialize("app");
  EXPECT_EQ(sdk.Count(ScriptedAdSdk::Request::Load, AdKind::Interstitial), 1);
  EXPECT_EQ(sdk.appId(), "app");

  // A second load while one is in flight or an ad is ready is counted, not started.
  full->Load();
  sdk.LoadSucceeded(*full);
  full->Load();
  EXPECT_EQ(full->loadCalls(), 3);
  EXPECT_EQ(sdk.Count(ScriptedAdSdk::Request::Load, AdKind::Interstitial), 1);

  // A full-screen ad on the screen is not ready; a native view stays showable.
  sdk.LoadSucceeded(*view);
  full->Show();
  view->Show(AdPosition::Top);
  EXPECT_FALSE(full->IsReady());
  EXPECT_TRUE(view->IsReady());
  EXPECT_TRUE(view->visible());
  EXPECT_EQ(view->position(), AdPosition::Top);
  view->Hide();
  EXPECT_FALSE(view->visible());
  EXPECT_EQ(view->state(), Ad::State::Ready);

  // Shows without a ready ad do nothing; Destroy empties the object, which loads again.
  sdk.Closed(*full);
  full->Show();
  EXPECT_EQ(sdk.Count(ScriptedAdSdk::Request::Show, AdKind::Interstitial), 1);
  view->Destroy();
  EXPECT_EQ(view->state(), Ad::State::Empty);
  view->Load();
  EXPECT_EQ(view->state(), Ad::State::Loading);
  // An answer for a load that is not in flight changes nothing.
  sdk.LoadSucceeded(*full);
  EXPECT_EQ(full->state(), Ad::State::Empty);
}

TEST(AdSdk, EventsOfAnAdTheGameLetGoOfAreDropped) {
  AdScene s;
  ScriptedAdSdk& sdk = s.UseScripted();
  sdk.Initialize("app");
  int heard = 0;
  {
    auto ad = sdk.Create(AdKind::Rewarded, "unit");
    ad->handlers.onLoaded = [&] { ++heard; };
    ad->Load();
    sdk.LoadSucceeded(*ad);
  }
  s.Frames(1);
  EXPECT_EQ(heard, 0);
  EXPECT_TRUE(sdk.LiveAds().empty());
}

TEST(AdSdk, WithoutAnInstalledSdkNothingEverLoads) {
  AdScene s;
  auto ad = s.sdk().Create(AdKind::Interstitial, "unit");
  s.sdk().Initialize("app");
  ad->Load();
  s.Seconds(30);
  EXPECT_FALSE(ad->IsReady());
  EXPECT_NE(s.scene.GetService<AdService>().As<ScriptedAdSdk>(), nullptr);
}

// ---- house SDK loads ------------------------------------------------------------------

TEST(HouseAds, ALoadAnswersAfterTheDelay) {
  AdScene s;
  HouseAdConfig c;
  c.loadDelayMs = 1500;
  c.fillPercent = 100;
  s.UseHouse(c);
  auto ad = s.sdk().Create(AdKind::Rewarded, "unit");
  EventTrail trail;
  trail.Attach(*ad);
  ad->Load();
  s.Seconds(1.4);
  EXPECT_FALSE(ad->IsReady());
  s.Seconds(0.2);
  EXPECT_TRUE(ad->IsReady());
  EXPECT_EQ(trail.Joined(), "loaded");
  // Game time does not stop the SDK's clock: it runs on unscaled time.
  ad->Destroy();
  s.scene.time.timeScale = 0;
  ad->Load();
  s.Seconds(1.6);
  EXPECT_TRUE(ad->IsReady());
}

// The fill draws of n loads as a string of '1' (filled) and '0'.
std::string Draws(int fillPercent, uint64_t seed, int n) {
  AdScene s;
  HouseAdConfig c;
  c.loadDelayMs = 0;
  c.fillPercent = fillPercent;
  c.seed = seed;
  s.UseHouse(c);
  auto ad = s.sdk().Create(AdKind::Interstitial, "unit");
  std::string out;
  ad->handlers.onLoaded = [&] {
    out += '1';
    ad->Destroy();
  };
  ad->handlers.onFailedToLoad = [&](const std::string& error) {
    EXPECT_EQ(error, "no fill");
    out += '0';
  };
  for (int i = 0; i < n; ++i) {
    ad->Load();
    s.Frames(2);
  }
  return out;
}

TEST(HouseAds, FillRateIsSeededAndHeld) {
  EXPECT_EQ(Draws(0, 1, 20), std::string(20, '0'));
  EXPECT_EQ(Draws(100, 1, 20), std::string(20, '1'));
  std::string a = Draws(50, 42, 200), b = Draws(50, 42, 200), other = Draws(50, 43, 200);
  EXPECT_EQ(a, b) << "the same seed draws the same";
  EXPECT_NE(a, other);
  long filled = std::count(a.begin(), a.end(), '1');
  EXPECT_GT(filled, 70);
  EXPECT_LT(filled, 130);
}

TEST(HouseAds, ALateAnswerForAnOlderLoadIsIgnored) {
  AdScene s;
  HouseAdConfig c;
  c.loadDelayMs = 1000;
  c.fillPercent = 100;
  s.UseHouse(c);
  auto ad = s.sdk().Create(AdKind::Interstitial, "unit");
  ad->Load();
  s.Seconds(0.6);
  ad->Destroy();  // let go of the first load, start again
  ad->Load();
  s.Seconds(0.6);  // the first load's answer time has passed
  EXPECT_FALSE(ad->IsReady());
  s.Seconds(0.5);
  EXPECT_TRUE(ad->IsReady());
}

}  // namespace
}  // namespace bf::test
