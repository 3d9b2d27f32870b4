// The controller over the house ads, as the window runs them: real loads after their delay,
// overlays on the screen, the player's taps on them.
#include <gtest/gtest.h>

#include "engine/platform/ad_sdk_house.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "social_scene.h"

namespace bf::test {
namespace {

// HouseScene runs the same controller over the house SDK instead of the scripted one. The base
// constructor installs the scripted SDK first, and the swap happens before any frame has ticked,
// so the start-up loads already go to the house SDK. Because ads is null here, the base helpers
// Loads and Ready, which go through it, must not be called on this scene.
struct HouseScene : SocialScene {
  HouseAdSdk* house = nullptr;
  explicit HouseScene(int fillPercent = 100) {
    HouseAdConfig c;
    c.loadDelayMs = 1000;
    c.fillPercent = fillPercent;
    c.rewardedSeconds = 5;
    auto sdk = std::make_unique<HouseAdSdk>(scene, c);
    house = sdk.get();
    scene.GetService<AdService>().Install(std::move(sdk));
    ads = nullptr;  // the scripted SDK is gone
  }
  // The midpoint of two opposite corners is the button's centre. Down and Up go into separate
  // frames, so each tap costs two frames of game time.
  void Tap(const Button& b) {
    auto c = b.gameObject().GetComponent<RectTransform>()->WorldCorners();
    Vec2 p = (c[0] + c[2]) * 0.5f;
    scene.GetService<Input>().Push({PointerEvent::Down, 0, p});
    Frames(1);
    scene.GetService<Input>().Push({PointerEvent::Up, 0, p});
    Frames(1);
  }
};

TEST(HouseAdsInTheGame, AnInterstitialIsShownAndItsCloseAnswersTrue) {
  HouseScene s;
  s.StartUp();
  s.Seconds(1.1);  // the loads of the start-up have answered
  ASSERT_TRUE(s.Interstitial().IsReady());
  Answers answers;
  s.social->ShowInterstitial(answers.Callback(s.scene));
  // The overlay is looked up one frame after the request, and its close button is dereferenced
  // below.
  s.Frames(1);
  ASSERT_NE(s.house->OverlayOf(s.Interstitial()), nullptr);
  s.Tap(*s.house->CloseButtonOf(s.Interstitial()));
  s.Seconds(0.2);
  EXPECT_EQ(answers.Values(), "T");
  EXPECT_EQ(s.house->OverlayOf(s.Interstitial()), nullptr);
  s.Seconds(1.1);
  EXPECT_TRUE(s.Interstitial().IsReady()) << "the next one loaded after the close";
}

TEST(HouseAdsInTheGame, ARewardedVideoWatchedToTheEndPaysAndAnEarlyCloseDoesNot) {
  // The video lasts 5 s: closing after 5.1 s counts as watched, closing after 2 s does not.
  for (bool watch : {true, false}) {
    HouseScene s;
    s.StartUp();
    s.Seconds(1.1);
    ASSERT_TRUE(SocialControl::isRewardedVideoAvailable);
    Answers answers;
    s.social->ShowRewarded(answers.Callback(s.scene));
    s.Frames(1);
    s.Seconds(watch ? 5.1 : 2);
    s.Tap(*s.house->CloseButtonOf(s.Rewarded()));
    s.Seconds(0.3);
    EXPECT_EQ(answers.Values(), watch ? "T" : "F") << watch;
    EXPECT_FALSE(SocialControl::isRewardedVideoAvailable);
    s.Seconds(2.2);  // the reload check, then the load's delay
    EXPECT_TRUE(SocialControl::isRewardedVideoAvailable) << watch;
  }
}

TEST(HouseAdsInTheGame, WithoutFillNothingShowsAndLoadsGoOnBeingRetried) {
  HouseScene s(0);
  testing::internal::CaptureStderr();
  s.StartUp();
  // With a fill of 0 percent every load fails. These 10 s and the 3 s below leave room for about
  // six attempts at 2 s each, so expecting at least four has slack.
  s.Seconds(10);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(SocialControl::isRewardedVideoAvailable);
  Answers answers;
  s.social->ShowRewarded(answers.Callback(s.scene));
  s.social->ShowMixViewInt(1);
  s.Seconds(3);
  // An empty string means the callback was never called, not even with false.
  EXPECT_EQ(answers.Values(), "");
  EXPECT_EQ(s.house->OverlayOf(s.Big()), nullptr);
  EXPECT_GE(s.Rewarded().loadCalls(), 4) << "retried about every 2 s (1 s wait + 1 s load)";
  EXPECT_NE(err.find("mixViewAd.OnAdFailedToLoad no fill"), std::string::npos);
}

TEST(HouseAdsInTheGame, MixViewsComeAndGoWithTheResultScreens) {
  HouseScene s;
  s.StartUp();
  s.Seconds(1.1);
  // Argument 2 brings up the small view, argument 1 the big one.
  s.social->ShowMixViewInt(2);
  s.Frames(1);
  ASSERT_NE(s.house->OverlayOf(s.Small()), nullptr);
  s.social->HideMixView();
  s.Frames(1);
  EXPECT_EQ(s.house->OverlayOf(s.Small()), nullptr);
  // The player closes a view: it loads again half a second later (plus the load's delay).
  s.social->ShowMixViewInt(1);
  s.Frames(1);
  // Capturing starts just before the tap, so the text holds only what the close writes.
  testing::internal::CaptureStderr();
  s.Tap(*s.house->CloseButtonOf(s.Big()));
  s.Frames(1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("mixViewAd.OnAdClosed closed by the player"), std::string::npos) << err;
  EXPECT_FALSE(s.Big().IsReady());
  // Half a second of waiting plus the 1 s load makes 1.5 s, so 1.6 s is just enough.
  s.Seconds(1.6);
  EXPECT_TRUE(s.Big().IsReady());
}

}  // namespace
}  // namespace bf::test
