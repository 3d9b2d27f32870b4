// The ad SDK the game's ads controller talks to: ad objects (interstitial, rewarded video,
// native views, banner) created with a unit id, loaded, shown and hidden, and the events they
// report (loaded, failed to load, shown, clicked, closed, rewarded).
//
// Events never reach the game from inside a call: an SDK posts them to a queue and the
// AdService drains it once a frame in the input step, on the main thread. An ad object's
// "ready" state changes at once (as a real SDK's would), its handler runs at the next drain.
//
// Two SDKs speak this: HouseAdSdk (ad_sdk_house.h) loads house ads after a delay with a fill
// rate and shows them as overlays in the window; ScriptedAdSdk (ad_sdk_scripted.h) does only
// what a test tells it, event by event.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace bf {

enum class AdKind { Interstitial, Rewarded, NativeView, Banner };
const char* AdKindName(AdKind kind);

// Screen positions, numbered as ad SDKs number them.
enum class AdPosition : int { Top = 0, Bottom = 1, Centre = 6 };
// 0, 1 and 6 name a position; any other number none (false).
bool AdPositionFromInt(int value, AdPosition& out);

// The two native layout resources, and which part of a view takes clicks.
enum class NativeLayout { Small, Large };
enum class NativeClickArea { WholeView, BodyOnly };

enum class AdEventType { Loaded, FailedToLoad, Shown, Clicked, Closed, Rewarded };
const char* AdEventName(AdEventType type);

struct AdEvent {
  AdEventType type;
  std::string text;  // the error of a failed load, what closed a view; may be empty
};

// What the game attaches to an ad object; unset handlers drop their event.
struct AdHandlers {
  std::function<void()> onLoaded;
  std::function<void(const std::string& error)> onFailedToLoad;
  std::function<void()> onShown;
  std::function<void()> onClicked;
  std::function<void(const std::string& info)> onClosed;
  std::function<void()> onRewarded;
};

class AdSdk;

// One ad object as the SDK hands it out. The game owns it (shared_ptr); events for an object
// the game has let go are dropped. The SDK must outlive the objects it made.
class Ad {
 public:
  enum class State { Empty, Loading, Ready, Showing };

  Ad(AdSdk& sdk, AdKind kind, std::string unitId, uint64_t id);
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  AdKind kind() const { return kind_; }
  const std::string& unitId() const { return unitId_; }
  uint64_t id() const { return id_; }
  State state() const { return state_; }

  AdHandlers handlers;

  // Native views: which layout resource, and what takes clicks.
  void SetLayout(NativeLayout layout, NativeClickArea clickArea);
  NativeLayout layout() const { return layout_; }
  NativeClickArea clickArea() const { return clickArea_; }

  // Starts a load; ignored while one is in flight or an ad is ready (counted either way).
  void Load();
  // A loaded ad that can be shown: a full-screen ad not on the screen yet, a native view or
  // banner also while it is shown.
  bool IsReady() const {
    return state_ == State::Ready ||
           (state_ == State::Showing && (kind_ == AdKind::NativeView || kind_ == AdKind::Banner));
  }
  // Full-screen ads take the screen (position unused); native views and banners appear at
  // `where`. Nothing happens without a ready ad.
  void Show(AdPosition where = AdPosition::Bottom);
  // Native views and banners: off the screen, still loaded.
  void Hide();
  // Drops the loaded ad (and takes it off the screen); the object can load again.
  void Destroy();

  bool visible() const { return visible_; }
  AdPosition position() const { return position_; }
  int loadCalls() const { return loadCalls_; }
  int showCalls() const { return showCalls_; }
  // Grows with every load that really starts, so a late answer to an older one is told apart.
  uint64_t loadSerial() const { return loadSerial_; }

 private:
  friend class AdSdk;
  AdSdk* sdk_;
  std::weak_ptr<int> sdkAlive_;
  AdKind kind_;
  std::string unitId_;
  uint64_t id_;
  State state_ = State::Empty;
  bool visible_ = false;
  AdPosition position_ = AdPosition::Bottom;
  NativeLayout layout_ = NativeLayout::Small;
  NativeClickArea clickArea_ = NativeClickArea::WholeView;
  int loadCalls_ = 0;
  int showCalls_ = 0;
  uint64_t loadSerial_ = 0;
};

// The part every SDK shares: making objects, their states, the event queue.
class AdSdk {
 public:
  AdSdk();
  virtual ~AdSdk();
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  // The user's consent to personalised ads, as declared by the game.
  void SetGdprConsent(bool granted) { consent_ = granted; }
  bool gdprConsent() const { return consent_; }
  // Starts the SDK with the app id; ads can be made before, they load once started.
  void Initialize(const std::string& appId);
  bool initialized() const { return initialized_; }
  const std::string& appId() const { return appId_; }

  std::shared_ptr<Ad> Create(AdKind kind, const std::string& unitId);

  // Called once a frame by the AdService: the SDK's own clock (unscaled seconds) ...
  virtual void Update(double now) { now_ = now; }
  // ... then the queued events, in the order they were posted. Events posted while
  // delivering wait for the next drain.
  void DeliverEvents();
  size_t pendingEvents() const { return queue_.size(); }
  double now() const { return now_; }

  // Live objects in the order they were made (the game's, not yet let go).
  std::vector<std::shared_ptr<Ad>> LiveAds() const;

 protected:
  // What a concrete SDK does when the game asks. The state is already updated. OnDestroy
  // also takes a shown ad off the screen.
  virtual void OnLoad(Ad&) {}
  virtual void OnShow(Ad&) {}
  virtual void OnHide(Ad&) {}
  virtual void OnDestroy(Ad&) {}

  // Results an SDK reports: they change the object's state now and queue the event.
  void LoadFinished(Ad& ad, bool filled, const std::string& error = "no fill");
  void ReportShown(Ad& ad);
  void ReportClicked(Ad& ad);
  // A full-screen ad or a native view was closed by the user: the ad is used up. (The SDK
  // takes its own view off the screen.)
  void ReportClosed(Ad& ad, const std::string& info = "");
  void ReportRewarded(Ad& ad);
  void Post(Ad& ad, AdEventType type, std::string text = "");

 private:
  friend class Ad;
  void RequestLoad(Ad& ad);
  void RequestShow(Ad& ad, AdPosition where);
  void RequestHide(Ad& ad);
  void RequestDestroy(Ad& ad);

  struct Queued {
    std::weak_ptr<Ad> ad;
    AdEvent event;
  };
  std::deque<Queued> queue_;
  std::vector<std::weak_ptr<Ad>> ads_;
  // Loads asked for before Initialize; they start when it comes.
  std::vector<std::weak_ptr<Ad>> waitingForStart_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  uint64_t nextId_ = 1;
  double now_ = 0;
  bool consent_ = false;
  bool initialized_ = false;
  std::string appId_;
};

// The scene's ad SDK and its pump. Without an installed SDK a ScriptedAdSdk stands in, which
// never loads anything by itself: a game without an ad network simply has no ads.
class AdService : public Service {
 public:
  explicit AdService(Scene& scene);
  ~AdService() override;
  // Replaces the SDK (objects made by the old one must be let go first).
  void Install(std::unique_ptr<AdSdk> sdk);
  AdSdk& sdk();
  // Typed access for tests and tools: the installed SDK when it is a T, else null.
  template <class T>
  T* As() {
    return dynamic_cast<T*>(&sdk());
  }

 private:
  Scene& scene_;
  std::unique_ptr<AdSdk> sdk_;
};

}  // namespace bf
