// The analytics side of the ads-and-analytics controller: the two logging operations, the
// attribution SDK's start, the play-time schedule and the platform hooks.
//
// LogAttribution sends an event with text parameters to the attribution SDK. LogAnalytics is
// the door of a second analytics service that is not connected: it takes the event and drops
// it (its flag changes nothing), so a caller wanting both channels makes both calls,
// LogAttribution first.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/routine.h"
#include "engine/platform/attribution.h"

namespace bf {

class Component;

// Event parameters in the order they were added.
using EventParams = std::vector<std::pair<std::string, std::string>>;

class AnalyticsLog {
 public:
  // The play-time schedule in minutes: each wait follows the previous one.
  static constexpr int32_t logDelay[11] = {1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 120};

  virtual ~AnalyticsLog() = default;

  // Configuration (settings): the developer key is a secret and goes to the SDK only.
  std::string attribution_dev_key;
  std::string attribution_android_package, attribution_ios_id;  // kept, not read
  // Outside pages opened in the system browser; empty opens nothing.
  std::string moreGamesAddress, socialPageAddress;

  bool isUsingAttribution = false;
  int32_t currentLogIndex = 0;

  void LogAttribution(const std::string& _eventname, const std::string& _param, const std::string& _value);
  void LogAttribution(const std::string& _eventname, const EventParams& _keyvalues);
  void LogAnalytics(const std::string& _eventname, bool _sendWithAttribution);
  void LogAnalytics(const std::string& _eventname, const std::string& _paramName, int _score,
                    bool _sendWithAttribution);
  void LogAnalytics(const std::string& _eventname, const std::string& _paramName, const std::string& _contents,
                    bool _sendWithAttribution);

  // Starts the attribution SDK and sends "APP_START".
  void InitAttribution();
  // Eleven "Playtime" events at 1, 3, 6, ... 356 minutes of game time.
  Routine LogPlaytime();

  // Hooks of services that are not connected: they do nothing and never call back.
  void InitAnalytics() {}
  void InitUsageStats() {}
  void InitFacebook() {}
  void InitPlatform() {}
  void AuthenticatePlatform(std::function<void(bool)> _onAuthenticated) { (void)_onAuthenticated; }
  void Init_Notification() {}
  void SetNotification(int id, const std::string& ticker, const std::string& title, const std::string& body,
                       int second) {
    (void)id, (void)ticker, (void)title, (void)body, (void)second;
  }
  void CancelAllNotification() {}
  void ReportAchievement(const std::string& _key, float _progress) { (void)_key, (void)_progress; }
  void ReportLeaderboard(const std::string& _board, int64_t _score) { (void)_board, (void)_score; }
  void LogGAProgression(int _level, int _movesCount) { (void)_level, (void)_movesCount; }

  // The platform's achievements and leaderboard views.
  void ShowAchievements();
  void ShowLeaderboard();
  // The maker's games, and the game's page on a social network, in the system browser.
  void ShowMoreGames();
  void LifeFacebook();

 protected:
  virtual Component& Host() = 0;
  virtual void RecordCall(std::string call) = 0;
  AttributionSdk& Attribution();
};

}  // namespace bf
