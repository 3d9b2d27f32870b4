/*
 * Builds the shared parts of a result screen, then fills in what is known only at run time.
 * BuildResultCard leaves a placeholder stage line on the card and a ResultHeading on the root.
 * When the screen starts, OnStart replaces that text with the number from PlayedStageNumber and
 * recolours the images the layout has listed in chapterTinted by then.
 */
#include "ui/results/stage_clear_look.h"

#include <array>
#include <charconv>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/platform/ad_keep_clear.h"
#include "engine/render/art.h"
#include "engine/ui/rect_mask.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "ui/kit/art.h"
#include "ui/kit/widgets.h"
#include "ui/hud/ui_control.h"

namespace bf {

int PlayedStageNumber() {
  if (GameControl* gc = GameControl::_instance)
    if (StageControl* stage = gc->runningStage.Get()) {
      const std::string& name = stage->stageName;
      int n = 0;
      auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), n);
      // The whole name has to be a positive number: "12" gives 12, while "12b", "0", an empty name
      // or one too large for an int falls through to lastTryStage + 1.
      if (err == std::errc() && end == name.data() + name.size() && n > 0) return n;
    }
  return DataControl::USER_DATA.lastTryStage + 1;
}

void ResultHeading::OnStart() {
  const int number = PlayedStageNumber();
  if (UIText* t = stageLabel.Get()) t->text = "stage " + std::to_string(number);
  ResourceControl* res = ResourceControl::_instance;
  // The label is already written here, so without theme colours only the tint is skipped; the
  // modulo below also needs a list that isn't empty.
  if (!res || res->themecolors.empty()) return;
  // Numbers start at 1, so one is taken off to keep the last stage of a chapter, number
  // kChapterSize, in chapter 0. Past the last theme the colours start over.
  const int chapter = (number - 1) / GameControl::kChapterSize;
  const Color c = res->themecolors[static_cast<size_t>(chapter) % res->themecolors.size()].buttonSelectedColor;
  for (auto& ref : chapterTinted)
    if (UIImage* img = ref.Get()) img->color = c;
}

void ResultHeading::RemapRefs(const RefRemap& m) {
  stageLabel.Remap(m);
  for (auto& r : chapterTinted) r.Remap(m);
}

ResultCard BuildResultCard(GameObject& root, const ResultCardLook& look) {
  using namespace widgets;
  ResultCard out;
  root.AddComponent<RectTransform>()->StretchToParent();
  root.AddComponent<UIImage>()->color = look.dim;
  out.heading = root.AddComponent<ResultHeading>();
  out.card = Panel(&root, "Frame", kCenter, look.position, look.size, Color::White(), look.cardBottom, 64);
  out.card->shadow = Color::Bytes(0, 0, 0, 90);
  out.card->shadowOffset = {0, -16};
  GameObject* frame = &out.card->gameObject();
  if (look.clipContent) {
    frame = Stretch(frame, "Content");
    frame->AddComponent<RectMask>();
  }
  out.content = frame;
  const float ribbonHeight = 156;
  out.ribbon = Panel(frame, "Ribbon", kTop, {0, -look.ribbonY}, {look.size.x - 240, ribbonHeight}, look.ribbonTop,
                     look.ribbonBottom, ribbonHeight * 0.5f);
  out.ribbon->lip = 14;
  out.ribbon->shadow = Color::Bytes(10, 20, 50, 60);
  out.ribbon->shadowOffset = {0, -10};
  out.title = Text(&out.ribbon->gameObject(), "Title", kCenter, {0, 8}, {look.size.x - 260, 140}, look.title, 70);
  // ribbonY reaches the ribbon's middle, so half its height comes before the 62 down to this
  // line's middle: a ribbonY of 110 puts it at -250, 0 at -140.
  out.heading->stageLabel =
      Text(frame, "Stage", kTop, {0, -look.ribbonY - ribbonHeight * 0.5f - 62}, {700, 70}, "stage 1", 46, look.stageInk);
  return out;
}

// Only the bottom edge moves: a 1400 high card about 0 reserves 700 down to -716. The box hangs
// from the root, so a card that grows later doesn't resize it.
void KeepAdsClear(GameObject& root, Vec2 centre, Vec2 size) {
  // The card's shadow hangs below it.
  widgets::Box(&root, "AdKeepClear", widgets::kCenter, centre - Vec2{0, 8}, size + Vec2{0, 16})
      ->AddComponent<AdKeepClear>();
}

UIText* BuildGoldTotal(GameObject& root, Vec2 anchor, Vec2 at) {
  using namespace widgets;
  RoundedImage* pill = Panel(&root, "MyGold", anchor, at, {460, 120}, Color::Bytes(40, 52, 88),
                             Color::Bytes(26, 36, 66), 60);
  pill->outline = Color{1, 1, 1, 0.16f};
  pill->outlineWidth = 4;
  pill->gameObject().AddComponent<AdKeepClear>();  // the total the coins fly to stays in sight
  ImageBox(&pill->gameObject(), "Coin", kLeft, {62, 2}, {110, 110}, hudart::Icon("coin", 110));
  return Text(&pill->gameObject(), "Value", kLeft, {265, 0}, {280, 120}, "0", 64);
}

namespace resultart {

namespace {
// The stage-clear layout asks for tones k * 5 + k / 6, which on six entries gives pieces 0 to 5
// the colours 0, 5, 4, 3, 2, 1. With five entries those pieces would all be one colour.
constexpr std::array<Color, 6> kPalette = {
    Color::Bytes(255, 92, 138), Color::Bytes(255, 200, 61), Color::Bytes(64, 180, 255),
    Color::Bytes(90, 214, 120), Color::Bytes(170, 128, 255), Color::Bytes(255, 146, 64),
};
}  // namespace

Sprite Confetti(int shape, int tone) {
  const Color c = kPalette[static_cast<size_t>(tone) % kPalette.size()];
  // The name uses the reduced shape and tone, so tones 1 and 7 share a name, and each distinct
  // picture has its own.
  const std::string name = "confetti-" + std::to_string(shape % 3) + "-" + std::to_string(tone % kPalette.size());
  const int w = shape % 3 == 0 ? 58 : 42, h = shape % 3 == 0 ? 24 : 42;
  auto img = ArtLibrary::Get().Shape(name, w, h, [=] {
    const ShapeStyle style = ShapeStyle::Filled(c);
    switch (shape % 3) {
      case 0: return art::RoundedRect(w, h, 4, style);
      case 1: return art::Circle(w, style);
      default: return art::Star(w, 5, 0.5f, style);
    }
  });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, name);
}

Sprite DisabledPill(int width, int height) {
  return hudart::Pill("results-disabled-" + std::to_string(width) + "x" + std::to_string(height), width, height,
                      hudcolor::kGreyTop, hudcolor::kGreyBottom, height * 0.5f);
}

}  // namespace resultart

}  // namespace bf
