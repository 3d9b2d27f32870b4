// The ad contract every screen relies on, played event by event through a scripted SDK:
// interstitial pacing and its three answers, the rewarded video's false-then-true, the
// silence when nothing is ready, the reload retries, the native views and their cancel.
#include <gtest/gtest.h>

#include "game/game_control.h"
#include "social_scene.h"

namespace bf::test {
namespace {

using Req = ScriptedAdSdk::Request;

// ---- interstitial ---------------------------------------------------------------------

// Plays one attempt at a time `at` (seconds after the first); the interstitial is loaded
// before every attempt, and closed right after it shows.
struct Attempt {
  double at;
  bool accepted;
};

TEST(Interstitial, OneAttemptPer45SecondsOfGameTime) {
  const std::vector<std::vector<Attempt>> plans = {
      {{0, true}, {10, false}, {46, true}},
      {{0, true}, {44.9, false}, {45.1, true}, {60, false}, {90.2, true}},
  };
  for (const auto& plan : plans) {
    SocialScene s;
    s.StartUp();
    const double start = s.scene.time.time;
    for (const Attempt& a : plan) {
      s.Seconds(start + a.at - s.scene.time.time);
      if (s.Interstitial().state() != Ad::State::Ready) s.Ready(s.Interstitial());
      Answers answers;
      const int shows = s.ads->Count(Req::Show, AdKind::Interstitial);
      s.social->ShowInterstitial(answers.Callback(s.scene));
      if (a.accepted) {
        EXPECT_EQ(answers.Values(), "") << "at " << a.at;
        EXPECT_EQ(s.ads->Count(Req::Show, AdKind::Interstitial), shows + 1) << "at " << a.at;
        s.ads->Closed(s.Interstitial());
        s.Seconds(0.2);
        EXPECT_EQ(answers.Values(), "T") << "at " << a.at;
      } else {
        EXPECT_EQ(answers.Values(), "F") << "refused at once, inside the call, at " << a.at;
        EXPECT_EQ(s.ads->Count(Req::Show, AdKind::Interstitial), shows) << "at " << a.at;
        s.Seconds(0.2);
        EXPECT_EQ(answers.Values(), "F") << "and only once, at " << a.at;
      }
    }
  }
}

TEST(Interstitial, AShownAdAnswersTrueOnce0_1SecondsAfterItCloses) {
  SocialScene s;
  s.StartUp();
  s.Ready(s.Interstitial());
  Answers answers;
  s.social->ShowInterstitial(answers.Callback(s.scene));
  EXPECT_EQ(s.ads->Latest(AdKind::Interstitial)->state(), Ad::State::Showing);
  s.Seconds(3);  // the player looks at it
  EXPECT_EQ(answers.Values(), "");
  s.ads->Closed(s.Interstitial());
  s.Frames(1);  // the closed event arrives
  const double closed = s.scene.time.time;
  s.Frames(5);
  EXPECT_EQ(answers.Values(), "") << "not before 0.1 s";
  s.Frames(1);
  ASSERT_EQ(answers.Values(), "T");
  EXPECT_NEAR(answers.got[0].time - closed, 0.1, 1e-3);
  s.Seconds(60);
  EXPECT_EQ(answers.Values(), "T");
  // A new interstitial starts loading on the same object as soon as the last one closed.
  EXPECT_EQ(s.Interstitial().state(), Ad::State::Loading);
  EXPECT_EQ(s.ads->All(AdKind::Interstitial).size(), 1u);
}

TEST(Interstitial, NotReadyTheCallbackIsKeptButNeverCalledAndTheGateStillCloses) {
  SocialScene s;
  s.StartUp();
  ASSERT_EQ(s.Interstitial().state(), Ad::State::Loading);
  Answers first;
  s.social->ShowInterstitial(first.Callback(s.scene));
  EXPECT_TRUE(static_cast<bool>(s.social->onInterstitialVideoEnd)) << "stored";
  EXPECT_EQ(s.ads->Count(Req::Show, AdKind::Interstitial), 0);
  // The ad loads meanwhile; nothing shows it and nothing answers.
  s.Seconds(5);
  s.ads->LoadSucceeded(s.Interstitial());
  s.Seconds(15);
  EXPECT_EQ(first.Values(), "");
  EXPECT_EQ(s.ads->Count(Req::Show, AdKind::Interstitial), 0);

  Answers second;
  s.social->ShowInterstitial(second.Callback(s.scene));  // 20 s after the first attempt
  EXPECT_EQ(second.Values(), "F");

  s.Seconds(26);  // 46 s after the first attempt: allowed, shown, and replaces the first
  Answers third;
  s.social->ShowInterstitial(third.Callback(s.scene));
  EXPECT_EQ(s.ads->Count(Req::Show, AdKind::Interstitial), 1);
  s.ads->Closed(s.Interstitial());
  s.Seconds(0.3);
  EXPECT_EQ(third.Values(), "T");
  EXPECT_EQ(first.Values(), "") << "never called";
}

TEST(Interstitial, WithNoCallbackAndThroughDelayShowAndCheckAds) {
  SocialScene s;
  s.StartUp();
  s.Ready(s.Interstitial());
  s.social->ShowInterstitial();  // no callback: shown all the same
  EXPECT_EQ(s.ads->Count(Req::Show, AdKind::Interstitial), 1);
  s.ads->Closed(s.Interstitial());
  s.Seconds(0.5);

  // DelayShowInterstitial waits 0.1 s, then makes an ordinary attempt (refused here).
  Answers delayed;
  s.social->DelayShowInterstitial(delayed.Callback(s.scene));
  s.Frames(5);
  EXPECT_EQ(delayed.Values(), "");
  s.Frames(2);
  EXPECT_EQ(delayed.Values(), "F");

  // CheckAds runs its action at once while the counter is below 2 (no operation moves
  // it), and again whenever an interstitial closes.
  int checks = 0;
  s.social->CheckAds([&] { ++checks; });
  EXPECT_EQ(checks, 1);
  s.Seconds(46);
  s.Ready(s.Interstitial());
  s.social->ShowInterstitial();
  s.ads->Closed(s.Interstitial());
  s.Frames(1);
  EXPECT_EQ(checks, 2);
  SocialControl::adsCounts = 2;
  s.Seconds(46);
  s.Ready(s.Interstitial());
  s.social->CheckAds([&] { ++checks; });
  EXPECT_EQ(checks, 2) << "counter at 2: an interstitial instead";
  EXPECT_EQ(SocialControl::adsCounts, 0);
  EXPECT_EQ(s.ads->Count(Req::Show, AdKind::Interstitial), 3);
}

// ---- rewarded video ---------------------------------------------------------------------

TEST(Rewarded, ClosedBeforeTheRewardAnswersFalseThenTrueEach0_1SecondsAfterItsEvent) {
  SocialScene s;
  s.StartUp();
  s.Ready(s.Rewarded());
  EXPECT_TRUE(SocialControl::isRewardedVideoAvailable);
  Answers answers;
  s.social->ShowRewarded(answers.Callback(s.scene));
  EXPECT_EQ(s.ads->Count(Req::Show, AdKind::Rewarded), 1);

  s.ads->Closed(s.Rewarded());
  s.Frames(1);
  const double closed = s.scene.time.time;
  EXPECT_FALSE(SocialControl::isRewardedVideoAvailable);
  s.Frames(3);
  s.ads->Rewarded(s.Rewarded());  // the SDK reports the reward late
  s.Frames(1);
  const double rewardedAt = s.scene.time.time;
  s.Seconds(0.5);
  ASSERT_EQ(answers.Values(), "FT");
  EXPECT_NEAR(answers.got[0].time - closed, 0.1, 1e-3);
  EXPECT_NEAR(answers.got[1].time - rewardedAt, 0.1, 1e-3);
  EXPECT_FALSE(static_cast<bool>(s.social->onRewardedVideoEnd)) << "let go after true";
}

TEST(Rewarded, RewardThenCloseIsTrueOnlyAndACloseWithoutRewardIsFalseOnce) {
  SocialScene s;
  s.StartUp();
  s.Ready(s.Rewarded());
  Answers paid;
  s.social->ShowRewarded(paid.Callback(s.scene));
  s.ads->Rewarded(s.Rewarded());
  s.ads->Closed(s.Rewarded());
  s.Seconds(0.5);
  EXPECT_EQ(paid.Values(), "T");

  s.Seconds(2);  // the reload check has asked for a new video
  ASSERT_EQ(s.Rewarded().state(), Ad::State::Loading);
  s.Ready(s.Rewarded());
  Answers skipped;
  s.social->ShowRewarded(skipped.Callback(s.scene));
  s.ads->Closed(s.Rewarded());
  s.Seconds(5);
  EXPECT_EQ(skipped.Values(), "F");
  EXPECT_TRUE(static_cast<bool>(s.social->onRewardedVideoEnd)) << "a false answer keeps the callback";

  // The next shown video replaces it.
  s.Ready(s.Rewarded());
  Answers next;
  s.social->ShowRewarded(next.Callback(s.scene));
  s.ads->Rewarded(s.Rewarded());
  s.Seconds(0.5);
  EXPECT_EQ(next.Values(), "T");
  EXPECT_EQ(skipped.Values(), "F");
}

TEST(Rewarded, NothingReadyMeansALoadAndNoAnswerEver) {
  SocialScene s;
  s.StartUp();
  s.ads->LoadFailed(s.Rewarded());
  s.Frames(1);
  ASSERT_FALSE(s.social->onRequestingRewarded);
  const int loads = s.Loads(AdKind::Rewarded);
  Answers answers;
  s.social->ShowRewarded(answers.Callback(s.scene));
  EXPECT_TRUE(s.social->onRequestingRewarded);
  EXPECT_EQ(s.Loads(AdKind::Rewarded), loads + 1);
  EXPECT_FALSE(static_cast<bool>(s.social->onRewardedVideoEnd)) << "not stored";
  EXPECT_EQ(s.ads->Count(Req::Show, AdKind::Rewarded), 0);
  // Even when a video arrives and is watched by someone else, this caller hears nothing.
  s.ads->LoadSucceeded(s.Rewarded());
  s.Frames(1);
  Answers other;
  s.social->ShowRewarded(other.Callback(s.scene));
  s.ads->Rewarded(s.Rewarded());
  s.ads->Closed(s.Rewarded());
  s.Seconds(10);
  EXPECT_EQ(answers.Values(), "");
  EXPECT_EQ(other.Values(), "T");

  // Before the start-up made the video object, asking only marks a load as wanted.
  SocialScene early;
  Answers none;
  early.social->ShowRewarded(none.Callback(early.scene));
  EXPECT_TRUE(early.social->onRequestingRewarded);
  early.StartUp();
  early.Seconds(5);
  EXPECT_EQ(none.Values(), "");
}

TEST(Rewarded, AFailedLoadOrACloseLoadsAgainAfter1Second) {
  for (bool fail : {true, false}) {
    SocialScene s;
    s.StartUp();
    if (!fail) {
      s.Ready(s.Rewarded());
      s.social->ShowRewarded([](bool) {});
    }
    const int loads = s.Loads(AdKind::Rewarded);
    if (fail) {
      s.ads->LoadFailed(s.Rewarded());
    } else {
      s.ads->Closed(s.Rewarded());
    }
    s.Frames(1);
    s.Frames(58);
    EXPECT_EQ(s.Loads(AdKind::Rewarded), loads) << fail;
    s.Frames(2);
    EXPECT_EQ(s.Loads(AdKind::Rewarded), loads + 1) << fail;
    EXPECT_TRUE(s.social->onRequestingRewarded);
  }
}

TEST(Rewarded, TheRecheckWaits3SecondsAtATimeWhileALoadIsInFlight) {
  SocialScene s;
  s.StartUp();
  s.ads->LoadFailed(s.Rewarded());
  s.Frames(1);
  s.social->onRequestingRewarded = true;  // some load in flight, as far as the game knows
  const int loads = s.Loads(AdKind::Rewarded);
  s.Seconds(1.1);   // the first look: busy
  s.Seconds(3.0);   // the second look, at 4 s: still busy
  EXPECT_EQ(s.Loads(AdKind::Rewarded), loads);
  s.social->onRequestingRewarded = false;
  s.Seconds(2.8);   // 6.9 s: no look yet
  EXPECT_EQ(s.Loads(AdKind::Rewarded), loads);
  s.Seconds(0.3);   // the third look, at 7 s
  EXPECT_EQ(s.Loads(AdKind::Rewarded), loads + 1);
}

TEST(Rewarded, LoadFailuresAreRetriedWithoutLimit) {
  SocialScene s;
  s.StartUp();
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(s.Rewarded().state(), Ad::State::Loading) << i;
    s.ads->LoadFailed(s.Rewarded());
    s.Seconds(1.1);
  }
  EXPECT_EQ(s.Rewarded().state(), Ad::State::Loading);
}

// ---- native views -----------------------------------------------------------------------

struct ViewCase {
  const char* call;
  int value;
  bool big;                 // which view, when one shows
  int position;             // its SDK position; -1: nothing shows
};

TEST(MixViews, ShowMixViewIntAndShowMixViewPutTheViewsWhereTheySay) {
  const ViewCase cases[] = {
      {"ShowMixViewInt", 0, false, 0}, {"ShowMixViewInt", 1, true, 6},  {"ShowMixViewInt", 2, false, 1},
      {"ShowMixViewInt", 3, false, -1}, {"ShowMixViewInt", -1, false, -1}, {"ShowMixView", 0, false, 0},
      {"ShowMixView", 1, false, 1},     {"ShowMixView", 6, false, 6},  {"ShowMixView", 2, false, -1},
  };
  for (const ViewCase& c : cases) {
    SocialScene s;
    s.StartUp();
    s.ads->LoadSucceeded(s.Small());
    s.ads->LoadSucceeded(s.Big());
    s.Frames(1);
    if (std::string(c.call) == "ShowMixViewInt") {
      s.social->ShowMixViewInt(c.value);
    } else {
      s.social->ShowMixView(c.value);
    }
    const std::string name = std::string(c.call) + "(" + std::to_string(c.value) + ")";
    EXPECT_EQ(s.social->calls.back(), name);
    Ad& shown = c.big ? s.Big() : s.Small();
    Ad& other = c.big ? s.Small() : s.Big();
    EXPECT_FALSE(other.visible()) << name;
    EXPECT_EQ(shown.visible(), c.position >= 0) << name;
    if (c.position >= 0) {
      EXPECT_EQ(static_cast<int>(shown.position()), c.position) << name;
    }
  }
}

TEST(MixViews, BothAreMadeOnceWithTheirLayoutsAndReloadHalfASecondAfterAFailureOrClose) {
  SocialScene s;
  s.StartUp();
  ASSERT_EQ(s.ads->All(AdKind::NativeView).size(), 2u);
  EXPECT_EQ(s.Small().layout(), NativeLayout::Small);
  EXPECT_EQ(s.Big().layout(), NativeLayout::Large);
  EXPECT_EQ(s.Small().clickArea(), NativeClickArea::BodyOnly);
  EXPECT_EQ(s.Big().clickArea(), NativeClickArea::BodyOnly);
  EXPECT_EQ(s.Small().unitId(), SocialControl::ads_mixviewId);
  const int loads = s.Loads(AdKind::NativeView);

  testing::internal::CaptureStderr();
  s.ads->LoadFailed(s.Small(), "no fill");
  s.Frames(1);
  s.Frames(28);
  EXPECT_EQ(s.Loads(AdKind::NativeView), loads);
  s.Frames(2);
  EXPECT_EQ(s.Loads(AdKind::NativeView), loads + 1);

  s.ads->LoadSucceeded(s.Big());
  s.Frames(1);
  s.social->ShowMixViewInt(1);
  s.ads->Closed(s.Big(), "by the player");
  s.Frames(1);
  s.Seconds(0.55);
  EXPECT_EQ(s.Loads(AdKind::NativeView), loads + 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("mixViewAd.OnAdFailedToLoad no fill\n"), std::string::npos) << err;
  EXPECT_NE(err.find("mixViewAd.OnAdClosed by the player\n"), std::string::npos) << err;
  EXPECT_EQ(s.ads->All(AdKind::NativeView).size(), 2u) << "reloaded, not made again";
}

// HideMixView cancels the game controller's pending delayed view before hiding.
TEST(MixViews, HideMixViewCancelsAPendingDelayedView) {
  for (bool hide : {false, true}) {
    GameControl* gc = nullptr;
    SocialScene s([&](GameObject& root) { gc = root.AddChild("GameControl")->AddComponent<GameControl>(); });
    testing::internal::CaptureStderr();  // the controller finds no stage to load
    s.StartUp();
    testing::internal::GetCapturedStderr();
    s.ads->LoadSucceeded(s.Big());
    s.Ready(s.Interstitial());
    // After a lost stage: an interstitial whose answer starts the 0.5 s delayed big view.
    s.social->ShowInterstitial([gc](bool) { gc->DelayShowBanner(1); });
    s.ads->Closed(s.Interstitial());
    s.Seconds(0.1 + 0.3);  // the answer came, the view is 0.2 s away
    EXPECT_FALSE(s.Big().visible());
    if (hide) s.social->HideMixView();
    s.Seconds(0.5);
    EXPECT_EQ(s.Big().visible(), !hide) << hide;
    EXPECT_EQ(s.social->CountCalls("ShowMixViewInt(1)"), hide ? 0 : 1) << hide;
  }
}

TEST(MixViews, HideMixViewHidesBothViews) {
  SocialScene s;
  s.StartUp();
  s.ads->LoadSucceeded(s.Small());
  s.ads->LoadSucceeded(s.Big());
  s.Frames(1);
  s.social->ShowMixViewInt(0);
  s.social->ShowMixViewInt(1);
  s.social->HideMixView();
  EXPECT_FALSE(s.Small().visible());
  EXPECT_FALSE(s.Big().visible());
  EXPECT_TRUE(s.Small().IsReady()) << "hidden, still loaded";
}

// ---- banner -----------------------------------------------------------------------------

TEST(Banner, RequestedLoadsThenHidesAtTheEndOfTheFrameAndShowsAtTheBottom) {
  SocialScene s;
  s.StartUp();
  s.social->ShowBanner();
  s.social->HideBanner();  // nothing requested: nothing happens
  EXPECT_EQ(s.ads->All(AdKind::Banner).size(), 0u);
  s.social->RequestBanner();
  ASSERT_TRUE(s.social->banner);
  EXPECT_EQ(s.social->banner->unitId(), SocialControl::ads_bannerid);
  EXPECT_EQ(s.Loads(AdKind::Banner), 1);
  s.Frames(1);
  EXPECT_EQ(s.social->calls.back(), "HideBanner()");
  s.ads->LoadSucceeded(*s.social->banner);
  s.social->ShowBanner();
  EXPECT_TRUE(s.social->banner->visible());
  EXPECT_EQ(s.social->banner->position(), AdPosition::Bottom);
  s.social->HideBanner();
  EXPECT_FALSE(s.social->banner->visible());
}

}  // namespace
}  // namespace bf::test
