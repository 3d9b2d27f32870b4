/*
 * Joins the ad and analytics sides into one component and gives them their settings, host and call
 * record. Settings are registered, then applied to the fields; OnStart launches a routine that
 * starts the ads first, then attribution, then the play-time log. Both sides reach back through
 * LogBoth and RecordCall. The Finish methods answer a waiting ad callback directly, without an ad
 * event.
 */
#include "services/social_control.h"

#include <cstdio>

#include "engine/platform/ad_sdk_house.h"
#include "engine/platform/attribution.h"
#include "engine/platform/consent.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "game/game_control.h"

namespace bf {

namespace {

// Ties a settings key to the field it fills through a pointer to member, so one row in the table
// serves both registering and applying.
struct IdSetting {
  const char* key;
  std::string AdOrchestration::*field;
  const char* fallback;
};

// The ten ad ids: the first set is used, the second kept for the other phone platform.
const IdSetting kIdSettings[] = {
    {"ads.android.app_id", &AdOrchestration::orvex_Android_AppId, house_ids::kAppId},
    {"ads.android.banner_id", &AdOrchestration::orvex_Android_BannerId, house_ids::kBannerId},
    {"ads.android.interstitial_id", &AdOrchestration::orvex_Android_InterstitialId, house_ids::kInterstitialId},
    {"ads.android.rewarded_id", &AdOrchestration::orvex_Android_RewardedId, house_ids::kRewardedId},
    {"ads.android.mixview_id", &AdOrchestration::orvex_Android_MixViewId, house_ids::kRewardedId},
    {"ads.ios.app_id", &AdOrchestration::orvex_iOS_AppId, house_ids::kIosAppId},
    {"ads.ios.banner_id", &AdOrchestration::orvex_iOS_BannerId, house_ids::kIosBannerId},
    {"ads.ios.interstitial_id", &AdOrchestration::orvex_iOS_InterstitialId, house_ids::kIosInterstitialId},
    {"ads.ios.rewarded_id", &AdOrchestration::orvex_iOS_RewardedId, house_ids::kIosRewardedId},
    {"ads.ios.mixview_id", &AdOrchestration::orvex_iOS_MixViewId, house_ids::kIosRewardedId},
};

struct PageSetting {
  const char* key;
  std::string AnalyticsLog::*field;
  const char* doc;
};

const PageSetting kPageSettings[] = {
    {"pages.more_games", &AnalyticsLog::moreGamesAddress, "web address of the maker's other games"},
    {"pages.social", &AnalyticsLog::socialPageAddress, "web address of the game's social network page"},
};

}  // namespace

void SocialControl::RegisterSettings() {
  for (const IdSetting& s : kIdSettings) {
    Settings::Register({s.key, SettingType::String, s.fallback, "ad id (36-character GUID)", true});
  }
  // The pages are kept out of logs like the ids and the key.
  for (const PageSetting& s : kPageSettings) Settings::Register({s.key, SettingType::String, "", s.doc, true});
  RegisterAttributionSettings();
  RegisterAdSdkSettings();
  RegisterConsentSettings();
}

// Has to run before StartUp reaches InitAds, which copies the ids into the shared ones; an id
// applied later has no effect until InitAds runs again. A bad value falls back for its own key
// only, and the message names the key but not the value.
void SocialControl::ApplySettings(const Settings& settings) {
  for (const IdSetting& s : kIdSettings) {
    std::string value = settings.GetString(s.key, s.fallback);
    if (!IsGuidText(value)) {
      std::fprintf(stderr, "settings: \"%s\" should be a 36-character GUID; using its default\n", s.key);
      value = s.fallback;
    }
    this->*s.field = value;
  }
  for (const PageSetting& s : kPageSettings) {
    std::string value = settings.GetString(s.key, "");
    if (!value.empty() && !Device::IsWebAddress(value)) {
      std::fprintf(stderr, "settings: \"%s\" should be an http or https address; opening nothing\n", s.key);
      value.clear();
    }
    this->*s.field = value;
  }
  attribution_dev_key = settings.GetString("attribution.dev_key", "");
  SetConsent(ConsentGiven(settings));
}

// The answer takes effect before it is saved, so a failed save changes nothing for this run.
// Without a settings file it is applied and not stored.
void SocialControl::ChangeConsent(bool granted) {
  SetConsent(granted);
  std::string error;
  if (settingsFile && !StoreConsent(*settingsFile, granted, error))
    std::fprintf(stderr, "consent: the change was not saved (%s)\n", error.c_str());
}

void SocialControl::OnCreate() {
  _instance = this;
  // The shared ids and flags are static and would otherwise carry over from an earlier controller.
  ResetShared();
}

void SocialControl::OnStart() { StartRoutine(StartUp()); }

void SocialControl::OnDestroy() {
  ReleaseAds();
  // A newer controller may have taken the slot already, and its pointer must stay.
  if (_instance == this) _instance = nullptr;
}

Routine SocialControl::StartUp() {
  Init_Notification();
  CancelAllNotification();
  co_await GameControl::wfInstance;
  co_await WaitSeconds(0.2f);

  // InitAds has to lead, as the later calls create ads from the ids it sets. InitRewardedVideo
  // must come before RequestRewarded, which loads nothing while there is no rewarded ad object.
  InitAds();
  InitRewardedVideo();
  RequestInterstitial();
  RequestRewarded();
  RequestMixVideAd();
  co_await GameControl::wfInstance;

  InitAnalytics();
  InitFacebook();
  InitPlatform();
  InitAttribution();
  InitUsageStats();
  AuthenticatePlatform([](bool) {});
  LogAnalytics("System", "deviceName", Device::DeviceModel(), false);
  LogAnalytics("User", "SystemLanguage", Device::SystemLanguage(), false);
  co_await GameControl::wfInstance;

  StartRoutine(LogPlaytime());
}

void SocialControl::LogBoth(const std::string& event, const std::string& param, const std::string& value) {
  LogAttribution(event, param, value);
  LogAnalytics(event, param, value, true);
}

void SocialControl::RecordCall(std::string call) {
  if (!recordCalls) return;
  // Drops the older half in one go when the list is full, so CountCalls sees only the calls still
  // kept; a limit of 100 would lose the oldest 50.
  if (calls.size() >= kMaxCalls) calls.erase(calls.begin(), calls.begin() + kMaxCalls / 2);
  calls.push_back(std::move(call));
}

// Matches from the start of the text only. "ShowMixView" also counts "ShowMixViewInt(1)", so add
// the bracket to tell them apart.
int SocialControl::CountCalls(const std::string& prefix) const {
  int n = 0;
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

namespace {
// Empties the field before the call, so a callback that stores a new one does not have it wiped.
void Finish(std::function<void(bool)>& pending, bool result) {
  auto end = std::move(pending);
  pending = {};
  if (end) end(result);
}
}  // namespace

void SocialControl::ShowRewarded(std::function<void(bool)> _onEnd) {
  // A copy is kept here because the base call drops its callback when no video is ready;
  // FinishRewarded can still answer this one.
  pendingRewarded = _onEnd;
  AdOrchestration::ShowRewarded(std::move(_onEnd));
}

// Takes the callback at once, so a delayEndInterstitialAction still waiting finds the field empty
// and ends quietly.
void SocialControl::FinishInterstitial(bool shown) { Finish(onInterstitialVideoEnd, shown); }
void SocialControl::FinishRewarded(bool rewarded) { Finish(pendingRewarded, rewarded); }

}  // namespace bf
