// The ad side of the ads-and-analytics controller: when to ask the ad SDK for which ad, when
// to refuse, how to retry, and when and with what result to call the game back.
//
// The contract every screen relies on:
// - ShowInterstitial: at most one attempt per 45 s of game time. A refused attempt gets
//   false at once, inside the call. A shown one gets true once, 0.1 s after the ad closed.
//   An attempt while no interstitial is ready is kept but never called back (the next
//   accepted attempt replaces it), and still closes the gate for 45 s.
// - ShowRewarded: true at most once per shown video, 0.1 s after the reward; false 0.1 s
//   after the video closed, unless the reward came first; so false then true is possible.
//   With no video ready a load starts and the callback is dropped: no answer ever comes.
// Callbacks may run after the caller's screen is gone: capture Ref handles, not raw pointers.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/routine.h"
#include "engine/platform/ad_sdk.h"

namespace bf {

class Component;
class Settings;

// The house ad ids used when settings give none (36-character GUID texts).
namespace house_ids {
inline constexpr const char* kAppId = "6513270e-269e-4d37-b2a7-4de452e6b438";
inline constexpr const char* kBannerId = "d23f0824-128b-4f33-8c5c-7fd0a6a3a450";
inline constexpr const char* kInterstitialId = "9531985d-5d9d-49f8-9818-e811892f902b";
inline constexpr const char* kRewardedId = "36f675cc-81e7-4ef5-a8e2-5d940ed90475";
inline constexpr const char* kIosAppId = "6b0d549b-6f03-475a-9600-a35a099950d8";
inline constexpr const char* kIosBannerId = "8d116ece-1738-47d9-bd9c-172411e20b8f";
inline constexpr const char* kIosInterstitialId = "90c192cf-d3ac-44af-8f21-ddb66cad4a26";
inline constexpr const char* kIosRewardedId = "a170b338-3926-4059-b28c-105d1fb17c23";
}  // namespace house_ids

// 8-4-4-4-12 hexadecimal digits.
bool IsGuidText(const std::string& s);

class AdOrchestration {
 public:
  static constexpr float kInterstitialPacing = 45;  // seconds of game time between attempts
  static constexpr float kResultDelay = 0.1f;       // events to the game's callbacks
  static constexpr float kRewardedRecheck = 1;      // after a close or failed load
  static constexpr float kRewardedRetry = 3;        // while a load is still in flight
  static constexpr float kMixViewReload = 0.5f;

  virtual ~AdOrchestration() = default;

  // Ad id settings; only the first set is used.
  std::string orvex_Android_AppId = house_ids::kAppId;
  std::string orvex_Android_BannerId = house_ids::kBannerId;
  std::string orvex_Android_InterstitialId = house_ids::kInterstitialId;
  std::string orvex_Android_RewardedId = house_ids::kRewardedId;
  std::string orvex_Android_MixViewId = house_ids::kRewardedId;
  std::string orvex_iOS_AppId = house_ids::kIosAppId;
  std::string orvex_iOS_BannerId = house_ids::kIosBannerId;
  std::string orvex_iOS_InterstitialId = house_ids::kIosInterstitialId;
  std::string orvex_iOS_RewardedId = house_ids::kIosRewardedId;
  std::string orvex_iOS_MixViewId = house_ids::kIosRewardedId;

  // Active ids, shared by the whole process.
  static inline std::string ads_appid = house_ids::kAppId;
  static inline std::string ads_bannerid = house_ids::kBannerId;
  static inline std::string ads_interstitialid = house_ids::kInterstitialId;
  static inline std::string ads_rewardedid = house_ids::kRewardedId;
  static inline std::string ads_mixviewId;

  // Shared flags: a rewarded video is loaded (the gift box reads it); the CheckAds counter.
  static inline bool isRewardedVideoAvailable = false;
  static inline int32_t adsCounts = 0;

  // The player's answer to personalised ads, declared to the SDK at start-up.
  bool gdprConsent = false;

  std::function<void()> adsChecker;
  std::function<void(bool)> onInterstitialVideoEnd;
  std::shared_ptr<Ad> interstitial;
  bool isInterstitalLoaded = false;
  bool interstitialShowUp = true;
  std::shared_ptr<Ad> rewarded;
  std::function<void(bool)> onRewardedVideoEnd;
  bool onRequestingRewarded = false;
  std::shared_ptr<Ad> mixViewAdSmall, mixViewAdBig;
  std::shared_ptr<Ad> banner;

  // Start-up, in this order.
  void InitAds();
  void InitAdsIds();
  void InitRewardedVideo();
  void RequestInterstitial(std::function<void()> _onAdLoaded = {});
  void RequestRewarded();
  void RequestMixVideAd();

  void ShowInterstitial(std::function<void(bool)> _onAdsEnd = {});
  void DelayShowInterstitial(std::function<void(bool)> _onAdsEnd = {});
  void ShowRewarded(std::function<void(bool)> _onEnd);
  // 0: small view at the top, 1: big view in the centre, 2: small view at the bottom.
  void ShowMixViewInt(int _position);
  // The small view at an ad SDK position: 0 top, 1 bottom, 6 centre.
  void ShowMixView(int _postion);
  // Cancels the game controller's pending delayed view first, then hides both views.
  void HideMixView();
  void RequestBanner();
  void ShowBanner();
  void HideBanner();
  void CheckAds(std::function<void()> _adsChecker);
  void ChangeMediation() {}

  // A new answer of the player, declared to the SDK at once when it runs already.
  void SetConsent(bool granted);
  // Lets go of every ad object (the controller is going).
  void ReleaseAds();

 protected:
  // What the ad side needs from the controller it is part of.
  virtual Component& Host() = 0;  // owns the routines
  virtual void RecordCall(std::string call) = 0;
  virtual bool AttributionStarted() const = 0;
  // One event through LogAttribution and then LogAnalytics.
  virtual void LogBoth(const std::string& event, const std::string& param, const std::string& value) = 0;

  AdSdk& Sdk();
  // The active ids back to their start values (a new run of the controller).
  static void ResetShared();

 private:
  void AttachInterstitialHandlers(std::function<void()> onAdLoaded);
  void AttachMixViewHandlers(bool big);
  Routine delayEndInterstitialAction();
  Routine interstitialCounter();
  Routine DelayShow(std::function<void(bool)> onAdsEnd);
  Routine delayREwardEnd(bool _result);
  Routine CheckRewardedVideoLoaded();
  Routine delayLoadMixAd(bool big);
  Routine DelayLoadAd();
};

}  // namespace bf
