/*
 * Acts as an ad network that advertises the game itself, drawn as overlay canvases in the scene. A
 * load waits in a list until its due time, when Update decides by chance whether it is filled and
 * picks a creative for the ad. Showing an ad builds a canvas for its kind and keeps a View record
 * of the parts that change later; Update uses it to run the rewarded countdown and to keep native
 * views off the kept-clear areas. Buttons hold only the ad's id and come back through
 * CloseByPlayer and ClickByPlayer, while states and events go through the AdSdk base.
 */
#include "engine/platform/ad_sdk_house.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/ad_keep_clear.h"
#include "engine/platform/ad_sdk_ui.h"
#include "engine/platform/back.h"
#include "engine/platform/settings.h"

namespace bf {

namespace {

using namespace overlay;
namespace pal = overlay::palette;

// The house ads: the game advertising itself.
struct Creative {
  const char* title;
  const char* tagline;
  const char* body;
  Color liquid;
};
constexpr Creative kCreatives[] = {
    {"Brimful", "Every drop counts.", "Tap the blocks away and land the cup without spilling a drop.",
     pal::kWater},
    {"Collect every cup", "New cups and faces to win.", "Clear stages with three stars to unlock rare cups.",
     pal::kAmber},
    {"Endless mode", "How deep can you go?", "Fall through stage after stage and beat your best depth.",
     pal::kGreen},
};
// Taken from the array, so a new entry joins the random choice in CompleteLoads without another
// edit.
constexpr int kCreativeCount = static_cast<int>(sizeof kCreatives / sizeof kCreatives[0]);

// The fill image of the rising liquid: the cup's liquid spans these fractions of its box
// height, counted from the bottom.
constexpr float kLiquidFrom = 0.085f, kLiquidTo = 0.88f;

// Builds a picture's name from its kind, creative and size, such as "scene:1:840x738". Sizes are
// cut to whole units, so 738.4 and 738.0 give the same name.
std::string Id(const char* what, int creative, Vec2 size) {
  return std::string(what) + ":" + std::to_string(creative) + ":" + std::to_string(static_cast<int>(size.x)) +
         "x" + std::to_string(static_cast<int>(size.y));
}

// The picture of a creative: a glow, drops and the cup full of its liquid.
void DrawScene(Canvas& c, const Creative& k, bool withLiquid) {
  float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
  Vec2 centre{w * 0.5f, h * 0.52f};
  c.FillCircle(centre, std::min(w, h) * 0.46f, Color::White().WithAlpha(0.10f));
  c.FillCircle(centre, std::min(w, h) * 0.34f, Color::White().WithAlpha(0.10f));
  const Vec2 drops[] = {{0.18f, 0.30f}, {0.82f, 0.22f}, {0.86f, 0.64f}, {0.14f, 0.72f}};
  const float sizes[] = {0.030f, 0.022f, 0.026f, 0.018f};
  for (int i = 0; i < 4; ++i) {
    // Radii follow the shorter side: on a 500 pixel canvas the first drop gets 0.030 * 500 * 2 =
    // 30 pixels.
    float r = sizes[i] * std::min(w, h) * 2;
    Vec2 p{drops[i].x * w, drops[i].y * h};
    // A drop is a circle with a triangle on it. The triangle's base lies half a radius from the
    // centre, where the circle is about 0.866 r wide to each side, so corners at 0.86 r meet its
    // outline without a step.
    std::vector<Vec2> tip{{p.x, p.y - r * 1.9f}, {p.x + r * 0.86f, p.y - r * 0.5f}, {p.x - r * 0.86f, p.y - r * 0.5f}};
    c.FillPolygon(tip, k.liquid.WithAlpha(0.85f));
    c.FillCircle(p, r, k.liquid.WithAlpha(0.85f));
  }
  // These proportions must stay equal to those in CupRect, or the rising liquid of the rewarded ad
  // would no longer line up with the cup drawn here.
  float cupH = h * 0.86f, cupW = std::min(w * 0.62f, cupH * 0.82f);
  DrawCup(c, Rect{(w - cupW) * 0.5f, h * 0.10f, cupW, cupH}, k.liquid, 0.82f,
          withLiquid ? kCupAll : kCupBody);
}

// The rect of the cup inside a creative picture of `size` (for the rising liquid on top).
Rect CupRect(Vec2 size) {
  // For a 760 x 900 picture the cup is 774 high and min(471.2, 634.7) = 471.2 wide, so there the
  // width limit decides.
  float cupH = size.y * 0.86f, cupW = std::min(size.x * 0.62f, cupH * 0.82f);
  return {(size.x - cupW) * 0.5f, size.y * 0.10f, cupW, cupH};
}

}  // namespace

void RegisterAdSdkSettings() {
  Settings::Register({"ads.load_delay_ms", SettingType::Int, 2000,
                      "house ads: milliseconds from a load request to its answer", false, 0, 60000});
  Settings::Register({"ads.fill_percent", SettingType::Int, 90,
                      "house ads: percent of loads that bring an ad (the rest fail with \"no fill\")",
                      false, 0, 100});
  Settings::Register({"ads.rewarded_seconds", SettingType::Int, 15,
                      "house ads: length of a rewarded video in seconds", false, 1, 120});
}

HouseAdConfig HouseAdConfig::FromSettings(const Settings& s, uint64_t seed) {
  HouseAdConfig c;
  c.loadDelayMs = static_cast<int>(s.GetInt("ads.load_delay_ms", c.loadDelayMs));
  c.fillPercent = static_cast<int>(s.GetInt("ads.fill_percent", c.fillPercent));
  c.rewardedSeconds = static_cast<int>(s.GetInt("ads.rewarded_seconds", c.rewardedSeconds));
  c.seed = seed;
  return c;
}

HouseAdSdk::HouseAdSdk(Scene& scene, HouseAdConfig config)
    : scene_(scene), config_(config), random_(config.seed ^ 0xad5eedULL) {
  // A config need not come from the settings, so the limits are enforced here too: 150 percent
  // becomes 100 and a delay of -5 becomes 0. At least one rewarded second is needed because
  // UpdateRewarded divides by it.
  config_.fillPercent = std::clamp(config_.fillPercent, 0, 100);
  config_.loadDelayMs = std::max(0, config_.loadDelayMs);
  config_.rewardedSeconds = std::max(1, config_.rewardedSeconds);
}

// The overlays belong to the scene and their buttons call back into this object, so they must not
// outlive it.
HouseAdSdk::~HouseAdSdk() {
  for (View& v : views_)
    if (GameObject* root = v.root.Get()) scene_.Destroy(root);
}

void HouseAdSdk::Update(double now) {
  // The base sets now(), which both the due times and the countdown below read, so it has to run
  // first.
  AdSdk::Update(now);
  CompleteLoads();
  for (size_t i = 0; i < views_.size(); ++i) {
    View& v = views_[i];
    auto ad = v.ad.lock();
    if (ad && ad->kind() == AdKind::Rewarded) UpdateRewarded(v, *ad);
    if (v.panel) PlaceNative(v);
  }
}

void HouseAdSdk::OnLoad(Ad& ad) {
  // The serial is kept to recognise the answer later. A load requested at 12.0 with a delay of
  // 2000 ms is due at 14.0; one that waited for Initialize counts its delay from there. Even with
  // no delay the answer comes from an Update, not from inside Load.
  loads_.push_back({Lock(ad), ad.loadSerial(), now() + config_.loadDelayMs / 1000.0});
}

void HouseAdSdk::CompleteLoads() {
  std::vector<PendingLoad> due;
  for (auto it = loads_.begin(); it != loads_.end();) {
    // The small tolerance keeps rounding in the sum from pushing an answer back by a frame.
    if (it->due <= now() + 1e-9) {
      due.push_back(*it);
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  // Answers are given only after the due entries have left loads_, so nothing done while answering
  // can disturb the erasing loop above.
  for (const PendingLoad& p : due) {
    auto ad = p.ad.lock();
    // If an ad is loaded, destroyed and loaded again, its serial goes from 1 to 2; the entry with
    // serial 1 is dropped here and only the second one answers.
    if (!ad || ad->loadSerial() != p.serial) continue;  // let go of, or loading afresh
    // The remainder runs from 0 to 99, so 0 percent never fills and 100 always does.
    bool filled = static_cast<int>(random_.NextU32() % 100) < config_.fillPercent;
    // The creative is chosen at load time and kept by ad id, so hiding and showing the ad again
    // brings back the same picture.
    if (filled) creativeOf_[ad->id()] = static_cast<int>(random_.NextU32() % kCreativeCount);
    LoadFinished(*ad, filled);
  }
}

// Turns a reference into the owning pointer that a weak_ptr needs. Null when the ad is no longer
// among the live ones.
std::shared_ptr<Ad> HouseAdSdk::Lock(const Ad& ad) const {
  for (auto& a : LiveAds())
    if (a.get() == &ad) return a;
  return nullptr;
}

// The pointer leads into views_ and is good only until a view is added or removed.
HouseAdSdk::View* HouseAdSdk::Find(const Ad& ad) {
  for (View& v : views_)
    if (v.adId == ad.id()) return &v;
  return nullptr;
}

const HouseAdSdk::View* HouseAdSdk::Find(const Ad& ad) const {
  for (const View& v : views_)
    if (v.adId == ad.id()) return &v;
  return nullptr;
}

GameObject* HouseAdSdk::OverlayOf(const Ad& ad) const {
  const View* v = Find(ad);
  return v ? v->root.Get() : nullptr;
}

Button* HouseAdSdk::CloseButtonOf(const Ad& ad) const {
  const View* v = Find(ad);
  return v ? v->close.Get() : nullptr;
}

Button* HouseAdSdk::BodyButtonOf(const Ad& ad) const {
  const View* v = Find(ad);
  return v ? v->body.Get() : nullptr;
}

// Zero both when the ad has no view and when the reward is already paid. For a 15 second video
// shown at 10.0, the answer at 14.5 is 10.5.
double HouseAdSdk::RewardSecondsLeft(const Ad& ad) const {
  const View* v = Find(ad);
  if (!v || v->paid) return 0;
  return std::max(0.0, config_.rewardedSeconds - (now() - v->shownAt));
}

void HouseAdSdk::RemoveView(const Ad& ad) {
  for (auto it = views_.begin(); it != views_.end(); ++it) {
    if (it->adId != ad.id()) continue;
    if (GameObject* root = it->root.Get()) scene_.Destroy(root);
    views_.erase(it);
    // The erase invalidates the iterator, so the loop must end here. One match is enough, because
    // OnShow removes an ad's old view before adding a new one.
    return;
  }
}

void HouseAdSdk::OnShow(Ad& ad) {
  RemoveView(ad);  // a view shown again moves to its new place
  int creative = creativeOf_.count(ad.id()) ? creativeOf_[ad.id()] : 0;
  View v;
  v.ad = Lock(ad);
  // Set before the canvas is built, because the builders read adId from the record for their
  // button callbacks.
  v.adId = ad.id();
  v.shownAt = now();
  const bool full = ad.kind() == AdKind::Interstitial || ad.kind() == AdKind::Rewarded;
  const std::string name = std::string("HouseAd ") + AdKindName(ad.kind());
  GameObject* root = MakeCanvas(scene_, name, full ? kFullScreenOrder : kViewOrder, [&](GameObject& r) {
    switch (ad.kind()) {
      case AdKind::Interstitial: BuildInterstitial(v, r, creative); break;
      case AdKind::Rewarded: BuildRewarded(v, r, creative); break;
      case AdKind::NativeView: BuildNative(v, r, ad, creative); break;
      case AdKind::Banner: BuildBanner(v, r, creative); break;
    }
  });
  // Back closes a full-screen ad as its cross does: a video closed before its end pays nothing.
  if (full) root->AddComponent<BackHandler>()->onBack = [this, id = ad.id()] {
    CloseByPlayer(id);
    return true;
  };
  v.root = root;
  // Placed at once, so a native view does not cover a kept area until the next Update. The root
  // must be stored before this, since PlaceNative may destroy it and build a smaller form.
  if (v.panel) PlaceNative(v);
  views_.push_back(v);
  // Banners appear without a shown event.
  if (ad.kind() != AdKind::Banner) ReportShown(ad);
}

// The creative is kept, unlike in OnDestroy, as the ad is still loaded and may be shown again.
void HouseAdSdk::OnHide(Ad& ad) { RemoveView(ad); }

void HouseAdSdk::OnDestroy(Ad& ad) {
  RemoveView(ad);
  creativeOf_.erase(ad.id());
}

// LiveAds returns owning pointers, so the ad stays alive through these steps. The overlay goes
// first, then the base marks the ad used up and queues the event. Closing a video early also ends
// its countdown, because UpdateRewarded runs only for ads that have a view.
void HouseAdSdk::CloseByPlayer(uint64_t adId) {
  for (auto& ad : LiveAds()) {
    if (ad->id() != adId) continue;
    RemoveView(*ad);
    creativeOf_.erase(adId);
    ReportClosed(*ad, "closed by the player");
    return;
  }
}

// Only queues the event; the ad stays on the screen.
void HouseAdSdk::ClickByPlayer(uint64_t adId) {
  for (auto& ad : LiveAds())
    if (ad->id() == adId) ReportClicked(*ad);
}

void HouseAdSdk::UpdateRewarded(View& v, Ad& ad) {
  // This flag makes the reward a one-time event, although the view stays up until it is closed.
  if (v.paid) return;
  double left = std::max(0.0, config_.rewardedSeconds - (now() - v.shownAt));
  if (UIImage* ring = v.ring.Get()) ring->fillAmount = static_cast<float>(left / config_.rewardedSeconds);
  if (UIImage* liquid = v.liquid.Get()) {
    float p = static_cast<float>(1.0 - left / config_.rewardedSeconds);
    // Maps progress onto the part of the picture the liquid covers. After 6 of 15 seconds the ring
    // is at 0.6 and the liquid at 0.085 + 0.4 * 0.795 = 0.403.
    liquid->fillAmount = kLiquidFrom + p * (kLiquidTo - kLiquidFrom);
  }
  // Rounded up, so 8.2 seconds reads 9 and 0 appears only at the end. The tiny subtraction stops a
  // rounding error just above 9 from showing 10.
  int whole = static_cast<int>(std::ceil(left - 1e-9));
  if (UIText* t = v.countdown.Get()) t->text = std::to_string(whole);
  if (UIText* s = v.status.Get()) s->text = "Reward in " + std::to_string(whole) + " s";
  // Checked after the drawing updates, so the last pass still empties the ring and fills the cup
  // before the texts change.
  if (left > 0) return;
  v.paid = true;
  if (UIText* s = v.status.Get()) s->text = "Reward earned!";
  if (UIText* t = v.countdown.Get()) t->text = "\xE2\x9C\x93";  // a tick
  if (UIImage* ring = v.ring.Get()) ring->color = pal::kGreen;
  if (UIImage* close = v.closeImage.Get()) close->color = pal::kAmber;
  ReportRewarded(ad);
}

// ---- overlays ---------------------------------------------------------------------------

void HouseAdSdk::BuildInterstitial(View& v, GameObject& root, int creative) {
  const Creative& k = kCreatives[creative];
  const Vec2 screen = CanvasUnits(scene_);
  const uint64_t id = v.adId;
  Tint(*Fill(root, "Backdrop"), pal::kNight.WithAlpha(0.94f));

  // The card shrinks on small canvases: 1080 x 1920 units give the full 920 x 1420, while a 900
  // wide canvas gives a width of 820.
  const Vec2 cardSize{std::min(920.0f, screen.x - 80), std::min(1420.0f, screen.y - 320)};
  GameObject* card = Place(root, "Card", {0.5f, 0.5f}, {0, -20}, cardSize);
  Rounded(*card, 56, pal::kSky, pal::kDeep);
  const Vec2 artSize{cardSize.x - 80, cardSize.y * 0.52f};
  GameObject* art = Place(*card, "Art", {0.5f, 1}, {0, -70}, artSize);
  // The art is not a raycast target, so it does not catch taps.
  Picture(*art, Id("scene", creative, artSize), artSize, [&](Canvas& c, float) { DrawScene(c, k, true); })
      ->raycastTarget = false;
  AdBadge(*card, {0, 1}, {32, -32}, gdprConsent());

  // Sized so the longest house title keeps a margin inside the card.
  Label(*Place(*card, "Title", {0.5f, 0}, {0, cardSize.y * 0.30f}, {cardSize.x - 60, 110}), k.title, 80,
        Color::White(), true);
  Label(*Place(*card, "Tagline", {0.5f, 0}, {0, cardSize.y * 0.30f - 100}, {cardSize.x - 60, 70}), k.tagline,
        52, pal::kFoam);
  v.body = PillButton(*card, "Install", {0.5f, 0}, {0, 70}, {620, 150}, "Play now", pal::kAmber, pal::kInk,
                      [this, id] { ClickByPlayer(id); });
  v.close = CloseButton(root, "Close", {1, 1}, {-40, -40}, 112, Color::White().WithAlpha(0.92f), pal::kInk,
                        [this, id] { CloseByPlayer(id); });
}

void HouseAdSdk::BuildRewarded(View& v, GameObject& root, int creative) {
  const Creative& k = kCreatives[creative];
  const Vec2 screen = CanvasUnits(scene_);
  const uint64_t id = v.adId;
  GameObject* frame = Fill(root, "Video");
  Picture(*frame, Id("video", creative, screen), screen, [&](Canvas& c, float) {
    float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    std::vector<Vec2> all{{0, 0}, {w, 0}, {w, h}, {0, h}};
    c.FillPolygon(all, Paint::LinearGradient({0, 0}, pal::kDeep, {0, h}, pal::kNight));
    c.FillCircle({w * 0.5f, h * 0.47f}, w * 0.52f, Color::White().WithAlpha(0.06f));
    c.FillCircle({w * 0.5f, h * 0.47f}, w * 0.38f, Color::White().WithAlpha(0.06f));
  });

  // The countdown: a ring that empties, the seconds in it, and a line beside it.
  GameObject* dial = Place(root, "Countdown", {0, 1}, {40, -40}, {150, 150});
  Picture(*dial, "dial", {150, 150}, [](Canvas& c, float) {
    float d = static_cast<float>(c.width());
    c.FillCircle({d / 2, d / 2}, d / 2, Color::Black().WithAlpha(0.45f));
  })->raycastTarget = false;
  GameObject* ringObj = Fill(*dial, "Ring");
  UIImage* ring = Picture(*ringObj, "ring", {150, 150}, [](Canvas& c, float) {
    float d = static_cast<float>(c.width());
    c.StrokeCircle({d / 2, d / 2}, d * 0.42f, d * 0.09f, Color::White());
  });
  ring->color = pal::kAmber;
  ring->raycastTarget = false;
  // As a filled image the ring empties through fillAmount alone, and UpdateRewarded never has to
  // redraw it.
  ring->type = ImageType::Filled;
  ring->fillMethod = FillMethod::Radial360;
  ring->fillOrigin = 2;
  v.ring = ring;
  v.countdown = Label(*Fill(*dial, "Seconds"), std::to_string(config_.rewardedSeconds), 60, Color::White(), true);
  v.status = Label(*Box(root, "Status", {0, 1}, {0, 1}, {0, 0.5f}, {216, -115}, {520, 80}),
                   "Reward in " + std::to_string(config_.rewardedSeconds) + " s", 46, Color::White(), true,
                   TextAnchor::MiddleLeft);
  AdBadge(root, {0, 1}, {40, -214}, gdprConsent());

  // The video: the cup fills up while it plays.
  Label(*Place(root, "Headline", {0.5f, 0.5f}, {0, screen.y * 0.30f}, {screen.x - 80, 110}),
        "Fill it to the brim!", 84, Color::White(), true);
  const Vec2 artSize{std::min(760.0f, screen.x - 120), std::min(900.0f, screen.y * 0.45f)};
  GameObject* art = Place(root, "Art", {0.5f, 0.5f}, {0, screen.y * 0.02f}, artSize);
  // Drawn without liquid, since the liquid is a separate image on top that can rise by itself.
  Picture(*art, Id("scene-empty", creative, artSize), artSize, [&](Canvas& c, float) { DrawScene(c, k, false); })
      ->raycastTarget = false;
  GameObject* liquidObj = Fill(*art, "Liquid");
  UIImage* liquid = Picture(*liquidObj, Id("liquid", creative, artSize), artSize, [&](Canvas& c, float ppu) {
    // The canvas is in pixels and artSize in canvas units, so the size is multiplied by ppu before
    // the cup is located. At ppu 0.5 a 760 x 900 picture uses a box worked out from 380 x 450.
    Rect box = CupRect(artSize * ppu);
    DrawCupLiquid(c, box, k.liquid);
  });
  liquid->raycastTarget = false;
  liquid->type = ImageType::Filled;
  liquid->fillMethod = FillMethod::Vertical;
  liquid->fillOrigin = 0;
  // Starts at the cup's floor, not at 0, as the strip of the picture below it holds no liquid.
  liquid->fillAmount = kLiquidFrom;
  v.liquid = liquid;
  // The glass again over the liquid, so the rim and walls stay in front.
  Picture(*Fill(*art, "Glass"), Id("glass", creative, artSize), artSize, [&](Canvas& c, float ppu) {
    Rect box = CupRect(artSize * ppu);
    DrawCup(c, box, k.liquid, 0, kCupGlass);
  })->raycastTarget = false;

  Label(*Place(root, "Title", {0.5f, 0}, {0, 330}, {screen.x - 80, 96}), k.title, 76, Color::White(), true);
  Label(*Place(root, "Tagline", {0.5f, 0}, {0, 262}, {screen.x - 80, 64}), k.tagline, 46, pal::kFoam);
  v.body = PillButton(root, "Install", {0.5f, 0}, {0, 80}, {620, 140}, "Play now", pal::kAmber, pal::kInk,
                      [this, id] { ClickByPlayer(id); });
  v.close = CloseButton(root, "Close", {1, 1}, {-40, -59}, 112, Color::White().WithAlpha(0.25f), Color::White(),
                        [this, id] { CloseByPlayer(id); });
  // Kept so that UpdateRewarded can turn the cross amber once the reward is earned. The cross
  // works from the start; only its colour changes.
  v.closeImage = v.close->gameObject().GetComponent<UIImage>();
  v.closeImage->color = Color::White();
}

// Builds a native view in one of two forms: a tall card with a picture, or a low strip with an
// icon. With compact set, an ad with the large layout gets the strip as well.
void HouseAdSdk::BuildNative(View& v, GameObject& root, const Ad& ad, int creative, bool compact) {
  const Creative& k = kCreatives[creative];
  const Vec2 screen = CanvasUnits(scene_);
  const uint64_t id = v.adId;
  const bool big = ad.layout() == NativeLayout::Large && !compact;
  // Remembers the layout the ad asked for, while the local big is the form drawn now. PlaceNative
  // needs both v.big and v.compact to tell a card that can still change form from one that already
  // has.
  v.big = ad.layout() == NativeLayout::Large;
  v.compact = compact;
  const bool top = ad.position() == AdPosition::Top;
  // The card is always centred. The strip, also one standing in for a card, goes where the ad was
  // asked to appear.
  const bool centre = big || ad.position() == AdPosition::Centre;

  // On a 1080 wide canvas the card is 900 x 1000 and the strip 1048 x 250. The strip's 32 units
  // are twice kViewMargin, so its width alone never forces PlaceView to shrink it.
  Vec2 size = big ? Vec2{std::min(900.0f, screen.x - 80), 1000} : Vec2{screen.x - 32, 250};
  Vec2 anchor = centre ? Vec2{0.5f, 0.5f} : (top ? Vec2{0.5f, 1} : Vec2{0.5f, 0});
  Vec2 pos = centre ? Vec2{0, 0} : (top ? Vec2{0, -16} : Vec2{0, 16});
  GameObject* panel = Place(root, "Panel", anchor, pos, size);
  v.panel = panel;
  // The unscaled size is kept so that each placement starts from it, and a shrunk view can grow
  // again when room returns.
  v.fullSize = size;
  v.side = centre ? static_cast<int>(ViewSide::Centre) : top ? static_cast<int>(ViewSide::Top)
                                                             : static_cast<int>(ViewSide::Bottom);
  Rounded(*panel, big ? 48 : 32, pal::kPaper, Color::Bytes(226, 234, 250), pal::kMuted.WithAlpha(0.35f), 3);

  // The media (picture or icon) sits on the panel; the body holds the words and the button.
  GameObject* body = nullptr;
  if (big) {
    const Vec2 media{size.x - 48, 500};
    GameObject* m = Place(*panel, "Media", {0.5f, 1}, {0, -24}, media);
    Rounded(*m, 36, pal::kSky, pal::kDeep)->raycastTarget = false;
    Picture(*Fill(*m, "Art"), Id("scene", creative, media), media, [&](Canvas& c, float) { DrawScene(c, k, true); })
        ->raycastTarget = false;
    // The media takes 24 + 500 units from the top and a 24 unit gap follows, which leaves 1000 -
    // 548 = 452 for the body.
    body = Box(*panel, "Body", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, size.y - 548});
    Label(*Place(*body, "Title", {0.5f, 1}, {0, -20}, {size.x - 80, 90}), k.title, 72, pal::kInk, true);
    UIText* text = Label(*Place(*body, "Text", {0.5f, 1}, {0, -112}, {size.x - 100, 130}), k.body, 42, pal::kMuted);
    text->wrap = true;
    v.body = PillButton(*body, "Install", {0.5f, 0}, {0, 44}, {560, 130}, "Play now", pal::kGreen, Color::White(),
                        [this, id] { ClickByPlayer(id); });
  } else {
    GameObject* icon = Place(*panel, "Icon", {0, 0.5f}, {26, 0}, {196, 196});
    Rounded(*icon, 40, pal::kSky, pal::kDeep)->raycastTarget = false;
    Picture(*Fill(*icon, "Cup"), Id("icon", creative, {196, 196}), {196, 196}, [&](Canvas& c, float) {
      float d = static_cast<float>(c.width());
      DrawCup(c, Rect{d * 0.18f, d * 0.12f, d * 0.64f, d * 0.78f}, k.liquid, 0.8f);
    })->raycastTarget = false;
    // The body starts 240 units from the left, clear of the icon that ends at 26 + 196 = 222.
    body = Box(*panel, "Body", {0, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {-240, 0});
    // The 290 units cover the button (220 wide, 40 from the edge) and a gap of 30. A 1048 wide
    // strip leaves 518 for the words.
    const float textW = size.x - 240 - 290;
    AdBadge(*body, {0, 1}, {8, -20}, gdprConsent())->transform.localScale = {0.8f, 0.8f};
    Label(*Box(*body, "Title", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 4}, {textW, 70}), k.title, 48, pal::kInk,
          true, TextAnchor::MiddleLeft);
    Label(*Box(*body, "Text", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, -56}, {textW, 50}), k.tagline, 36,
          pal::kMuted, false, TextAnchor::MiddleLeft);
    v.body = PillButton(*body, "Install", {1, 0.5f}, {-40, -6}, {220, 100}, "Play", pal::kGreen, Color::White(),
                        [this, id] { ClickByPlayer(id); });
  }
  // A click area behind the contents: the body, or the whole panel.
  GameObject* clickable = ad.clickArea() == NativeClickArea::BodyOnly ? body : panel;
  // A transparent image is added where there is none, so that the whole area has something for
  // taps to hit.
  if (!clickable->GetComponent<UIImage>()) Tint(*clickable, Color::Clear());
  clickable->AddComponent<Button>()->AddListener([this, id] { ClickByPlayer(id); });

  if (big) AdBadge(*panel, {0, 1}, {40, -40}, gdprConsent());
  v.close = CloseButton(*panel, "Close", {1, 1}, {big ? -40.0f : -14.0f, big ? -40.0f : -14.0f}, big ? 84 : 60,
                        big ? Color::White().WithAlpha(0.9f) : pal::kMuted.WithAlpha(0.18f), pal::kInk,
                        [this, id] { CloseByPlayer(id); });
}

// A native view leaves the kept-clear areas (a result card's buttons) free: moved to the
// free space and shrunk to fit (a big card that would shrink below kCompactBelow is drawn in
// the small form instead), hidden only when no room is left at all.
namespace {
// Kept above kMinViewScale, so a large card changes form before it would be small enough to hide.
constexpr float kCompactBelow = 0.6f;
}  // namespace

void HouseAdSdk::PlaceNative(View& v) {
  GameObject* panel = v.panel.Get();
  if (!panel) return;
  auto& keep = scene_.GetService<AdKeepClearService>();
  const Vec2 screen = CanvasUnits(scene_);
  // Runs every frame for native views, so it stops here unless the areas or the canvas size have
  // changed since the last placement.
  if (keep.serial() == v.placedSerial && screen == v.placedScreen) return;
  v.placedSerial = keep.serial();
  v.placedScreen = screen;
  const float ppu = PixelsPerUnit(scene_);
  std::vector<Rect> areas;
  // The service keeps areas in screen pixels while PlaceView works in canvas units: at ppu 0.5,
  // 540 pixels are 1080 units.
  for (Rect r : keep.areas()) areas.push_back({r.x / ppu, r.y / ppu, r.w / ppu, r.h / ppu});
  const ViewPlacement at = PlaceView(screen, v.fullSize, static_cast<ViewSide>(v.side), areas);
  // In a free band 300 units high the card would get (300 - 32) / 1000 = 0.268 and is rebuilt,
  // whereas the 250 high strip fits there at full size. Nothing here turns a strip back into a
  // card; that takes a new OnShow.
  if (v.big && !v.compact && at.scale < kCompactBelow) {
    // Too little room for the big card to read: the same ad in the small view's form.
    auto ad = v.ad.lock();
    if (!ad) return;
    if (GameObject* old = v.root.Get()) scene_.Destroy(old);
    const int creative = creativeOf_.count(v.adId) ? creativeOf_[v.adId] : 0;
    v.panel = {};
    // The record is reused, so the builder overwrites its panel and buttons with the new ones. No
    // second shown event is sent, since only OnShow reports it.
    v.root = MakeCanvas(scene_, std::string("HouseAd ") + AdKindName(ad->kind()), kViewOrder,
                        [&](GameObject& r) { BuildNative(v, r, *ad, creative, true); });
    // Resets the remembered serial so that the call below gets past the early return and places
    // the new panel. It goes only one level deep, because v.compact is now set.
    v.placedSerial = ~0ULL;
    PlaceNative(v);
    // The local panel pointer belongs to the destroyed canvas and must not be used below.
    return;
  }
  auto* rt = panel->GetComponent<RectTransform>();
  // PlaceView gives the view's centre measured from the bottom left, so the anchors and pivot
  // chosen at build time are replaced to match.
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0.5f, 0.5f};
  rt->SetAnchoredPosition(at.centre);
  panel->transform.localScale = {at.scale, at.scale};
  // Switched off, not removed: the record stays in views_, so the view returns once the areas
  // leave enough room.
  panel->SetActive(at.visible);
}

// The whole strip is one button and there is no cross. v.panel stays unset, so the banner keeps
// its place at the bottom and takes no part in the kept-clear placement.
void HouseAdSdk::BuildBanner(View& v, GameObject& root, int creative) {
  const Creative& k = kCreatives[creative];
  const Vec2 screen = CanvasUnits(scene_);
  const uint64_t id = v.adId;
  GameObject* strip = Place(root, "Banner", {0.5f, 0}, {0, 0}, {screen.x, 150});
  Rounded(*strip, 0, pal::kDeep, pal::kNight);
  auto* button = strip->AddComponent<Button>();
  button->AddListener([this, id] { ClickByPlayer(id); });
  v.body = button;
  AdBadge(*strip, {0, 0.5f}, {24, 0}, gdprConsent());
  Label(*Box(*strip, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {60, 0}, {-160, 0}),
        std::string(k.title) + " \xE2\x80\x94 " + k.tagline, 46, Color::White(), true);
}

}  // namespace bf
