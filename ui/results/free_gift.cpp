/*
 * Builds and drives a popup that presents one gift, a cup or a face, over its host screen.
 * BuildFreeGiftPopup creates the objects and fills the component's references. SetFreeGift must
 * come before PopupStep, because it stores the key and the kind that PopupStep uses to find the
 * picture in the catalogue. Opening and closing are tweens on the backdrop and the frame, while
 * the popup object's active flag says whether it is open. Nothing here grants the item; it is only
 * shown.
 */
#include "ui/results/free_gift.h"


#include "data/catalogue_records.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "ui/kit/art.h"
#include "ui/kit/popup.h"
#include "ui/kit/widgets.h"
#include "ui/kit/prize_art.h"
#include "ui/results/reward_panel.h"

namespace bf {

using namespace widgets;

// ---- behaviour ----------------------------------------------------------------------------

void UI_freeGift::OnCreate() {
  // Closed until the opening routine asks for it.
  if (popupFrame) popupFrame->transform.localScale = {0, 0};
  // PopupStep fades from whatever colour the backdrop has, so it has to start fully transparent.
  if (freegiftBg) freegiftBg->color = ResourceControl::colorBlackZero;
  if (freegiftPopup) freegiftPopup->SetActive(false);
}

// A reference added to the class belongs here too, or a copy of the popup would keep pointing at
// the objects it was copied from.
void UI_freeGift::RemapRefs(const RefRemap& m) {
  freegiftPopup.Remap(m);
  freegiftBg.Remap(m);
  popupFrame.Remap(m);
  freegiftImage.Remap(m);
  for (auto& p : particle) p.Remap(m);
  giftLine.Remap(m);
}

// The kind comes from a piece of the key: "CUP_LEGEND_002" has no "FACE" but has "CUP", so it
// becomes 1. "FACE" is tested first and wins if a key holds both. A key with neither leaves
// isFreeGift as it was, 0 on a new popup.
void UI_freeGift::SetFreeGift(const std::string& _key) {
  freegiftCode = _key;
  if (_key.find("FACE") != std::string::npos)
    isFreeGift = 2;
  else if (_key.find("CUP") != std::string::npos)
    isFreeGift = 1;
}

// Still true during the 0.3 s closing animation, since the popup is deactivated only when that
// ends.
bool UI_freeGift::IsOpen() const { return freegiftPopup && freegiftPopup->activeSelf(); }

// The whole lookup comes before the first change to the screen, so an early return leaves the
// popup fully closed.
void UI_freeGift::PopupStep() {
  if (isFreeGift == 0) return;
  ResourceControl* res = ResourceControl::_instance;
  if (!res) return;
  // What to show; a key the catalogue does not know has nothing to show, so no popup.
  Sprite picture;
  std::string line;
  if (isFreeGift == 2) {
    Faces* face = res->GetFace(freegiftCode);
    // The empty check protects front(), which is undefined on an empty list.
    if (!face || face->ingameBasic.empty()) return;
    picture = face->ingameBasic.front();
    line = "A new face for your cup!";
  } else {
    Cups* cup = res->GetCup(freegiftCode);
    if (!cup) return;
    picture = cup->cupImage;
    line = cup->grade >= 3 ? "An epic cup, all yours!" : "A new cup, all yours!";
  }
  if (freegiftPopup) freegiftPopup->SetActive(true);
  if (UIImage* bg = freegiftBg.Get()) {
    // The callback runs 0.2 s later and may outlive this component, so it takes its own copy of
    // the list and tests every reference before playing it.
    std::vector<Ref<ParticleBurst>> bursts = particle;
    TweenColor(bg, ResourceControl::colorBlackHalf, 0.2f).OnComplete([bursts] {
      for (const Ref<ParticleBurst>& b : bursts)
        if (b) b->Play();
    });
  }
  // The growth takes 0.3 s and the backdrop 0.2 s, so the confetti starts while the frame is
  // finishing its last tenth.
  if (popupFrame) TweenScale(popupFrame.Get(), 1.0f, 0.3f).SetEase(Ease::OutExpo);
  if (freegiftImage) freegiftImage->sprite = picture;
  if (giftLine) giftLine->text = line;
}

void UI_freeGift::CloseFreeGift() {
  if (freegiftBg) TweenColor(freegiftBg.Get(), ResourceControl::colorBlackZero, 0.3f);
  if (popupFrame) {
    Ref<GameObject> popup = freegiftPopup;
    // Hiding waits for the shrink to end, or the animation would not be seen. It cannot be left
    // out: the transparent backdrop would go on blocking the screen beneath.
    TweenScale(popupFrame.Get(), 0.0f, 0.3f).SetEase(Ease::InExpo).OnComplete([popup] {
      if (popup) popup->SetActive(false);
    });
  } else if (freegiftPopup) {
    // With no frame to shrink there is no tween to wait for, so the popup is hidden at once.
    freegiftPopup->SetActive(false);
  }
}

// ---- layout -------------------------------------------------------------------------------

namespace {

constexpr Color kGoldTop = Color::Bytes(255, 204, 84);
constexpr Color kGoldBottom = Color::Bytes(244, 142, 38);

ParticleBurst* Confetti(GameObject* parent, const std::string& name, Vec2 p, float direction, float spread,
                        Vec2 speed) {
  auto* b = Box(parent, name, kCenter, p, {10, 10})->AddComponent<ParticleBurst>();
  b->count = 46;
  b->speed = speed;
  b->lifetime = {1.3f, 2.3f};
  b->size = {14, 28};
  b->directionDegrees = direction;
  b->spreadDegrees = spread;
  b->gravity = {0, -1400};
  b->drag = 1.3f;
  b->colors = {kGoldTop, hudcolor::kPinkTop, hudcolor::kBlueTop, hudcolor::kGreenTop, hudcolor::kPurpleTop,
               Color::White()};
  return b;
}

}  // namespace

// The component sits on a holder that stays active, and only the child popup is switched on and
// off. The closed popup can therefore still be told to open.
UI_freeGift* BuildFreeGiftPopup(GameObject& screen) {
  GameObject* holder = Stretch(&screen, "FreeGift");
  auto* gift = holder->AddComponent<UI_freeGift>();

  GameObject* popup = Stretch(holder, "freegiftPopup");
  gift->freegiftPopup = popup;
  auto* bg = popup->AddComponent<UIImage>();  // dims and blocks the screen beneath
  bg->color = ResourceControl::colorBlackZero;
  gift->freegiftBg = bg;

  // Rays and card hang on this frame and scale with it. The backdrop and the confetti are children
  // of the popup instead, so they keep their full size while the frame is at scale 0.
  GameObject* frame = Box(popup, "popupFrame", kCenter, {0, 40}, {800, 960});
  gift->popupFrame = frame;
  GameObject* raysBox = Box(frame, "Rays", kCenter, {0, 150}, {1300, 1300});
  auto* rays = raysBox->AddComponent<RayRing>();
  rays->rays = 18;
  rays->color = Color::Bytes(255, 240, 180, 150);
  // The rays reach far beyond the card, so they must not catch taps.
  rays->raycastTarget = false;
  raysBox->AddComponent<RewardSpin>();

  RoundedImage* card = Panel(frame, "Card", kCenter, {0, -30}, {760, 860}, Color::White(), Color::Bytes(224, 236, 255), 64);
  card->outline = Color{1, 1, 1, 1};
  card->outlineWidth = 6;
  card->shadow = Color::Bytes(0, 0, 0, 90);
  card->shadowOffset = {0, -16};
  GameObject* c = &card->gameObject();
  // The two gift boxes sit clear of the title, inside the ribbon's round ends.
  RoundedImage* ribbon = Panel(c, "Ribbon", kTop, {0, 0}, {620, 124}, kGoldTop, kGoldBottom, 62);
  ribbon->lip = 12;
  ribbon->shadow = Color::Bytes(120, 60, 0, 60);
  ribbon->shadowOffset = {0, -8};
  Text(&ribbon->gameObject(), "Title", kCenter, {0, 6}, {440, 124}, "FREE GIFT!", 68);
  // The icon covers 224 to 288 units from the middle: clear of the title box, which ends at 220,
  // and inside the ribbon's edge at 310.
  ImageBox(&ribbon->gameObject(), "GiftL", kCenter, {-256, 6}, {64, 64}, hudart::Icon("gift", 64));
  ImageBox(&ribbon->gameObject(), "GiftR", kCenter, {256, 6}, {64, 64}, hudart::Icon("gift", 64));

  UIImage* glow = ImageBox(c, "Glow", kCenter, {0, 120}, {560, 560}, rewardart::Glow(560, Color::Bytes(255, 222, 110, 235)));
  glow->raycastTarget = false;
  // Left without a picture until PopupStep knows the gift.
  UIImage* image = ImageBox(c, "freegiftImage", kCenter, {0, 120}, {400, 400}, Sprite{});
  image->raycastTarget = false;
  gift->freegiftImage = image;
  gift->giftLine = Text(c, "Line", kCenter, {0, -160}, {700, 80}, "", 44, hudcolor::kInk);
  Text(c, "Note", kCenter, {0, -225}, {700, 60}, "Yours to play from the next stage", 36,
       Color::Bytes(96, 110, 138), false);
  Ref<UI_freeGift> self(gift);
  PushButton(c, "Close", kCenter, {0, -335}, {440, 130}, hudcolor::kGreenTop, hudcolor::kGreenBottom, "", "GREAT!", 62,
             [self] {
               if (self) self->CloseFreeGift();
             });

  // Back closes the gift first; the popup is inactive (and so not asked) while closed.
  BackTakes(*popup, OnScreen(gift, &UI_freeGift::CloseFreeGift));

  // Two cannons at the card's sides and a pop behind the gift.
  gift->particle.push_back(Confetti(popup, "ConfettiLeft", {-400, -120}, 72, 36, {900, 1700}));
  // The mirror of the left cannon: 72 and 108 degrees both lean 18 degrees from straight up,
  // towards the middle.
  gift->particle.push_back(Confetti(popup, "ConfettiRight", {400, -120}, 108, 36, {900, 1700}));
  gift->particle.push_back(Confetti(popup, "ConfettiMiddle", {0, 200}, 90, 360, {300, 900}));
  return gift;
}

}  // namespace bf
