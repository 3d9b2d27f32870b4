// The endless result as the game authors it, in canvas units of the 1080 x 1920 reference,
// y up: the gold total at the top edge, and the card with the height, the new-best badge,
// the rank row, the run's gold and the three ways on.
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "ui/kit/popup.h"
#include "ui/kit/widgets.h"
#include "ui/results/endless_result.h"
#include "ui/results/stage_clear_look.h"

namespace bf {

using namespace widgets;
namespace hc = hudcolor;

namespace {

// The fourth byte is alpha: at 176 of 255 the dimming is about 69% opaque, so the scene beneath
// still shows faintly.
constexpr Color kDim = Color::Bytes(10, 18, 40, 176);
constexpr Color kCardBottom = Color::Bytes(226, 232, 252);
constexpr Color kSoftInk = Color::Bytes(90, 104, 130);
// At alpha 22 of 255 this is a tint of about 9%, so the card's own gradient stays visible through
// the rank row.
constexpr Color kWell = Color::Bytes(30, 42, 68, 22);
constexpr Color kDepthInk = Color::Bytes(46, 92, 200);
constexpr Color kRankUp = Color::Bytes(40, 178, 92);
constexpr Vec2 kFrameSize{920, 1400};

// Drawn pointing up in plain white so that the image's colour alone decides the tint. The outline
// spans 10 to 86 on both axes, centred on 48, so the half turn SetData gives it for a worse run
// flips it without shifting it.
constexpr const char* kArrow = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">
  <path d="M48 10 L86 54 L62 54 L62 86 L34 86 L34 54 L10 54 Z" fill="#ffffff" stroke="#ffffff" stroke-width="6" stroke-linejoin="round"/>
</svg>)svg";

// If the SVG cannot be rasterized, a white star shape of the same size takes its place, so the
// rank row still has an image to tint and turn.
Sprite Arrow(int size) {
  auto img = ArtLibrary::Get().Shape("results-rank-arrow", size, size, [=] {
    if (auto made = art::RasterizeSvg(kArrow, size, size)) return *made;
    return art::Star(size, 3, 0.5f, ShapeStyle::Filled(Color::White()));
  });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, "results-rank-arrow");
}

void BuildDepth(GameObject* frame, UI_endlessResult* er) {
  GameObject* block = Box(frame, "Depth", kTop, {0, -390}, {820, 300});
  // SetData writes the same "0" again, and Opening counts up from it.
  er->meters = Text(block, "Meters", kCenter, {0, 20}, {800, 250}, "0", 230, kDepthInk);
  Text(block, "Unit", kCenter, {0, -128}, {600, 60}, "meters deep", 46, kSoftInk, false);

  // The badge waits transparent and large; a new best brings it in.
  RoundedImage* badge = Panel(block, "NewRecord", kCenter, {270, 130}, {330, 96}, hc::kPinkTop, hc::kPinkBottom, 48);
  badge->lip = 8;
  // White with alpha 0, so Opening can fade it in by tweening the colour to full white. Without a
  // new best nothing touches it and it stays invisible.
  badge->color = Color{1, 1, 1, 0};
  badge->raycastTarget = false;
  // In radians, about 11.5 degrees of tilt.
  badge->gameObject().transform.localRotation = 0.2f;
  // Opening shrinks this from 1.6 to 0.85, then settles it at 1.0, so the badge lands on the card
  // like a stamp.
  badge->gameObject().transform.localScale = {1.6f, 1.6f};
  UIText* label = Text(&badge->gameObject(), "Label", kCenter, {0, 4}, {320, 90}, "NEW BEST!", 46);
  // The label is a graphic of its own, and Opening tweens the colour of the badge image only.
  // Following the badge's alpha keeps the words hidden and shown together with it.
  label->gameObject().AddComponent<AlphaFollow>()->source = badge;
  er->newRecord = badge;
}

