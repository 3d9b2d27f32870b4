// The reward panel's layout: a card with a ribbon, the slot window with its reel, the item
// with its silhouette and glow, the two buttons and the owned stamp.
#include <algorithm>
#include <memory>

#include "data/resource_control.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "ui/kit/art.h"
#include "ui/kit/widgets.h"
#include "ui/kit/prize_art.h"
#include "ui/results/reward_panel.h"

namespace bf {

using namespace widgets;
using namespace reward;

namespace {

constexpr Vec2 kWindowSize{250, 300};
constexpr Vec2 kSlotSize{200, 200};
// The item sits in a holder drawn at twice its units, so its step aside (kItemAsideX in the
// holder) clears room for the buttons beside it.
constexpr float kHolderScale = 2;
constexpr Vec2 kItemSize{100, 100};
constexpr Vec2 kButtonSize{320, 100};
constexpr float kButtonsX = (kItemAsideX + kItemSize.x * 0.5f) * kHolderScale + 24 + kButtonSize.x * 0.5f;
constexpr float kButtonRadius = 30;
constexpr float kItemY = -10;

constexpr Color kGoldTop = Color::Bytes(255, 204, 84);
constexpr Color kGoldBottom = Color::Bytes(244, 142, 38);
constexpr Color kStampGreen = Color::Bytes(34, 168, 86);

// A raised button face with a soft dark base under it, so it keeps its shape when its image
// is swapped for a flat sprite.
RoundedImage* CandyButton(GameObject* parent, const std::string& name, Vec2 p, Color top, Color bottom,
                          std::function<void()> onClick) {
  GameObject* block = Box(parent, name, kCenter, p, kButtonSize);
  RoundedImage* base = Panel(block, "Base", kCenter, {0, -7}, kButtonSize, Color::White(), Color::White(), kButtonRadius);
  base->color = Color::Bytes(12, 22, 50, 70);
  base->raycastTarget = false;
  RoundedImage* face = Panel(block, "Face", kCenter, {0, 0}, kButtonSize, top, bottom, kButtonRadius);
  face->lip = 9;
  face->gameObject().AddComponent<Button>()->AddListener(std::move(onClick));
  face->gameObject().AddComponent<PressScale>();
  return face;
}

// An icon on the left of a button face and a number beside it.
UIText* IconAndNumber(RoundedImage* face, const std::string& icon) {
  GameObject* o = &face->gameObject();
  ImageBox(o, "Icon", kCenter, {-kButtonSize.x * 0.5f + 56, 5}, {64, 64}, hudart::Icon(icon, 64));
  UIText* t = Text(o, "Number", kCenter, {34, 5}, {kButtonSize.x - 100, kButtonSize.y}, "", 50);
  t->raycastTarget = false;
  return t;
}

}  // namespace

UI_rewardPanel* BuildRewardPanel(GameObject& block) {
  GameObject* root = Box(&block, "RewardPanel", kCenter, {0, 0}, kRewardPanelSize);
  auto* panel = root->AddComponent<UI_rewardPanel>();

  // Card and ribbon.
  RoundedImage* card = Panel(root, "Card", kCenter, {0, -10}, {820, 380}, Color::Bytes(246, 250, 255),
                             Color::Bytes(220, 233, 252), 44);
  card->outline = Color{1, 1, 1, 0.95f};
  card->outlineWidth = 5;
  card->shadow = Color::Bytes(10, 20, 50, 60);
  card->shadowOffset = {0, -10};
  card->raycastTarget = false;
  RoundedImage* ribbon = Panel(root, "Ribbon", kCenter, {0, 180}, {520, 74}, kGoldTop, kGoldBottom, 37);
  ribbon->lip = 8;
  ribbon->raycastTarget = false;
  Text(&ribbon->gameObject(), "Label", kCenter, {0, 4}, {420, 74}, "3-STAR REWARD", 40);
  ImageBox(&ribbon->gameObject(), "StarL", kCenter, {-222, 4}, {46, 46}, hudart::Icon("star_gold", 46));
  ImageBox(&ribbon->gameObject(), "StarR", kCenter, {222, 4}, {46, 46}, hudart::Icon("star_gold", 46));

  // The item: a glow behind it (and a medallion for a face), the picture, and its silhouette
  // over it (a child, so it moves with the item).
  GameObject* holder = Box(root, "ItemHolder", kCenter, {0, kItemY}, kItemSize);
  holder->transform.localScale = {kHolderScale, kHolderScale};
  GameObject* back = Box(holder, "ItemBack", kCenter, {0, 0}, kItemSize);
  panel->itemGlow = back->GetComponent<RectTransform>();
  ImageBox(back, "Glow", kCenter, {0, 0}, {175, 175}, rewardart::Glow(350, Color::Bytes(255, 226, 120, 230)))
      ->raycastTarget = false;
  UIImage* medal = ImageBox(back, "FaceMedal", kCenter, {0, 0}, {90, 90}, rewardart::Medal(180));
  medal->raycastTarget = false;
  medal->gameObject().SetActive(false);
  panel->faceMedal = &medal->gameObject();
  UIImage* item = ImageBox(holder, "cupImage", kCenter, {0, 0}, kItemSize, Sprite{});
  item->raycastTarget = false;
  panel->cupImage = item;
  auto* shadeObj = item->gameObject().AddChild("cupImageShade");
  shadeObj->AddComponent<RectTransform>()->StretchToParent();
  auto* shade = shadeObj->AddComponent<UIImage>();
  shade->preserveAspect = true;
  shade->raycastTarget = false;
  panel->cupImageShade = shade;

  // The slot window over the item: a cream pane (faded when the reel stops), the reel strip,
  // and the glass.
  GameObject* window = Box(root, "slotGroup", kCenter, {0, kItemY}, kWindowSize);
  window->AddComponent<RectMask>();
  panel->slotGroup = window;
  RoundedImage* pane = Panel(window, "Pane", kCenter, {0, 0}, kWindowSize, Color::Bytes(255, 252, 240),
                             Color::Bytes(244, 232, 204), 36);
  pane->raycastTarget = false;
  GameObject* strip = window->AddChild("slotParent");
  auto* stripRt = strip->AddComponent<RectTransform>();
  stripRt->anchorMin = stripRt->anchorMax = {0.5f, 0.5f};
  stripRt->pivot = {0.5f, 1};
  stripRt->sizeDelta = {kWindowSize.x, kSlotTopPad * 2 + (kReelCopies + 1) * kSlotPitch};
  stripRt->SetAnchoredPosition({0, kReelStartY});
  panel->slotParent = stripRt;
  GameObject* slot = strip->AddChild("Slot");
  auto* slotRt = slot->AddComponent<RectTransform>();
  slotRt->anchorMin = slotRt->anchorMax = {0.5f, 1};
  slotRt->pivot = {0.5f, 0.5f};
  slotRt->sizeDelta = kSlotSize;
  slotRt->SetAnchoredPosition({0, -kSlotTopPad});
  auto* slotImg = slot->AddComponent<UIImage>();
  slotImg->preserveAspect = true;
  slotImg->raycastTarget = false;
  UIImage* glass = ImageBox(window, "Glass", kCenter, {0, 0}, kWindowSize,
                            rewardart::ReelGlass(static_cast<int>(kWindowSize.x), static_cast<int>(kWindowSize.y), 36,
                                                 kGoldTop, 9));
  glass->preserveAspect = false;
  glass->raycastTarget = false;
  panel->reelDressing.emplace_back(glass);
  // Two pointers at the window's sides mark the winning line.
  for (int side : {-1, 1}) {
    UIImage* arrow = ImageBox(root, side < 0 ? "PointerL" : "PointerR", kCenter,
                              {side * (kWindowSize.x * 0.5f + 26), kItemY}, {40, 48}, rewardart::Pointer(80, side > 0));
    arrow->raycastTarget = false;
    panel->reelDressing.emplace_back(arrow);
  }

  // The buttons, beside where the item moves.
  Ref<UI_rewardPanel> self(panel);
  RoundedImage* video = CandyButton(root, "cupGetVideobtn", {kButtonsX, kItemY + 60}, hudcolor::kPurpleTop,
                                    hudcolor::kPurpleBottom, [self] {
                                      if (self) self->WatchVideoForCup();
                                    });
  panel->cupGetVideobtn = video->gameObject().parent();
  panel->cupVideoCount = IconAndNumber(video, "video");
  RoundedImage* buy = CandyButton(root, "cupGetGoldBtn", {kButtonsX, kItemY - 64}, hudcolor::kGreenTop, hudcolor::kGreenBottom,
                                  [self] {
                                    if (self) self->GetCupWithGold();
                                  });
  panel->cupGetGoldBtn = buy->gameObject().parent();
  panel->buyCupByGoldbtn = buy;
  panel->cupCostGold = IconAndNumber(buy, "coin");

  // The owned stamp, over the item's lower right once it is centred again.
  RoundedImage* stamp = Panel(root, "cupGetStamp", kCenter, {118, kItemY - 92}, {210, 78}, Color{1, 1, 1, 0.94f},
                              Color{1, 1, 1, 0.94f}, 20);
  stamp->outline = kStampGreen;
  stamp->outlineWidth = 7;
  stamp->raycastTarget = false;
  stamp->gameObject().transform.localRotation = -14 * kDeg2Rad;
  Text(&stamp->gameObject(), "Label", kCenter, {0, 2}, {210, 78}, "OWNED", 46, kStampGreen);
  panel->cupGetStamp = &stamp->gameObject();

  // Sparkles for the moment it becomes the player's.
  GameObject* burstObj = Box(root, "OwnedBurst", kCenter, {0, kItemY}, {10, 10});
  auto* burst = burstObj->AddComponent<ParticleBurst>();
  burst->count = 40;
  burst->speed = {260, 720};
  burst->lifetime = {0.5f, 1.1f};
  burst->size = {10, 22};
  burst->gravity = {0, -900};
  burst->drag = 1.6f;
  burst->shrink = true;
  burst->colors = {kGoldTop, Color::White(), hudcolor::kGreenTop, Color::Bytes(255, 140, 170)};
  panel->ownedBurst = burst;
  return panel;
}

}  // namespace bf
