/*
 * Runs the life cycle of ad objects and carries their events to the game. Calls on an Ad check its
 * state and that the SDK still exists, then pass to the Request methods, which update the state
 * before calling the concrete SDK's hook. Results return through LoadFinished and the Report
 * methods, which change state where needed and queue an event. AdService updates the SDK and then
 * delivers the queue in the input phase.
 */
#include "engine/platform/ad_sdk.h"

#include <algorithm>

#include "engine/platform/ad_sdk_scripted.h"

namespace bf {

const char* AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    case AdKind::NativeView: return "native";
    case AdKind::Banner: return "banner";
  }
  return "ad";
}

const char* AdEventName(AdEventType type) {
  switch (type) {
    case AdEventType::Loaded: return "loaded";
    case AdEventType::FailedToLoad: return "failed to load";
    case AdEventType::Shown: return "shown";
    case AdEventType::Clicked: return "clicked";
    case AdEventType::Closed: return "closed";
    case AdEventType::Rewarded: return "rewarded";
  }
  return "event";
}

// On an unknown number out is left as it was.
bool AdPositionFromInt(int value, AdPosition& out) {
  switch (value) {
    case 0: out = AdPosition::Top; return true;
    case 1: out = AdPosition::Bottom; return true;
    case 6: out = AdPosition::Centre; return true;
    default: return false;
  }
}

// ---- Ad ---------------------------------------------------------------------------------

Ad::Ad(AdSdk& sdk, AdKind kind, std::string unitId, uint64_t id)
    : sdk_(&sdk), sdkAlive_(sdk.alive_), kind_(kind), unitId_(std::move(unitId)), id_(id) {}

void Ad::SetLayout(NativeLayout layout, NativeClickArea clickArea) {
  layout_ = layout;
  clickArea_ = clickArea;
}

void Ad::Load() {
  ++loadCalls_;
  // The alive token is tested before sdk_ is touched, because sdk_ is a plain pointer that would
  // dangle once the SDK is gone.
  if (state_ != State::Empty || sdkAlive_.expired()) return;
  sdk_->RequestLoad(*this);
}

void Ad::Show(AdPosition where) {
  ++showCalls_;
  if (!IsReady() || sdkAlive_.expired()) return;
  sdk_->RequestShow(*this, where);
}

void Ad::Hide() {
  if (!visible_ || sdkAlive_.expired()) return;
  sdk_->RequestHide(*this);
}

// Allowed in any state, also while loading: the state becomes Empty, so LoadFinished ignores an
// answer that comes later.
void Ad::Destroy() {
  if (sdkAlive_.expired()) return;
  sdk_->RequestDestroy(*this);
}

// ---- AdSdk ------------------------------------------------------------------------------

AdSdk::AdSdk() = default;
AdSdk::~AdSdk() = default;

void AdSdk::Initialize(const std::string& appId) {
  appId_ = appId;
  // A second call only replaces the app id; waiting loads are started once.
  if (initialized_) return;
  initialized_ = true;
  std::vector<std::weak_ptr<Ad>> waiting;
  waiting.swap(waitingForStart_);
  for (auto& w : waiting) {
    // An ad destroyed while it waited is no longer Loading and is skipped.
    if (auto ad = w.lock(); ad && ad->state_ == Ad::State::Loading) OnLoad(*ad);
  }
}

