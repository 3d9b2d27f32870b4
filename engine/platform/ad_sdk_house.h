// The house ad SDK: the desktop build has no ad network, so its ads are the game's own,
// shown as real overlays in the window (and in headless screenshots).
//
// - A load answers after `loadDelayMs` of unscaled time; it brings an ad with probability
//   `fillPercent` (one seeded generator of its own, so runs repeat and the game's random
//   sequence is untouched), else it fails with "no fill".
// - Interstitial: a full-screen card with a close button; closing it reports "closed".
// - Rewarded video: full screen with a countdown of `rewardedSeconds`; at its end the SDK
//   reports "rewarded", and the close button reports "closed". Closed early: "closed" only.
// - Native views: a small panel at the top or bottom, or a big card in the centre, with a
//   close cross ("closed") and a clickable body ("clicked"); banners: a strip at the bottom.
// Each overlay is a UI tree on its own canvas above the game's canvases.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/platform/ad_sdk.h"

namespace bf {

class GameObject;
class Settings;
class UIImage;
class UIText;
class Button;

struct HouseAdConfig {
  int loadDelayMs = 2000;
  int fillPercent = 90;
  int rewardedSeconds = 15;
  uint64_t seed = 1;
  // "ads.load_delay_ms", "ads.fill_percent", "ads.rewarded_seconds" (see the README).
  static HouseAdConfig FromSettings(const Settings& settings, uint64_t seed);
};

// Registers the house SDK's settings; call before Settings::Load.
void RegisterAdSdkSettings();

class HouseAdSdk : public AdSdk {
 public:
  HouseAdSdk(Scene& scene, HouseAdConfig config);
  ~HouseAdSdk() override;

  void Update(double now) override;
  const HouseAdConfig& config() const { return config_; }

  // The overlay of an ad on the screen now, or null.
  GameObject* OverlayOf(const Ad& ad) const;
  // The overlay's buttons (null when not shown): the close cross, and what reports a click.
  Button* CloseButtonOf(const Ad& ad) const;
  Button* BodyButtonOf(const Ad& ad) const;
  // Seconds left of a shown rewarded video (0 once it paid).
  double RewardSecondsLeft(const Ad& ad) const;

 protected:
  void OnLoad(Ad& ad) override;
  void OnShow(Ad& ad) override;
  void OnHide(Ad& ad) override;
  void OnDestroy(Ad& ad) override;

 private:
  struct PendingLoad {
    std::weak_ptr<Ad> ad;
    uint64_t serial;
    double due;
  };
  struct View {
    std::weak_ptr<Ad> ad;
    uint64_t adId = 0;
    Ref<GameObject> root;
    Ref<Button> close, body;
    Ref<UIText> countdown, status;
    Ref<UIImage> ring, liquid, closeImage;
    double shownAt = 0;
    bool paid = false;
    // Native views: the panel, its full size and the side asked for, and what it was
    // last placed against (the kept-clear areas and the screen).
    Ref<GameObject> panel;
    Vec2 fullSize;
    int side = 0;
    bool big = false, compact = false;  // compact: a big view redrawn small for want of room
    uint64_t placedSerial = ~0ULL;
    Vec2 placedScreen;
  };

  void CompleteLoads();
  void PlaceNative(View& v);
  void UpdateRewarded(View& v, Ad& ad);
  View* Find(const Ad& ad);
  const View* Find(const Ad& ad) const;
  void RemoveView(const Ad& ad);
  std::shared_ptr<Ad> Lock(const Ad& ad) const;
  void CloseByPlayer(uint64_t adId);
  void ClickByPlayer(uint64_t adId);

  void BuildInterstitial(View& v, GameObject& root, int creative);
  void BuildRewarded(View& v, GameObject& root, int creative);
  void BuildNative(View& v, GameObject& root, const Ad& ad, int creative, bool compact = false);
  void BuildBanner(View& v, GameObject& root, int creative);

  Scene& scene_;
  HouseAdConfig config_;
  Random random_;
  std::vector<PendingLoad> loads_;
  std::vector<View> views_;
  std::map<uint64_t, int> creativeOf_;  // ad id -> the house ad it loaded
};

}  // namespace bf
