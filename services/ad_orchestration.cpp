/*
 * Drives the interstitial, rewarded, native and banner ads of one controller through the ad SDK.
 * Ad objects are created first; except for the banner, their handlers then update the flags, start
 * reloads and, through short routines run on the host, pass results to the callback that a show
 * call stored. The ids have to be in place and the SDK initialised before ads are created. The
 * active ids are static and outlive a controller, while the ad objects belong to it and are let go
 * in ReleaseAds.
 */
#include "services/ad_orchestration.h"

#include <cctype>
#include <cstdio>

#include "data/data_control.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "game/game_control.h"

namespace bf {

bool IsGuidText(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // isxdigit is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

namespace {
UserData& Record() { return DataControl::USER_DATA; }
}  // namespace

AdSdk& AdOrchestration::Sdk() { return Host().scene().GetService<AdService>().sdk(); }

void AdOrchestration::ResetShared() {
  ads_appid = house_ids::kAppId;
  ads_bannerid = house_ids::kBannerId;
  ads_interstitialid = house_ids::kInterstitialId;
  ads_rewardedid = house_ids::kRewardedId;
  ads_mixviewId.clear();
  isRewardedVideoAvailable = false;
  adsCounts = 0;
}

// ---- start-up ---------------------------------------------------------------------------

void AdOrchestration::InitAdsIds() {
  ads_appid = orvex_Android_AppId;
  ads_bannerid = orvex_Android_BannerId;
  ads_interstitialid = orvex_Android_InterstitialId;
  ads_rewardedid = orvex_Android_RewardedId;
  ads_mixviewId = orvex_Android_MixViewId;
}

// The ids come first because Initialize reads ads_appid, and consent is declared before Initialize
// so the SDK starts with the player's answer. An answer given earlier through SetConsent is only
// stored until this runs.
void AdOrchestration::InitAds() {
  InitAdsIds();
  // The player's own answer (off until they agree), never granted on their behalf.
  Sdk().SetGdprConsent(gdprConsent);
  Sdk().Initialize(ads_appid);
}

void AdOrchestration::SetConsent(bool granted) {
  gdprConsent = granted;
  if (Sdk().initialized()) Sdk().SetGdprConsent(granted);
}

// Creates the ad and its handlers but loads nothing; RequestRewarded starts the first load. The
// handlers capture this, so the controller must outlive their use.
void AdOrchestration::InitRewardedVideo() {
  rewarded = Sdk().Create(AdKind::Rewarded, ads_rewardedid);
  AdHandlers& h = rewarded->handlers;
  h.onClosed = [this](const std::string&) {
    isRewardedVideoAvailable = false;
    Host().StartRoutine(delayREwardEnd(false));
    onRequestingRewarded = false;
    Host().StartRoutine(CheckRewardedVideoLoaded());
  };
  h.onRewarded = [this] {
    Host().StartRoutine(delayREwardEnd(true));
    onRequestingRewarded = false;
  };
  h.onLoaded = [this] {
    if (AttributionStarted() && Record().CheckIncentiveInitCount()) {
      LogBoth("IPU_RewardVideo", "INIT", std::to_string(Record().incentiveVideoInitCount));
    }
    isRewardedVideoAvailable = true;
    onRequestingRewarded = false;
  };
  h.onFailedToLoad = [this](const std::string&) {
    isRewardedVideoAvailable = false;
    // Cleared before the check starts, so CheckRewardedVideoLoaded finds no load pending and asks
    // again after 1 s. A load that keeps failing is repeated this way without a limit.
    onRequestingRewarded = false;
    Host().StartRoutine(CheckRewardedVideoLoaded());
  };
}

void AdOrchestration::ReleaseAds() {
  for (auto* ad : {&interstitial, &rewarded, &mixViewAdSmall, &mixViewAdBig, &banner}) {
    // Destroy comes before reset, as reset only drops this reference and another holder could keep
    // the object alive. Delayed routines that wake later test the pointer for null.
    if (*ad) (*ad)->Destroy();
    ad->reset();
  }
}

// ---- interstitial -----------------------------------------------------------------------

void AdOrchestration::RequestInterstitial(std::function<void()> _onAdLoaded) {
  if (interstitial) return;  // made once; a later load callback is dropped
  interstitial = Sdk().Create(AdKind::Interstitial, ads_interstitialid);
  if (!isInterstitalLoaded) interstitial->Load();
  AttachInterstitialHandlers(std::move(_onAdLoaded));
}

void AdOrchestration::AttachInterstitialHandlers(std::function<void()> onAdLoaded) {
  AdHandlers& h = interstitial->handlers;
  h.onClosed = [this](const std::string&) {
    if (adsChecker) adsChecker();
    isInterstitalLoaded = false;
    if (interstitial) {
      interstitial->Destroy();
      interstitial->Load();
    }
    Host().StartRoutine(delayEndInterstitialAction());
  };
  h.onLoaded = [this, onAdLoaded] {
    isInterstitalLoaded = true;
    if (AttributionStarted() && Record().CheckInterstitialInitCount()) {
      LogBoth("IPU_Interstitial", "INIT", std::to_string(Record().interstitialInitCount));
    }
    if (onAdLoaded) onAdLoaded();
  };
}

// Reads the stored callback after the wait, not before, so one already answered by
// FinishInterstitial in the meantime gets no second answer.
Routine AdOrchestration::delayEndInterstitialAction() {
  co_await WaitSeconds(kResultDelay);
  if (!onInterstitialVideoEnd) co_return;
  auto end = std::move(onInterstitialVideoEnd);
  onInterstitialVideoEnd = {};  // cleared first: the callback may start a new attempt
  end(true);
}

Routine AdOrchestration::interstitialCounter() {
  interstitialShowUp = false;
  co_await WaitSeconds(kInterstitialPacing);
  interstitialShowUp = true;
}

// A refused attempt returns before it touches the stored callback, so an ad still on screen keeps
// the one it will answer. It starts no new counter either: after an accepted attempt at 10 s, one
// at 54 s is refused and the gate still opens at 55 s.
void AdOrchestration::ShowInterstitial(std::function<void(bool)> _onAdsEnd) {
  RecordCall("ShowInterstitial()");
  if (!interstitialShowUp) {
    if (_onAdsEnd) _onAdsEnd(false);
    return;
  }
  onInterstitialVideoEnd = std::move(_onAdsEnd);
  Host().StartRoutine(interstitialCounter());
  if (interstitial && interstitial->IsReady()) {
    interstitial->Show();
    LogBoth("IPU_Interstitial", "IPU", std::to_string(Record().interstitialInitCount));
    return;
  }
  // Does nothing once the interstitial exists; the kept callback is never called.
  RequestInterstitial([this] { ShowInterstitial(); });
}

// The gate is tested after the wait, so even a refusal comes 0.1 s late here. The callback is
// taken by value because the coroutine has to own it across the wait.
Routine AdOrchestration::DelayShow(std::function<void(bool)> onAdsEnd) {
  co_await WaitSeconds(kResultDelay);
  ShowInterstitial(std::move(onAdsEnd));
}

void AdOrchestration::DelayShowInterstitial(std::function<void(bool)> _onAdsEnd) {
  RecordCall("DelayShowInterstitial()");
  Host().StartRoutine(DelayShow(std::move(_onAdsEnd)));
}

void AdOrchestration::CheckAds(std::function<void()> _adsChecker) {
  adsChecker = std::move(_adsChecker);
  // With a count of 0 or 1 the checker runs inside the call; from 2 the count restarts and the
  // checker is left for the interstitial's onClosed handler.
  if (adsCounts < 2) {
    if (adsChecker) adsChecker();
    return;
  }
  adsCounts = 0;
  ShowInterstitial();
}

// ---- rewarded video ---------------------------------------------------------------------

void AdOrchestration::RequestRewarded() {
  onRequestingRewarded = true;
  if (rewarded) rewarded->Load();
}

void AdOrchestration::ShowRewarded(std::function<void(bool)> _onEnd) {
  RecordCall("ShowRewarded()");
  if (!rewarded || !rewarded->IsReady()) {
    RequestRewarded();  // the callback is dropped: no answer comes for this call
    return;
  }
  onRewardedVideoEnd = std::move(_onEnd);
  LogBoth("IPU_RewardVideo", "IPU", std::to_string(Record().incentiveVideoInitCount));
  rewarded->Show();
}

// If the video closes at 0 s and the reward comes at 0.05 s, the callback gets false at 0.1 s and
// true at 0.15 s. If the reward comes first, its answer empties the field and the close finds
// nothing to call. The call goes through a local copy, so the callback may start another video and
// replace the field.
Routine AdOrchestration::delayREwardEnd(bool _result) {
  co_await WaitSeconds(kResultDelay);
  if (!onRewardedVideoEnd) co_return;
  // A false answer keeps the callback, so the reward of the same video still reaches it.
  auto end = onRewardedVideoEnd;
  if (_result) onRewardedVideoEnd = {};
  end(_result);
}

// Waits out a running load instead of starting a second one on top. A load that runs from 0.5 s to
// 4.5 s is looked at after 1, 4 and 7 s, and if the video is ready at the last look nothing is
// requested.
Routine AdOrchestration::CheckRewardedVideoLoaded() {
  co_await WaitSeconds(kRewardedRecheck);
  while (onRequestingRewarded) co_await WaitSeconds(kRewardedRetry);
  if (!rewarded || !rewarded->IsReady()) RequestRewarded();
}

// ---- native views -----------------------------------------------------------------------

void AdOrchestration::RequestMixVideAd() {
  mixViewAdSmall = Sdk().Create(AdKind::NativeView, ads_mixviewId);
  mixViewAdBig = Sdk().Create(AdKind::NativeView, ads_mixviewId);
  mixViewAdSmall->SetLayout(NativeLayout::Small, NativeClickArea::BodyOnly);
  mixViewAdBig->SetLayout(NativeLayout::Large, NativeClickArea::BodyOnly);
  AttachMixViewHandlers(false);
  mixViewAdSmall->Load();
  AttachMixViewHandlers(true);
  mixViewAdBig->Load();
}

// The handlers keep the size flag, not the view, so delayLoadMixAd looks the member up after its
// wait and can find it released.
void AdOrchestration::AttachMixViewHandlers(bool big) {
  Ad& view = big ? *mixViewAdBig : *mixViewAdSmall;
  view.handlers.onClosed = [this, big](const std::string& text) {
    std::fprintf(stderr, "mixViewAd.OnAdClosed %s\n", text.c_str());
    Host().StartRoutine(delayLoadMixAd(big));
  };
  view.handlers.onFailedToLoad = [this, big](const std::string& error) {
    Host().StartRoutine(delayLoadMixAd(big));
    std::fprintf(stderr, "mixViewAd.OnAdFailedToLoad %s\n", error.c_str());
  };
}

Routine AdOrchestration::delayLoadMixAd(bool big) {
  co_await WaitSeconds(kMixViewReload);
  const std::shared_ptr<Ad>& view = big ? mixViewAdBig : mixViewAdSmall;
  if (view) view->Load();
}

void AdOrchestration::ShowMixViewInt(int _position) {
  RecordCall("ShowMixViewInt(" + std::to_string(_position) + ")");
  switch (_position) {
    case 0: if (mixViewAdSmall) mixViewAdSmall->Show(AdPosition::Top); break;
    case 1: if (mixViewAdBig) mixViewAdBig->Show(AdPosition::Centre); break;
    case 2: if (mixViewAdSmall) mixViewAdSmall->Show(AdPosition::Bottom); break;
    default: break;
  }
}

// The numbers differ from ShowMixViewInt: 1 is the small view at the bottom here, but the big view
// in the centre there.
void AdOrchestration::ShowMixView(int _postion) {
  RecordCall("ShowMixView(" + std::to_string(_postion) + ")");
  AdPosition where;
  if (mixViewAdSmall && AdPositionFromInt(_postion, where)) mixViewAdSmall->Show(where);
}

void AdOrchestration::HideMixView() {
  if (GameControl::_instance) GameControl::_instance->CheckCloseBannerCoroutine();
  RecordCall("HideMixView()");
  if (mixViewAdSmall) mixViewAdSmall->Hide();
  if (mixViewAdBig) mixViewAdBig->Hide();
}

// ---- banner -----------------------------------------------------------------------------

void AdOrchestration::RequestBanner() {
  RecordCall("RequestBanner()");
  banner = Sdk().Create(AdKind::Banner, ads_bannerid);
  Host().StartRoutine(DelayLoadAd());
}

// The banner is hidden once the wait ends, and stays so until a later ShowBanner. HideBanner
// records itself, so one request leaves two recorded calls.
Routine AdOrchestration::DelayLoadAd() {
  if (banner) banner->Load();
  co_await GameControl::wfInstance;
  HideBanner();
}

void AdOrchestration::ShowBanner() {
  RecordCall("ShowBanner()");
  if (banner) banner->Show(AdPosition::Bottom);
}

void AdOrchestration::HideBanner() {
  RecordCall("HideBanner()");
  if (banner) banner->Hide();
}

}  // namespace bf