std::shared_ptr<Ad> AdSdk::Create(AdKind kind, const std::string& unitId) {
  auto ad = std::make_shared<Ad>(*this, kind, unitId, nextId_++);
  // Forgets ads the game has released, so the list does not grow with every ad ever made.
  std::erase_if(ads_, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
  ads_.push_back(ad);
  return ad;
}

std::vector<std::shared_ptr<Ad>> AdSdk::LiveAds() const {
  std::vector<std::shared_ptr<Ad>> out;
  for (const auto& w : ads_)
    if (auto ad = w.lock()) out.push_back(std::move(ad));
  return out;
}

void AdSdk::RequestLoad(Ad& ad) {
  ad.state_ = Ad::State::Loading;
  ++ad.loadSerial_;
  if (!initialized_) {
    // The request holds only a reference, so the owning pointer is looked up in ads_ to store a
    // weak one.
    for (const auto& w : ads_)
      if (auto a = w.lock(); a.get() == &ad) waitingForStart_.push_back(a);
    return;
  }
  OnLoad(ad);
}

void AdSdk::RequestShow(Ad& ad, AdPosition where) {
  // Position and state are set before the hook runs, since a concrete SDK may read them or report
  // a result from inside it.
  ad.position_ = where;
  ad.visible_ = true;
  ad.state_ = Ad::State::Showing;
  OnShow(ad);
}

void AdSdk::RequestHide(Ad& ad) {
  ad.visible_ = false;
  // Back to Ready, so the ad can be shown again without another load.
  if (ad.state_ == Ad::State::Showing) ad.state_ = Ad::State::Ready;
  OnHide(ad);
}

void AdSdk::RequestDestroy(Ad& ad) {
  ad.visible_ = false;
  ad.state_ = Ad::State::Empty;
  OnDestroy(ad);
}

void AdSdk::LoadFinished(Ad& ad, bool filled, const std::string& error) {
  if (ad.state_ != Ad::State::Loading) return;  // destroyed meanwhile
  ad.state_ = filled ? Ad::State::Ready : Ad::State::Empty;
  if (filled) {
    Post(ad, AdEventType::Loaded);
  } else {
    Post(ad, AdEventType::FailedToLoad, error);
  }
}

void AdSdk::ReportShown(Ad& ad) { Post(ad, AdEventType::Shown); }
void AdSdk::ReportClicked(Ad& ad) { Post(ad, AdEventType::Clicked); }
void AdSdk::ReportRewarded(Ad& ad) { Post(ad, AdEventType::Rewarded); }

void AdSdk::ReportClosed(Ad& ad, const std::string& info) {
  ad.visible_ = false;
  // The ad is already Empty when onClosed runs at a later drain, so that handler can call Load
  // directly.
  ad.state_ = Ad::State::Empty;
  Post(ad, AdEventType::Closed, info);
}

void AdSdk::Post(Ad& ad, AdEventType type, std::string text) {
  for (const auto& w : ads_) {
    if (auto a = w.lock(); a.get() == &ad) {
      queue_.push_back({a, {type, std::move(text)}});
      return;
    }
  }
}

void AdSdk::DeliverEvents() {
  // The count is fixed up front, so events posted by handlers wait for the next drain. The empty
  // check covers a handler that drains the queue itself.
  size_t n = queue_.size();
  for (size_t i = 0; i < n && !queue_.empty(); ++i) {
    // Taken off the queue before its handler runs, so handlers may post freely and text stays
    // valid.
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    std::shared_ptr<Ad> ad = q.ad.lock();
    if (!ad) continue;  // the game let go of it
    const AdHandlers h = ad->handlers;  // a handler may replace the handlers
    const std::string& text = q.event.text;
    switch (q.event.type) {
      case AdEventType::Loaded: if (h.onLoaded) h.onLoaded(); break;
      case AdEventType::FailedToLoad: if (h.onFailedToLoad) h.onFailedToLoad(text); break;
      case AdEventType::Shown: if (h.onShown) h.onShown(); break;
      case AdEventType::Clicked: if (h.onClicked) h.onClicked(); break;
      case AdEventType::Closed: if (h.onClosed) h.onClosed(text); break;
      case AdEventType::Rewarded: if (h.onRewarded) h.onRewarded(); break;
    }
  }
}

// ---- AdService --------------------------------------------------------------------------

AdService::AdService(Scene& scene) : scene_(scene) {
  scene.AddSystem(Phase::Input, [this](float) {
    AdSdk& s = sdk();
    // Updating first lets results reported in this update reach the game in the same frame.
    s.Update(scene_.time.unscaledTime);
    s.DeliverEvents();
  });
}

AdService::~AdService() = default;

// Destroying the old SDK expires its alive token, so calls on ads it made no longer reach it.
void AdService::Install(std::unique_ptr<AdSdk> sdk) { sdk_ = std::move(sdk); }

AdSdk& AdService::sdk() {
  if (!sdk_) sdk_ = std::make_unique<ScriptedAdSdk>();
  return *sdk_;
}

}  // namespace bf
