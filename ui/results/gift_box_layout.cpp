// The gift box's layout: a card of nine gifts in three rows under a ribbon, the player's gold
// at the top, and at the bottom the key panel, where the more-keys and next-stage buttons grow
// once the keys are gone. A gift opens with a wobble, its lid flying off and its content
// rising from the box.
#include "data/resource_control.h"
#include "engine/ui/button.h"
#include "ui/kit/art.h"
#include "ui/kit/popup.h"
#include "ui/kit/prize_art.h"
#include "ui/kit/widgets.h"
#include "ui/results/gift_box.h"
#include "ui/results/stage_clear_look.h"

namespace bf {

using namespace widgets;
namespace hc = hudcolor;

namespace {

constexpr int kGifts = 9;
// Nine of these fill the card's grid: three across with two gaps of 30 make 870, three down with
// two gaps of 36 make 882, both inside the 900 by 900 holder. A larger cell or gap needs a larger
// holder and card.
constexpr Vec2 kGiftCell{270, 270};
constexpr Vec2 kCardSize{980, 1260};
constexpr float kCardY = 90;
constexpr Vec2 kKeysShow{0, 330};
constexpr Vec2 kKeysHide{0, -220};  // below the screen's edge
constexpr float kButtonsY = 300;    // the more-keys and next buttons on long screens
constexpr Color kBoxTop = Color::Bytes(255, 112, 150);
constexpr Color kBoxBottom = Color::Bytes(226, 52, 104);
constexpr Color kBand = Color::Bytes(255, 214, 92);
constexpr Color kGoldTop = Color::Bytes(40, 52, 88);
constexpr Color kGoldBottom = Color::Bytes(26, 36, 66);

// The keys come in by value and are moved into the track, so a caller can pass a shared list, as
// OpenClip does with its fades, and keep it.
AnimTrack Track(const std::string& path, AnimProperty p, std::vector<AnimKey> keys, Ease ease = Ease::OutQuad) {
  AnimTrack t;
  t.path = path;
  t.property = p;
  t.keys = std::move(keys);
  t.ease = ease;
  return t;
}

// The clip runs in three overlapping beats: the box wobbles until 0.6 s, the lid flies off and
// fades by 0.95 s, and the prize and its glow come up from 0.7 s. The track paths are the names
// Gift gives its children, so a child renamed there must be renamed here too. The last key is at
// 1.1 s; the length of 1.4 s equals UI_giftButton::kRevealDelay, so change the two together.
AnimClip OpenClip() {
  AnimClip clip;
  clip.name = "GiftBoxOpen";
  clip.length = 1.4f;
  const std::vector<AnimKey> wobble{{0, 1}, {0.15f, 1.12f}, {0.3f, 0.92f}, {0.45f, 1.06f}, {0.6f, 1}};
  // Shared by the box and its band, as fadeLid is by the lid and its knot, so the trim vanishes
  // together with the part it sits on.
  const std::vector<AnimKey> fadeBox{{0.7f, 1}, {1.0f, 0}};
  const std::vector<AnimKey> fadeLid{{0.6f, 1}, {0.95f, 0}};
  clip.tracks = {
      Track("Box", AnimProperty::Scale, wobble),
      Track("Box", AnimProperty::ColorA, fadeBox),
      Track("Box/Band", AnimProperty::ColorA, fadeBox),
      Track("Lid", AnimProperty::AnchoredY, {{0.6f, 52}, {0.9f, 240}}),
      Track("Lid", AnimProperty::Rotation, {{0.6f, 0}, {0.9f, 28}}),
      Track("Lid", AnimProperty::ColorA, fadeLid),
      Track("Lid/Knot", AnimProperty::ColorA, fadeLid),
      Track("Glow", AnimProperty::ColorA, {{0.7f, 0}, {1.0f, 1}}),
      Track("Target", AnimProperty::Scale, {{0.7f, 0}, {0.95f, 1.2f}, {1.1f, 1}}),
  };
  return clip;
}

// Builds one closed gift: a cell that takes the tap, and inside it the parts that OpenClip moves.
// The index counts from 0 while the object's name counts from 1, so index 0 is Gift1.
UI_giftButton* Gift(GameObject* grid, int i, UI_giftBox* box) {
  GameObject* cell = Box(grid, "Gift" + std::to_string(i + 1), kCenter, {0, 0}, kGiftCell);
  auto* hit = cell->AddComponent<UIImage>();  // the whole cell takes the tap
  // Unseen, but still there to be hit. The pictures added below switch their own raycastTarget
  // off, so a tap on the lid or the box lands on the cell.
  hit->color = Color::Clear();
  auto* gift = cell->AddComponent<UI_giftButton>();
  gift->SetUp(box, i);
  // The listener holds a Ref and tests it, so a tap that arrives once the gift is gone does
  // nothing.
  cell->AddComponent<Button>()->AddListener([g = Ref<UI_giftButton>(gift)] {
    if (g) g->OnSelect();
  });
  UIImage* glow = ImageBox(cell, "Glow", kCenter, {0, 10}, {270, 270}, rewardart::Glow(270, Color::Bytes(255, 226, 120, 230)));
  // The clip animates only the alpha, from 0 to 1 between 0.7 and 1.0 s, so the rest of this
  // colour is what the glow shows at full strength.
  glow->color = ResourceControl::colorWhiteZero;
  glow->raycastTarget = false;
  // Centred at -40 and 150 high, the box reaches up to 35, while the lid, centred at 52 and 62
  // high, starts at 21. The overlap of 14 leaves no gap between them.
  RoundedImage* body = Panel(cell, "Box", kCenter, {0, -40}, {190, 150}, kBoxTop, kBoxBottom, 22);
  body->lip = 12;
  body->raycastTarget = false;
  RoundedImage* band = Panel(&body->gameObject(), "Band", kCenter, {0, 0}, {38, 150}, kBand, kBand, 6);
  band->raycastTarget = false;
  // The height of 52 is also the first key of the lid's AnchoredY track; if the two differed, the
  // lid would jump when it starts to fly.
  RoundedImage* lid = Panel(cell, "Lid", kCenter, {0, 52}, {222, 62}, kBoxTop, kBoxBottom, 18);
  lid->raycastTarget = false;
  RoundedImage* knot = Panel(&lid->gameObject(), "Knot", kCenter, {0, 40}, {70, 44}, kBand, Color::Bytes(240, 170, 40), 22);
  knot->raycastTarget = false;
  // It has no picture yet and, two lines on, no size: the Target track grows it from 0 to 1.2 and
  // settles it at 1.
  UIImage* target = ImageBox(cell, "Target", kCenter, {0, 10}, {170, 170}, Sprite{});
  target->raycastTarget = false;
  target->gameObject().transform.localScale = {0, 0};
  gift->targetImage = target;
  UIText* golds = Text(cell, "Golds", kCenter, {0, -76}, {240, 80}, "", 60, hc::kInk);
  gift->golds = golds;
  auto* anim = cell->AddComponent<Animation>();
  anim->AddClip(OpenClip());
  gift->openAnim = anim;
  return gift;
}

}  // namespace

// The root's builder makes the box component before the parts, because the gifts and the button
// handlers need its pointer, and then stores each part in the box's fields as it is built.
Template MakeGiftBoxTemplate() {
  return {"GiftBox", [](GameObject& root) {
            root.AddComponent<RectTransform>()->StretchToParent();
            auto* dim = root.AddComponent<UIImage>();  // takes the taps meant for what lies beneath
            dim->color = Color::Bytes(10, 18, 40, 200);
            auto* box = root.AddComponent<UI_giftBox>();
            box->goldSprite = hudart::Icon("coin", 128);
            box->keyShowPos = kKeysShow;
            box->keyHidePos = kKeysHide;

            // Over the stage list's own gold counter, where the player looks for it; over a
            // stage, where the result cards show it. Both solid: nothing beneath shows through.
            box->userGold = Counter(&root, "Gold", kTopLeft, {510, -110}, {350, 100}, "coin");
            // Counter hands back the number's text, and the pill is that text's parent. Should the
            // parent be anything but a RoundedImage, the counter just keeps its usual colours.
            if (auto* pill = box->userGold->gameObject().parent()->GetComponent<RoundedImage>()) {
              pill->top = kGoldTop;
              pill->bottom = kGoldBottom;
            }
            box->userGoldOverStage = BuildGoldTotal(root);

            RoundedImage* card = Panel(&root, "Card", kCenter, {0, kCardY}, kCardSize, Color::Bytes(255, 250, 238),
                                       Color::Bytes(252, 230, 196), 60);
            card->shadow = Color::Bytes(0, 0, 0, 90);
            card->shadowOffset = {0, -14};
            GameObject* c = &card->gameObject();
            RoundedImage* ribbon = Panel(c, "Ribbon", kTop, {0, -10}, {580, 130}, hc::kGold, Color::Bytes(240, 140, 30), 65);
            ribbon->lip = 10;
            ribbon->raycastTarget = false;
            Text(&ribbon->gameObject(), "Title", kCenter, {0, 6}, {540, 120}, "GIFT BOX", 70);
            box->gachaText = Text(c, "Hint", kTop, {0, -150}, {880, 70}, "", 46, Color::Bytes(120, 84, 40), false);
            RoundedImage* out = RoundButton(c, "Out", kTopRight, {-36, -36}, 110, "close", hc::kGreyTop, hc::kGreyBottom,
                                            OnScreen(box, &UI_giftBox::Leave));
            // The box keeps the whole object, not only the image, because Back takes this button's
            // way only while it shows.
            box->outButton = &out->gameObject();

            GameObject* grid = Box(c, "Gifts", kCenter, {0, -60}, {900, 900});
            // The gifts are all created at {0, 0}; this layout spreads them over three columns in
            // the order they are added.
            auto* layout = grid->AddComponent<GridLayout>();
            layout->columns = 3;
            layout->cell = kGiftCell;
            layout->spacing = {30, 36};
            // A gift's place in buttonList is the same number that SetUp gave it, so an index from
            // a gift also finds it in the list.
            for (int i = 0; i < kGifts; ++i) box->buttonList.emplace_back(Gift(grid, i, box));

            // The keys on a dark pill, solid over the buttons beneath: a faint slot for each, the
            // key itself lit while it is there.
            RoundedImage* panel = Panel(&root, "Keys", kBottom, kKeysShow, {460, 140}, kGoldTop, kGoldBottom, 70);
            // The panel stands at 330 and the buttons at 300 above the same edge, so they overlap;
            // a panel that took taps would block the buttons beneath it.
            panel->raycastTarget = false;
            box->keys = panel->rectTransform();
            for (int i = 0; i < UI_giftBox::kKeysToOpen; ++i) {
              // Gives x of -130, 0 and 130. With keys 100 wide the row runs from -180 to 180,
              // inside the 460-wide pill; the middle key sits at 0 only because there are three.
              const Vec2 at{(i - 1) * 130.0f, 0};
              ImageBox(&panel->gameObject(), "Slot" + std::to_string(i + 1), kCenter, at, {100, 100},
                       hudart::Icon("key", 100), Color{1, 1, 1, 0.2f})
                  ->raycastTarget = false;
              UIImage* key = ImageBox(&panel->gameObject(), "Key" + std::to_string(i + 1), kCenter, at, {100, 100},
                                      hudart::Icon("key", 100), hc::kGold);
              key->raycastTarget = false;
              // Stored from left to right, so keyList[0] is the leftmost key.
              box->keyList.emplace_back(key);
            }

            // This button and Next share one place and one size, so showing both at once would put
            // one on top of the other.
            RoundedImage* more = PushButton(&root, "MoreKeys", kBottom, {0, kButtonsY}, {640, 150}, hc::kGreenTop,
                                            hc::kGreenBottom, "video", "3 MORE KEYS", 56,
                                            OnScreen(box, &UI_giftBox::OnGetGachaChance));
            box->getToken = more->rectTransform();
            RoundedImage* next = PushButton(&root, "Next", kBottom, {0, kButtonsY}, {640, 150}, hc::kBlueTop,
                                            hc::kBlueBottom, "play", "NEXT STAGE", 56,
                                            OnScreen(box, &UI_giftBox::NextButton));
            box->nextButton = next->rectTransform();
            BackTakes(root, OnScreen(box, &UI_giftBox::Back));
          }};
}

}  // namespace bf
