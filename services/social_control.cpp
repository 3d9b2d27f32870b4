// STAND-IN ads and analytics: records the calls of the stage loop, shows and sends nothing.
#include "services/social_control.h"

#include "game/game_control.h"

namespace bf {

namespace {
std::string Flag(bool v) { return v ? "true" : "false"; }
}  // namespace

void SocialControl::OnCreate() { _instance = this; }

void SocialControl::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void SocialControl::LogAttribution(const std::string& e, const std::string& p, const std::string& v) {
  Record("LogAttribution(" + e + "," + p + "=" + v + ")");
}

void SocialControl::LogAttribution(const std::string& e, const EventParams& kv) {
  std::string s = "LogAttribution(" + e;
  for (const auto& [k, v] : kv) s += "," + k + "=" + v;
  Record(s + ")");
}

void SocialControl::LogAnalytics(const std::string& e, bool f) {
  Record("LogAnalytics(" + e + "," + Flag(f) + ")");
}

void SocialControl::LogAnalytics(const std::string& e, const std::string& p, int score, bool f) {
  Record("LogAnalytics(" + e + "," + p + "=" + std::to_string(score) + "," + Flag(f) + ")");
}

void SocialControl::LogAnalytics(const std::string& e, const std::string& p, const std::string& c,
                                 bool f) {
  Record("LogAnalytics(" + e + "," + p + "=" + c + "," + Flag(f) + ")");
}

void SocialControl::ShowInterstitial(std::function<void(bool)> onEnd) {
  Record("ShowInterstitial()");
  pendingInterstitial = std::move(onEnd);
}

void SocialControl::ShowRewarded(std::function<void(bool)> onEnd) {
  Record("ShowRewarded()");
  pendingRewarded = std::move(onEnd);
}

void SocialControl::ShowMixViewInt(int position) {
  Record("ShowMixViewInt(" + std::to_string(position) + ")");
}

void SocialControl::HideMixView() {
  if (GameControl::_instance) GameControl::_instance->CheckCloseBannerCoroutine();
  Record("HideMixView()");
}

namespace {
void Finish(std::function<void(bool)>& pending, bool result) {
  auto cb = std::move(pending);
  pending = {};
  if (cb) cb(result);
}
}  // namespace

void SocialControl::FinishInterstitial(bool shown) { Finish(pendingInterstitial, shown); }
void SocialControl::FinishRewarded(bool rewarded) { Finish(pendingRewarded, rewarded); }

int SocialControl::CountCalls(const std::string& prefix) const {
  int n = 0;
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

}  // namespace bf