void BuildRank(GameObject* frame, UI_endlessResult* er) {
  RoundedImage* well = Panel(frame, "Rank", kTop, {0, -650}, {820, 150}, kWell, kWell, 48);
  well->raycastTarget = false;
  GameObject* row = &well->gameObject();
  UIText* caption = Text(row, "Caption", kLeft, {150, 0}, {240, 80}, "RANK", 52, kSoftInk);
  caption->alignment = TextAnchor::MiddleCenter;
  UIText* rank = Text(row, "RankText", kCenter, {40, 0}, {400, 120}, "0", 84, hc::kInk);
  rank->alignment = TextAnchor::MiddleCenter;
  er->rankText = rank;
  // Authored as the "better" case. SetData changes the arrow only when the height is not greater
  // than the previous run's, so an equal height also turns it down.
  UIImage* arrow = ImageBox(row, "Arrow", kRight, {-110, 0}, {100, 100}, Arrow(100), kRankUp);
  arrow->raycastTarget = false;
  er->rankB = arrow;
}

// Coin, plus sign and amount share one group because SetData hides them with a single call when
// the run earned nothing, as with 9 meters and nothing paid: 9 / 10 * 10 is 0.
void BuildGold(GameObject* frame, UI_endlessResult* er) {
  GameObject* group = Box(frame, "Golds", kTop, {0, -820}, {820, 130});
  er->golds = group;
  ImageBox(group, "Coin", kCenter, {-170, 0}, {104, 104}, hudart::Icon("coin", 104));
  UIText* plus = Text(group, "Plus", kCenter, {-75, 2}, {60, 110}, "+", 76, Color::Bytes(240, 160, 20));
  plus->alignment = TextAnchor::MiddleCenter;
  UIText* gold = Text(group, "GoldText", kCenter, {105, 2}, {300, 120}, "0", 84, Color::Bytes(240, 160, 20));
  // Left aligned so that longer amounts grow away from the plus sign: its box ends at x = -45,
  // exactly where this one begins (105 - 150).
  gold->alignment = TextAnchor::MiddleLeft;
  er->goldText = gold;
}

void BuildButtons(GameObject* frame, UI_endlessResult* er) {
  RoundedImage* revive = PushButton(frame, "Revive", kBottom, {0, 370}, {700, 170}, hc::kPurpleTop, hc::kPurpleBottom,
                                    "video", "REVIVE", 70, OnScreen(er, &UI_endlessResult::Replay));
  // SetData hides this object when no revive is left. The other two buttons are placed from the
  // frame's bottom edge on their own, so they do not move.
  er->revive = &revive->gameObject();
  PushButton(frame, "Back", kBottom, {-250, 150}, {190, 190}, hc::kBlueTop, hc::kBlueBottom, "home", "", 0,
             OnScreen(er, &UI_endlessResult::Out));
  PushButton(frame, "NewRun", kBottom, {110, 150}, {500, 190}, hc::kGreenTop, hc::kGreenBottom, "replay", "NEW RUN",
             56, OnScreen(er, &UI_endlessResult::ReplayFromFirst));
}

}  // namespace

Template MakeEndlessResultTemplate() {
  return {"EndlessResult", [](GameObject& root) {
            ResultCardLook look;
            look.dim = kDim;
            look.size = kFrameSize;
            look.cardBottom = kCardBottom;
            look.title = "ENDLESS";
            look.ribbonTop = hc::kBlueTop;
            look.ribbonBottom = hc::kBlueBottom;
            look.stageInk = kSoftInk;
            ResultCard parts = BuildResultCard(root, look);
            // The component sits on the root, so destroying its game object takes the dimming and
            // the card away with it.
            auto* er = root.AddComponent<UI_endlessResult>();
            // No stage to name: the line under the ribbon shows the best height instead.
            er->bestText = parts.heading->stageLabel;
            // The reference is handed over, not shared: once it is emptied, the heading no longer
            // reaches this label and cannot write over the best height. It has to be copied to
            // bestText first.
            parts.heading->stageLabel = {};
            if (UIText* best = er->bestText.Get()) best->text.clear();
            GameObject* frame = &parts.card->gameObject();

            // Over the HUD's endless gold, in the top right corner.
            er->myGold = BuildGoldTotal(root, kTopRight, {-260, -110});
            // Back does the same as the home button, including being ignored while the opening
            // runs.
            BackTakes(root, OnScreen(er, &UI_endlessResult::Out));

            BuildDepth(frame, er);
            BuildRank(frame, er);
            BuildGold(frame, er);
            BuildButtons(frame, er);
          }};
}

}  // namespace bf
