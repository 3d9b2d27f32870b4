// The controller's start-up (ads, then attribution, then the play-time schedule), the
// eleven "Playtime" events, the daily "INIT" events, and the settings it reads.
#include <gtest/gtest.h>

#include "engine/platform/consent.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "social_scene.h"

namespace bf::test {
namespace {

// Notes what the ad side had done when the attribution SDK sent its first event.
struct ProbeAttribution : MemoryAttributionSdk {
  // Not owned; it must be set before the first APP_START, because SendEvent dereferences it.
  const ScriptedAdSdk* ads = nullptr;
  // -1 means no APP_START has been seen; the test for a negative value keeps a later one from
  // overwriting the first count.
  int adRequestsAtAppStart = -1;
  void SendEvent(const std::string& name, const AttributionParams& params) override {
    if (name == "APP_START" && adRequestsAtAppStart < 0) adRequestsAtAppStart = static_cast<int>(ads->log.size());
    // Forwarding to the base keeps the event in the in-memory list, which the tests read through
    // events.
    MemoryAttributionSdk::SendEvent(name, params);
  }
};

TEST(StartUp, AdsThenAttributionAbout0_2SecondsAfterTheSceneStarts) {
  SocialScene s;
  auto probe = std::make_unique<ProbeAttribution>();
  probe->ads = s.ads;
  ProbeAttribution* seen = probe.get();
  // Installing the probe replaces the SDK that events pointed to, so events is redirected to the
  // probe. Both raw pointers are taken before the move empties the unique_ptr.
  s.events = probe.get();
  s.scene.GetService<AttributionService>().Install(std::move(probe));
  double adsAt = -1;
  for (int f = 1; f <= 60; ++f) {
    s.Frames(1);
    // Only the first frame that finds the SDK initialized sets adsAt, so the time is exact to one
    // frame.
    if (adsAt < 0 && s.ads->initialized()) adsAt = s.scene.time.time;
  }
  ASSERT_GT(adsAt, 0);
  // The window is 0.2 s to about 0.267 s: the 0.2 s wait plus up to four frames.
  EXPECT_NEAR(adsAt, 0.2 + 2 * kFrame, 2 * kFrame);
  EXPECT_EQ(seen->adRequestsAtAppStart, 4) << "the four ad loads went out before the attribution start";

  // The ad start-up: consent as the player gave it (off), the app id, then the objects.
  EXPECT_FALSE(s.ads->gdprConsent());
  EXPECT_EQ(s.ads->appId(), s.social->orvex_Android_AppId);
  EXPECT_EQ(SocialControl::ads_mixviewId, s.social->orvex_Android_MixViewId);
  using Req = ScriptedAdSdk::Request;
  // This must be an ASSERT, since the lines below index the log up to 3.
  ASSERT_GE(s.ads->log.size(), 4u);
  EXPECT_EQ(s.ads->log[0].ad, AdKind::Interstitial);  // the rewarded object is made first,
  EXPECT_EQ(s.ads->log[1].ad, AdKind::Rewarded);      // but the interstitial loads first
  EXPECT_EQ(s.ads->log[2].ad, AdKind::NativeView);
  EXPECT_EQ(s.ads->log[3].ad, AdKind::NativeView);
  for (const auto& r : s.ads->log) EXPECT_EQ(r.kind, Req::Load);
  EXPECT_EQ(s.Rewarded().unitId(), s.social->orvex_Android_RewardedId);
  EXPECT_EQ(s.Interstitial().unitId(), s.social->orvex_Android_InterstitialId);

  // The attribution start-up: app id, sessions, the callback object, one "APP_START".
  EXPECT_TRUE(s.social->isUsingAttribution);
  EXPECT_EQ(s.events->appId(), Device::BundleIdentifier());
  EXPECT_EQ(s.events->minTimeBetweenSessions(), 2);
  EXPECT_EQ(s.events->callbackObject(), "SocialControl");
  // Thirty seconds is long enough to show that APP_START does not repeat, yet short of the first
  // play-time event at one minute.
  s.Seconds(30);
  EXPECT_EQ(s.events->Count("APP_START"), 1);
  ASSERT_FALSE(s.events->events.empty());
  EXPECT_EQ(s.events->events.front().name, "APP_START");
  EXPECT_TRUE(s.events->events.front().params.empty());
  // The searched text stops after the value because a recorded LogAnalytics call goes on with a
  // further argument.
  EXPECT_EQ(s.social->CountCalls("LogAnalytics(System,deviceName=" + Device::DeviceModel()), 1);
  EXPECT_EQ(s.social->CountCalls("LogAnalytics(User,SystemLanguage=" + Device::SystemLanguage()), 1);
}

TEST(StartUp, LoadsThatFinishBeforeAttributionStartsSendNoInitEvent) {
  SocialScene s;
  // Three days since the install make a daily INIT event due, so its absence below comes from
  // attribution not running yet.
  DataControl::USER_DATA.gameInstalDate = DataControl::USER_DATA.gameInstalDate.AddSeconds(-3 * 86400);
  s.Frames(1);
  // An attempt before the start-up makes the interstitial early; its load answers at once.
  s.social->ShowInterstitial();
  ASSERT_TRUE(s.social->interstitial);
  s.ads->LoadSucceeded(s.Interstitial());
  s.Frames(1);
  // Guards the premise: the load must have been heard before attribution started.
  ASSERT_FALSE(s.social->isUsingAttribution);
  EXPECT_TRUE(s.social->isInterstitalLoaded);
  s.StartUp();
  EXPECT_TRUE(s.Sent("IPU_Interstitial").empty());
  EXPECT_EQ(s.ads->All(AdKind::Interstitial).size(), 1u) << "the start-up keeps the one made";
}

TEST(StartUp, DailyInitEventsCountTheDaysAndComeOncePerDay) {
  SocialScene s;
  UserData& u = DataControl::USER_DATA;
  // The extra 60 s put the install clearly past three full days, so the count is 3.
  u.gameInstalDate = u.gameInstalDate.AddSeconds(-3 * 86400 - 60);
  s.StartUp();
  // StartUp has already requested these loads, so the test only has to answer them.
  s.ads->LoadSucceeded(s.Rewarded());
  s.ads->LoadSucceeded(s.Interstitial());
  s.Frames(1);
  auto rv = s.Sent("IPU_RewardVideo");
  auto it = s.Sent("IPU_Interstitial");
  ASSERT_EQ(rv.size(), 1u);
  ASSERT_EQ(it.size(), 1u);
  EXPECT_EQ(rv[0].params, AttributionParams({{"INIT", "3"}}));
  EXPECT_EQ(it[0].params, AttributionParams({{"INIT", "3"}}));
  // The stored counter takes the same day number that the event reports.
  EXPECT_EQ(u.incentiveVideoInitCount, 3);
  EXPECT_EQ(u.interstitialInitCount, 3);
  // The same day again: no event.
  s.social->ShowInterstitial();
  // Closing the ad lets a second load finish on the same day, which is what could raise a second
  // INIT event.
  s.ads->Closed(s.Interstitial());
  s.Frames(1);
  s.ads->LoadSucceeded(s.Interstitial());
  s.Frames(1);
  EXPECT_EQ(s.social->CountCalls("LogAttribution(IPU_Interstitial,INIT="), 1);
}

// ---- the play-time schedule -------------------------------------------------------------

TEST(Playtime, ElevenEventsAtGrowingIntervalsThenNoMore) {
  SocialScene s;
  s.StartUp();
  const double start = s.scene.time.time;
  // Big frames from here: the schedule counts game time in minutes.
  s.scene.time.maxDeltaTime = 1;
  // These are the waits between events, and each event reports its own wait, not the total time
  // played.
  const int minutes[11] = {1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 120};
  // Running sums of the waits, in minutes since the start: 1, 1+2=3, 3+3=6, 6+5=11, and so on up
  // to 236+120=356.
  const int at[11] = {1, 3, 6, 11, 21, 36, 56, 86, 146, 236, 356};
  std::vector<double> seen;
  // A quarter second stays under the raised maxDeltaTime, so no tick is cut short, and seven hours
  // take 100800 ticks instead of about 1.5 million.
  const double step = 0.25;
  // 420 minutes run 64 past the last event at 356, to show that nothing follows it.
  while (s.scene.time.time - start < 420 * 60) {
    s.scene.Tick(static_cast<float>(step));
    while (seen.size() < s.Sent("Playtime").size()) seen.push_back(s.scene.time.time - start);
  }
  auto sent = s.Sent("Playtime");
  ASSERT_EQ(sent.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(sent[i].params, AttributionParams({{"minutes", std::to_string(minutes[i])}})) << i;
    // An event is noticed only after the tick that raised it, so it may be seen up to one step
    // late.
    EXPECT_NEAR(seen[i], at[i] * 60.0, step + 0.05) << i;
  }
  EXPECT_EQ(s.social->currentLogIndex, 11);
  // Each also goes to the second channel, right after the first.
  const std::string first = "LogAttribution(Playtime,minutes=1)";
  auto& calls = s.social->calls;
  auto pos = std::find(calls.begin(), calls.end(), first);
  ASSERT_NE(pos, calls.end());
  EXPECT_EQ(*(pos + 1), "LogAnalytics(Playtime,minutes=1,true)");
  EXPECT_EQ(s.social->CountCalls("LogAnalytics(Playtime,"), 11);
}

TEST(Playtime, GameTimeOnly) {
  SocialScene s;
  s.StartUp();
  s.scene.time.timeScale = 0;  // the game stands still
  // Seconds counts ticks, not game time: 7200 frames run here while the scaled clock stands still.
  s.Seconds(120);
  EXPECT_TRUE(s.Sent("Playtime").empty());
  s.scene.time.timeScale = 1;
  // One second over the first minute; had the stopped frames counted, the event would have come
  // earlier.
  s.Seconds(61);
  EXPECT_EQ(s.Sent("Playtime").size(), 1u);
}

// ---- settings ---------------------------------------------------------------------------

TEST(SocialSettings, IdsKeyPagesAndConsentComeFromSettingsAndBadValuesKeepTheirDefaults) {
  SocialControl::RegisterSettings();
  for (const char* key : {"ads.android.app_id", "ads.android.interstitial_id", "ads.ios.mixview_id",
                          "attribution.dev_key", "pages.more_games", "pages.social"}) {
    const SettingKey* k = Settings::Find(key);
    ASSERT_NE(k, nullptr) << key;
    EXPECT_TRUE(k->secret) << key;
  }
  // The mix view and the rewarded video share one default id on Android.
  EXPECT_EQ(Settings::Find("ads.android.mixview_id")->defaultValue,
            Settings::Find("ads.android.rewarded_id")->defaultValue);
  EXPECT_FALSE(Settings::Find("consent")->defaultValue.get<bool>());

  Settings set;
  set.Set("ads.android.app_id", "0123abcd-0123-4567-89ab-0123456789ab");
  // The SECRET marker sits in one rejected and one accepted value, so the search of stderr below
  // covers both cases.
  set.Set("ads.android.interstitial_id", "not-a-guid-SECRET");
  set.Set("attribution.dev_key", "dk-SECRET");
  set.Set("pages.more_games", "https://example.org/games");
  set.Set("pages.social", "javascript:alert(1)");
  set.Set("consent", true);
  SocialScene s;
  testing::internal::CaptureStderr();
  // Settings go in before StartUp, because the start-up hands the app id and the consent to the
  // SDK.
  s.social->ApplySettings(set);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.social->orvex_Android_AppId, "0123abcd-0123-4567-89ab-0123456789ab");
  // A rejected id leaves the built-in one in place, while the rejected page address below ends up
  // empty.
  EXPECT_EQ(s.social->orvex_Android_InterstitialId, house_ids::kInterstitialId);
  EXPECT_EQ(s.social->attribution_dev_key, "dk-SECRET");
  EXPECT_EQ(s.social->moreGamesAddress, "https://example.org/games");
  EXPECT_EQ(s.social->socialPageAddress, "");
  // A rejected setting is reported by its key alone, so the message can be found without exposing
  // the value.
  EXPECT_NE(err.find("ads.android.interstitial_id"), std::string::npos) << err;
  EXPECT_NE(err.find("pages.social"), std::string::npos) << err;
  EXPECT_EQ(err.find("SECRET"), std::string::npos) << "values are never shown";
  EXPECT_EQ(err.find("javascript"), std::string::npos);

