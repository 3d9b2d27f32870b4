// The stage-clear screen as the game authors it, in canvas units of the 1080 x 1920
// reference, y up. The panel sits in the middle (taller phones get more margin), the gold
// total at the top edge.
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "ui/kit/popup.h"
#include "ui/kit/widgets.h"
#include "ui/results/stage_clear.h"
#include "ui/results/stage_clear_look.h"

namespace bf {

using namespace widgets;
namespace hc = hudcolor;

namespace {

constexpr Color kDim = Color::Bytes(10, 18, 40, 176);
constexpr Color kCardBottom = Color::Bytes(222, 234, 250);
constexpr Color kSoftInk = Color::Bytes(90, 104, 130);
constexpr Color kWell = Color::Bytes(30, 42, 68, 22);  // the sunken strips on the card
constexpr Vec2 kFrameSize{920, 1400};
constexpr int kGoldIcons = 8;

void BuildStars(GameObject* frame, UI_stageClear* sc) {
  GameObject* row = Box(frame, "Stars", kTop, {0, -345}, {820, 280});
  const float xs[3] = {-260, 0, 260};
  const float ys[3] = {-20, 20, -20};
  const float sizes[3] = {210, 250, 210};
  for (int i = 0; i < 3; ++i) {
    const int px = static_cast<int>(sizes[i]);
    UIImage* slot = ImageBox(row, "Slot" + std::to_string(i), kCenter, {xs[i], ys[i]}, {sizes[i], sizes[i]},
                             hudart::Icon("star_slot", px));
    slot->color = Color::Bytes(150, 166, 196, 140);
  }
  for (int i = 0; i < 3; ++i) {
    const int px = static_cast<int>(sizes[i]);
    sc->stars.emplace_back(ImageBox(row, "Star" + std::to_string(i), kCenter, {xs[i], ys[i]}, {sizes[i], sizes[i]},
                                    hudart::Icon("star_gold", px)));
  }
  // Six pieces per star, drawn over the stars; their colours are in their pictures.
  GameObject* confetti = Stretch(row, "Confetti");
  for (int k = 0; k < 3 * UI_stageClear::kConfettiPerStar; ++k) {
    const int shape = k % 3;
    const Vec2 size = shape == 0 ? Vec2{58, 24} : Vec2{42, 42};
    UIImage* piece = ImageBox(confetti, "Piece" + std::to_string(k), kCenter, {0, 0}, size,
                              resultart::Confetti(shape, k * 5 + k / 6));
    piece->preserveAspect = false;
    piece->raycastTarget = false;
    piece->gameObject().transform.localRotation = 0.37f * static_cast<float>(k);
    sc->starConfetti.emplace_back(piece);
  }
}

// The gold award of a first clear, and the video that pays five times it.
void BuildGold(GameObject* frame, UI_stageClear* sc) {
  // A replay pays no gold: its place says so instead of standing empty.
  RoundedImage* note = Panel(frame, "ReplayNote", kBottom, {0, 395}, {820, 110}, kWell, kWell, 55);
  note->raycastTarget = false;
  Text(&note->gameObject(), "Line", kCenter, {0, 0}, {780, 70}, "Gold comes with a first clear", 42, kSoftInk, false);
  note->gameObject().SetActive(false);
  sc->replayNote = &note->gameObject();
  GameObject* group = Box(frame, "GoldGroup", kBottom, {0, 395}, {820, 150});
  sc->goldgroup = group;
  RoundedImage* well = Panel(group, "Award", kLeft, {215, 0}, {430, 136}, kWell, kWell, 68);
  well->raycastTarget = false;
  // The flying coins wait under the award's coin, drawn before it.
  const Vec2 coinAt{120, 0};
  for (int i = 0; i < kGoldIcons; ++i)
    sc->goldIcons.emplace_back(
        ImageBox(group, "FlyingGold" + std::to_string(i), kLeft, coinAt, {84, 84}, hudart::Icon("coin", 84)));
  UIText* award = Text(group, "GoldText", kLeft, {285, 0}, {220, 120}, "+30", 76, Color::Bytes(240, 160, 20));
  award->alignment = TextAnchor::MiddleLeft;
  ImageBox(&award->gameObject(), "Coin", kLeft, {coinAt.x - 175, 0}, {100, 100}, hudart::Icon("coin", 100));
  sc->goldText = award;

  const Vec2 videoSize{360, 136};
  RoundedImage* video = PushButton(group, "Video", kRight, {-190, 4}, videoSize, hc::kPurpleTop, hc::kPurpleBottom,
                                   "video", "x5", 64, OnScreen(sc, &UI_stageClear::WatchVideo));
  sc->videoButton = video;
  sc->disableBtnSpr = resultart::DisabledPill(static_cast<int>(videoSize.x), static_cast<int>(videoSize.y));
}

void BuildButtons(GameObject* frame, UI_stageClear* sc) {
  GameObject* group = Box(frame, "Buttons", kBottom, {0, 160}, {820, 190});
  sc->transitiongroup = group;
  sc->backButton = PushButton(group, "Back", kLeft, {100, 0}, {190, 190}, hc::kBlueTop, hc::kBlueBottom, "home", "",
                              0, OnScreen(sc, &UI_stageClear::ToTitle));
  sc->nextButton = PushButton(group, "Next", kRight, {-290, 0}, {560, 190}, hc::kGreenTop, hc::kGreenBottom, "play",
                              "NEXT", 84, OnScreen(sc, &UI_stageClear::ToNextStage));
  if (GameObject* label = sc->nextButton->gameObject().Find("Label")) sc->nextLabel = label->GetComponent<UIText>();
}

// The middle of the card: the reward panel's block, and the hint shown when it has nothing.
void BuildRewardSpace(GameObject* frame, UI_stageClear* sc) {
  GameObject* warn = Box(frame, "Warn", kTop, {0, -705}, {820, 300});
  sc->warngroup = warn;
  RoundedImage* well = Panel(warn, "Well", kCenter, {0, 0}, {820, 300}, kWell, kWell, 48);
  well->raycastTarget = false;
  UIImage* cup = ImageBox(warn, "Cup", kLeft, {150, 0}, {190, 190}, hudart::Picture("cup_legend_001", 190, 190));
  cup->color = Color::Bytes(40, 52, 84, 90);  // a silhouette of what three stars could bring
  sc->hintPicture = cup;
  UIText* q = Text(warn, "Mystery", kLeft, {150, 6}, {120, 120}, "?", 96, Color::White());
  q->alignment = TextAnchor::MiddleCenter;
  sc->hintMystery = &q->gameObject();
  UIText* hint = Text(warn, "Hint", kLeft, {510, 30}, {500, 70}, "Three stars", 54, hc::kInk);
  hint->alignment = TextAnchor::MiddleCenter;
  hint->gameObject().AddComponent<FitText>();
  sc->hintTitle = hint;
  UIText* line = Text(warn, "Line", kLeft, {510, -36}, {500, 60}, "win a new cup or face", 40, kSoftInk, false);
  line->alignment = TextAnchor::MiddleCenter;
  line->gameObject().AddComponent<FitText>();
  sc->hintLine = line;

  GameObject* block = Box(frame, "CupGroup", kTop, {0, -705}, {820, 340});
  sc->cupGroup = block;
  sc->reward = BuildRewardPanel(*block);
}

}  // namespace

Template MakeStageClearTemplate() {
  return {"StageClear", [](GameObject& root) {
            ResultCardLook look;
            look.dim = kDim;
            look.size = kFrameSize;
            look.cardBottom = kCardBottom;
            look.title = "STAGE CLEAR!";
            look.ribbonTop = Color::White();
            look.ribbonBottom = Color::Bytes(214, 222, 236);
            look.stageInk = kSoftInk;
            ResultCard parts = BuildResultCard(root, look);
            parts.ribbon->color = hc::kGreenBottom;  // until the chapter's colour comes
            parts.heading->chapterTinted.emplace_back(parts.ribbon);
            auto* sc = root.AddComponent<UI_stageClear>();
            sc->frame = parts.card->rectTransform();
            sc->stageLine = parts.heading->stageLabel;
            GameObject* frame = &parts.card->gameObject();

            // The gold total sits over the HUD's stage title, hiding it.
            sc->myGold = BuildGoldTotal(root);

            // Back leaves for the stage list as the Home button does (not while it opens).
            BackTakes(root, OnScreen(sc, &UI_stageClear::ToTitle));
            KeepAdsClear(root, {0, 0}, kFrameSize);
            BuildStars(frame, sc);
            BuildRewardSpace(frame, sc);
            BuildGold(frame, sc);
            BuildButtons(frame, sc);
            sc->freeGift = BuildFreeGiftPopup(root);  // last: it covers the whole screen
          }};
}

}  // namespace bf
