// The ads-and-analytics controller: one lives on the main scene, reached through _instance.
// Its ad side (ad_orchestration.h) and analytics side (analytics_log.h) are two halves of it;
// this file adds the start-up routine, the settings and the record of calls tests read.
//
// It finds the SDKs through the scene's services: AdService (the house ads in the window, a
// scripted SDK in tests, none wired: no ads) and AttributionService (events.jsonl, or in
// memory). Settings come in through ApplySettings before the scene starts.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "services/ad_orchestration.h"
#include "services/analytics_log.h"

namespace bf {

class Settings;

class SocialControl : public Copyable<SocialControl>, public AdOrchestration, public AnalyticsLog {
 public:
  static inline SocialControl* _instance = nullptr;

  // The settings this controller reads (ad ids, attribution key, outside pages), with those
  // of the house ad SDK and the consent; call before Settings::Load.
  static void RegisterSettings();
  // Takes the ids, the key, the pages and the consent from settings. A value that is not a
  // GUID where a GUID belongs, or not a web address, keeps its default with one stderr line
  // that never shows the value.
  void ApplySettings(const Settings& settings);
  // The settings file the consent switch of the options writes to (not owned; none in
  // tests, where the change holds for the run only).
  Settings* settingsFile = nullptr;
  // The player changed the consent in the options: the ad SDK hears it now, the file keeps it.
  void ChangeConsent(bool granted);

  // Every operation the game called, as text ("ShowInterstitial()",
  // "LogAttribution(Stagestay,StageNumber=0)", ...), oldest first, for tests. The oldest half
  // goes once kMaxCalls are kept; recordCalls = false keeps nothing.
  static constexpr size_t kMaxCalls = 4096;
  std::vector<std::string> calls;
  bool recordCalls = true;
  int CountCalls(const std::string& prefix) const;
  // Test hook: plays the end of the kept interstitial attempt at once; its callback (if
  // any) gets `shown` and is let go.
  void FinishInterstitial(bool shown);
  // Test hook: the last callback handed to ShowRewarded, kept whether or not a video was
  // shown; FinishRewarded plays "that video ended" to it at once and lets it go.
  std::function<void(bool)> pendingRewarded;
  void FinishRewarded(bool rewarded);
  // The ad side's ShowRewarded, keeping the callback for FinishRewarded too.
  void ShowRewarded(std::function<void(bool)> _onEnd);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // The start-up routine: about 0.2 s after the scene starts the ads, then the attribution
  // SDK, then the play-time schedule.
  Routine StartUp();

 protected:
  Component& Host() override { return *this; }
  void RecordCall(std::string call) override;
  bool AttributionStarted() const override { return isUsingAttribution; }
  void LogBoth(const std::string& event, const std::string& param, const std::string& value) override;
};

}  // namespace bf