  s.StartUp();
  EXPECT_TRUE(s.ads->gdprConsent()) << "the player agreed";
  EXPECT_EQ(s.ads->appId(), "0123abcd-0123-4567-89ab-0123456789ab");
  s.social->SetConsent(false);  // a changed answer reaches the running SDK
  EXPECT_FALSE(s.ads->gdprConsent());

  auto& device = s.scene.GetService<Device>();
  device.headless = true;
  s.social->ShowMoreGames();
  s.social->LifeFacebook();  // no valid address: nothing opens
  EXPECT_EQ(device.openedUrls(), std::vector<std::string>({"https://example.org/games"}));
  s.social->ShowAchievements();
  s.social->ShowLeaderboard();
  // One request from the achievements and one from the leaderboard; neither adds to the opened
  // addresses.
  EXPECT_EQ(device.socialRequests().size(), 2u);
}

// The accepted form is 36 characters: hex digits of either case in groups of 8-4-4-4-12 joined by
// hyphens.
TEST(SocialSettings, GuidText) {
  EXPECT_TRUE(IsGuidText("6513270e-269e-4d37-b2a7-4de452e6b438"));
  EXPECT_TRUE(IsGuidText("6513270E-269E-4D37-B2A7-4DE452E6B438"));
  EXPECT_FALSE(IsGuidText(""));
  // The last group has 11 digits here and 13 in the next line, one either side of the required 12.
  EXPECT_FALSE(IsGuidText("6513270e-269e-4d37-b2a7-4de452e6b43"));
  EXPECT_FALSE(IsGuidText("6513270e-269e-4d37-b2a7-4de452e6b4388"));
  // The length is right, but a digit stands where the first hyphen belongs; the next line has a g,
  // which is not a hex digit.
  EXPECT_FALSE(IsGuidText("6513270e0269e-4d37-b2a7-4de452e6b438"));
  EXPECT_FALSE(IsGuidText("6513270g-269e-4d37-b2a7-4de452e6b438"));
}

}  // namespace
}  // namespace bf::test
