// An ad SDK that does only what it is told: loads stay in flight, shows stay on the screen,
// until a test (or tool) plays the SDK's answer event by event. Every request of the game is
// kept in `log`, so a test can read what was asked and in which order.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/ad_sdk.h"

namespace bf {

class ScriptedAdSdk : public AdSdk {
 public:
  struct Request {
    enum Kind { Load, Show, Hide, Destroy } kind;
    AdKind ad;
    std::string unitId;
    AdPosition position = AdPosition::Bottom;  // Show
  };
  std::vector<Request> log;
  int Count(Request::Kind kind, AdKind ad) const;

  // The newest live object of a kind (null when the game made none).
  std::shared_ptr<Ad> Latest(AdKind kind) const;
  // Every live object of a kind, oldest first.
  std::vector<std::shared_ptr<Ad>> All(AdKind kind) const;

  // The SDK's answers. Each changes the object's state now; its event reaches the game at
  // the next drain (the next frame). A load answer needs a load in flight.
  void LoadSucceeded(Ad& ad) { LoadFinished(ad, true); }
  void LoadFailed(Ad& ad, const std::string& error = "no fill") { LoadFinished(ad, false, error); }
  void Shown(Ad& ad) { ReportShown(ad); }
  void Clicked(Ad& ad) { ReportClicked(ad); }
  void Rewarded(Ad& ad) { ReportRewarded(ad); }
  void Closed(Ad& ad, const std::string& info = "") { ReportClosed(ad, info); }

 protected:
  void OnLoad(Ad& ad) override;
  void OnShow(Ad& ad) override;
  void OnHide(Ad& ad) override;
  void OnDestroy(Ad& ad) override;
};

}  // namespace bf
