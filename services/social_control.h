// Ads and analytics.
//
// STAND-IN: the real ad orchestration and analytics replace this file. Until then the
// operations the game calls are here with their real names; each call is written to
// `calls`, and an interstitial is "never ready": its callback is kept (not called), so a
// test can play the ad's close with FinishInterstitial. Nothing is shown or sent.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace bf {

// Event parameters in the order they were added.
using EventParams = std::vector<std::pair<std::string, std::string>>;

class SocialControl : public Copyable<SocialControl> {
 public:
  static inline SocialControl* _instance = nullptr;

  std::vector<std::string> calls;
  std::function<void(bool)> pendingInterstitial;  // the last accepted callback
  std::function<void(bool)> pendingRewarded;
  bool isRewardedVideoAvailable = false;  // no video is ever loaded here

  void OnCreate() override;
  void OnDestroy() override;

  void LogAttribution(const std::string& _eventname, const std::string& _param,
                      const std::string& _value);
  void LogAttribution(const std::string& _eventname, const EventParams& _keyvalues);
  void LogAnalytics(const std::string& _eventname, bool _sendWithAttribution);
  void LogAnalytics(const std::string& _eventname, const std::string& _paramName, int _score,
                    bool _sendWithAttribution);
  void LogAnalytics(const std::string& _eventname, const std::string& _paramName,
                    const std::string& _contents, bool _sendWithAttribution);

  void ShowInterstitial(std::function<void(bool)> _onAdsEnd = {});
  // Keeps the callback; the test hook FinishRewarded plays the video's end.
  void ShowRewarded(std::function<void(bool)> _onAdsEnd);
  void ShowMixViewInt(int _position);
  // Cancels the game controller's pending delayed mix view first, then hides the views.
  void HideMixView();

  // Test hook: the shown interstitial closes; its callback gets `shown`.
  void FinishInterstitial(bool shown);
  // Test hook: the rewarded video ends; its callback gets `rewarded`.
  void FinishRewarded(bool rewarded);

  int CountCalls(const std::string& prefix) const;

 private:
  void Record(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace bf
