/*
 * Records logging calls as text, passes the attribution ones on to their SDK, starts that SDK and
 * reports play time from a routine. InitAttribution should run before events are logged, since it
 * gives the SDK its key and app id. Outside pages and platform views go through the scene's device
 * service.
 */
#include "services/analytics_log.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/device.h"

namespace bf {

namespace {
const char* Flag(bool v) { return v ? "true" : "false"; }
}  // namespace

AttributionSdk& AnalyticsLog::Attribution() { return Host().scene().GetService<AttributionService>().sdk(); }

void AnalyticsLog::LogAttribution(const std::string& e, const std::string& p, const std::string& v) {
  RecordCall("LogAttribution(" + e + "," + p + "=" + v + ")");
  Attribution().SendEvent(e, {{p, v}});
}

void AnalyticsLog::LogAttribution(const std::string& e, const EventParams& kv) {
  std::string call = "LogAttribution(" + e;
  for (const auto& [k, v] : kv) call += "," + k + "=" + v;
  RecordCall(call + ")");
  Attribution().SendEvent(e, kv);
}

// The second service is not connected: the calls are only recorded for tests.
void AnalyticsLog::LogAnalytics(const std::string& e, bool f) {
  // A string literal given as the second argument converts to bool and lands here, recorded as
  // true; text contents need the overload with a parameter name.
  RecordCall("LogAnalytics(" + e + "," + Flag(f) + ")");
}

void AnalyticsLog::LogAnalytics(const std::string& e, const std::string& p, int score, bool f) {
  RecordCall("LogAnalytics(" + e + "," + p + "=" + std::to_string(score) + "," + Flag(f) + ")");
}

void AnalyticsLog::LogAnalytics(const std::string& e, const std::string& p, const std::string& c, bool f) {
  RecordCall("LogAnalytics(" + e + "," + p + "=" + c + "," + Flag(f) + ")");
}

void AnalyticsLog::InitAttribution() {
  isUsingAttribution = true;
  AttributionSdk& sdk = Attribution();
  sdk.SetDevKey(attribution_dev_key);
  sdk.SetAppId(Device::BundleIdentifier());
  // No device identifiers: the desktop has no IMEI and the game collects none.
  sdk.SetMinTimeBetweenSessions(2);
  sdk.Start(attribution_dev_key, Host().gameObject().name);
  // Sent straight to the SDK, so APP_START does not appear among the recorded calls.
  sdk.SendEvent("APP_START");
}

// The value sent is the wait just ended, not the total: the third event comes at 1 + 2 + 3 = 6
// minutes and says 3. The position is kept in currentLogIndex, so a routine started again goes on
// from there, and an index outside 0 to 10 ends it without events.
Routine AnalyticsLog::LogPlaytime() {
  constexpr int32_t count = static_cast<int32_t>(sizeof logDelay / sizeof logDelay[0]);
  while (currentLogIndex >= 0 && currentLogIndex < count) {
    const int32_t minutes = logDelay[currentLogIndex];
    co_await WaitSeconds(static_cast<float>(minutes) * 60.0f);
    const std::string text = std::to_string(minutes);
    LogAttribution("Playtime", "minutes", text);
    LogAnalytics("Playtime", "minutes", text, true);
    ++currentLogIndex;
  }
}

void AnalyticsLog::ShowAchievements() { Host().scene().GetService<Device>().ShowAchievements(); }
void AnalyticsLog::ShowLeaderboard() { Host().scene().GetService<Device>().ShowLeaderboard(); }

void AnalyticsLog::ShowMoreGames() {
  if (!moreGamesAddress.empty()) Host().scene().GetService<Device>().OpenURL(moreGamesAddress);
}

void AnalyticsLog::LifeFacebook() {
  if (!socialPageAddress.empty()) Host().scene().GetService<Device>().OpenURL(socialPageAddress);
}

}  // namespace bf
