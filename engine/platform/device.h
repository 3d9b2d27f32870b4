// What the game asks of the device: vibration and haptics, build facts, language and model,
// the system browser, runtime permissions, and the platform's achievements and leaderboard.
//
// On the desktop, haptics have no motor: each request is counted and handed to onHaptic,
// which the game may use for a short camera shake.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace bf {

enum class HapticKind { Vibrate, Light, Medium };

class Device : public Service {
 public:
  Device() = default;
  explicit Device(Scene&) {}
  ~Device() override;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Headless runs record addresses instead of starting a browser.
  bool headless = false;
  // The program that opens an address; it gets the address as its one argument.
  std::string urlOpener = "xdg-open";

  // Haptics: a plain vibration, and light and medium impact impulses.
  void Vibrate() { Haptic(HapticKind::Vibrate); }
  void HapticLight() { Haptic(HapticKind::Light); }
  void HapticMedium() { Haptic(HapticKind::Medium); }
  // Whether impact impulses are available (the game skips them when not).
  bool hapticsSupported = true;
  std::function<void(HapticKind)> onHaptic;
  int hapticCount(HapticKind kind) const { return hapticCounts_[static_cast<int>(kind)]; }

  // Build facts.
  static std::string AppVersion();        // "0.1.0"
  static std::string BundleIdentifier();  // "games.brimful.cup"

  // The system language's English name ("English", "Korean", "ChineseSimplified", ...) from
  // LC_ALL, LC_MESSAGES or LANG, the first that is set; "English" when none maps.
  static std::string SystemLanguage();
  // The same for one locale text such as "ko_KR.UTF-8".
  static std::string LanguageOfLocale(const std::string& locale);

  // The machine's model name from the firmware tables, else "<system> <machine>" from uname.
  static std::string DeviceModel();
  static std::string DeviceModelFrom(const std::string& productNamePath);

  // An http or https address with a host and no spaces or control characters.
  static bool IsWebAddress(const std::string& address);
  // Opens a web address in the system browser; false when the address is refused or the
  // opener could not be started. Accepted addresses are recorded in openedUrls().
  bool OpenURL(const std::string& address);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  // Collects finished openers; with wait, waits for all of them.
  void ReapOpeners(bool wait);

  // The player asked to leave (the quit question's answer): the program's loop ends after
  // this frame, as when the window is closed.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // For a tool that must play all its frames (the monkey): the request is dropped.
  void DeclineQuit() { quitRequested_ = false; }

  // Runtime permissions: a desktop grants everything.
  bool IsPermissionGranted(const std::string& name) const;
  using PermissionResult = std::function<void(const std::string& name)>;
  // Answers each named permission through granted (the desktop never denies).
  void RequestPermissions(const std::vector<std::string>& names, const PermissionResult& granted,
                          const PermissionResult& denied, const PermissionResult& deniedForGood);
  const std::vector<std::string>& requestedPermissions() const { return requestedPermissions_; }

  // The platform's achievements and leaderboard: no such service on the desktop, so the
  // requests are recorded.
  struct SocialRequest {
    enum Kind { ShowAchievements, ShowLeaderboard, ReportAchievement, ReportScore } kind;
    std::string id;   // achievement or board id
    double value = 0; // progress or score
  };
  void ShowAchievements() { social_.push_back({SocialRequest::ShowAchievements, "", 0}); }
  void ShowLeaderboard() { social_.push_back({SocialRequest::ShowLeaderboard, "", 0}); }
  void ReportAchievement(const std::string& id, double progress) {
    social_.push_back({SocialRequest::ReportAchievement, id, progress});
  }
  void ReportScore(const std::string& board, double score) {
    social_.push_back({SocialRequest::ReportScore, board, score});
  }
  const std::vector<SocialRequest>& socialRequests() const { return social_; }

 private:
  void Haptic(HapticKind kind);

  int hapticCounts_[3] = {0, 0, 0};
  bool quitRequested_ = false;
  std::vector<std::string> openedUrls_;
  std::vector<int> openers_;  // pids not yet collected
  std::vector<std::string> requestedPermissions_;
  std::vector<SocialRequest> social_;
};

}  // namespace bf
