// The HUD's authored layout (see hud_layout.h). Units are canvas units of the 1080 x 1920
// reference, y up; edges are anchored so taller phones and wider tablets keep every group
// at its edge and the chapter pages in the middle.
#include "ui/hud/hud_layout.h"

#include <string>

#include "data/resource_control.h"
#include "engine/platform/back.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_canvas.h"
#include "ui/kit/circular_slide.h"
#include "ui/hud/ui_control.h"
#include "ui/kit/widgets.h"
#include "ui/collection/collection.h"
#include "ui/results/gift_box.h"
#include "ui/hud/play_hints.h"
#include "ui/hud/quit_prompt.h"
#include "ui/hud/screen_fit.h"
#include "ui/hud/stage_list.h"
#include "ui/results/endless_result.h"
#include "ui/results/gold_earn_line.h"
#include "ui/results/stage_clear.h"
#include "ui/results/stage_failed.h"

namespace bf {

using namespace widgets;
namespace hc = hudcolor;

namespace {

constexpr Color kWhiteShade = Color::Bytes(226, 234, 248);  // bottom of white buttons
constexpr float kRoundButton = 124;
constexpr float kPagesY = 80;         // centre of the chapter pages above the screen's middle
constexpr float kCardHeight = 1300;
constexpr Color kCardColor = Color::Bytes(234, 243, 250);

// One option button of a folding group: a white disc with an icon that fades with it.
UIImage* OptionButton(GameObject* group, const std::string& name, const std::string& icon, float size,
                      std::function<void()> onClick, UIImage** iconOut) {
  // A corner radius of half the size turns the square panel into a disc.
  RoundedImage* disc = Panel(group, name, kCenter, {0, 0}, {size, size}, Color::White(), kWhiteShade, size * 0.5f);
  disc->shadow = Color::Bytes(10, 20, 50, 60);
  disc->shadowOffset = {0, -4};
  // The button starts hidden twice over, with a clear disc here and a scale of zero below, so a
  // folded group shows nothing. Opening it has to restore both.
  disc->color = ResourceControl::colorWhiteZero;
  GameObject* o = &disc->gameObject();
  o->transform.localScale = {0, 0};
  UIImage* img = ImageBox(o, "Icon", kCenter, {0, 0}, {size * 0.6f, size * 0.6f}, hudart::Icon(icon, 96),
                       hc::kBlueBottom);
  img->gameObject().AddComponent<AlphaFollow>()->source = disc;
  // The icon is handed back only to callers that keep it for a later picture change; Home passes
  // null.
  if (iconOut) *iconOut = img;
  o->AddComponent<Button>()->AddListener(std::move(onClick));
  return disc;
}

// ---- in-play HUD ------------------------------------------------------------------------------

// What teaches the stage while it plays (play_hints.h): the hand, the new-piece line, the
// tap lock's bar, the goal arrow; the replay button they pulse.
void BuildHints(GameObject* gui, GameObject* replay) {
  GameObject* layer = Stretch(gui, "Hints");
  // The component sits on the layer, which stays active, while the intro, the bar, the hand and
  // the arrow each start switched off. Putting it on one of those would stop it together with that
  // piece.
  auto* hints = layer->AddComponent<UI_playHints>();
  hints->replayButton = replay;

  RoundedImage* intro = Panel(layer, "Intro", kTop, {0, -660}, {980, 150}, hc::kPanel, hc::kPanel, 40);
  // The hint panels, the hand and the arrow take no raycasts, so a tap on one of them passes
  // through to what lies below it.
  intro->raycastTarget = false;
  UIText* line = Text(&intro->gameObject(), "Line", kCenter, {0, 0}, {950, 140}, "", 40);
  line->wrap = true;
  hints->intro = &intro->gameObject();
  hints->introText = line;
  intro->gameObject().SetActive(false);

  RoundedImage* ready = Panel(layer, "Ready", kTop, {0, -510}, {520, 96}, hc::kPanel, hc::kPanel, 48);
  ready->raycastTarget = false;
  GameObject* r = &ready->gameObject();
  UIImage* fill = ImageBox(r, "Fill", kCenter, {0, 0}, {500, 76}, hudart::Pill("ready-fill", 500, 76, hc::kGreenTop,
                                                                               hc::kGreenBottom, 38));
  // The bar is uncovered from one side through fillAmount instead of being resized, so the pill's
  // rounded ends keep their shape. It is 500 by 76 inside a panel of 520 by 96, which leaves an
  // even rim of 10 units.
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  hints->readyFill = fill;
  hints->readyText = Text(r, "Text", kCenter, {0, 0}, {500, 80}, "get ready...", 46);
  hints->ready = r;
  r->SetActive(false);

  UIImage* hand = ImageBox(layer, "Hand", kBottomLeft, {0, 0}, {150, 150}, hudart::Icon("hand", 160));
  hand->raycastTarget = false;
  // Moving the hand to a point puts this spot of the picture there: 0.47 x 150 = 70.5 units from
  // its left edge and 0.96 x 150 = 144 from its bottom. A new hand picture needs its own pivot.
  hand->rectTransform()->pivot = {0.47f, 0.96f};  // the fingertip
  hints->hand = hand->rectTransform();
  hand->gameObject().SetActive(false);

  UIImage* arrow = ImageBox(layer, "GoalArrow", kBottomLeft, {0, 0}, {110, 110}, hudart::Icon("arrow", 128), hc::kGold);
  arrow->raycastTarget = false;
  hints->goalArrow = arrow->rectTransform();
  arrow->gameObject().SetActive(false);
}

// Builds the in-play screen and stores what changes later in UIControl's fields. Later children
// draw over earlier ones, so the order of the blocks is also their stacking order.
void BuildIngame(GameObject* gui, UIControl* ui) {
  // Options, top left: the group first so it slides out from under its button.
  GameObject* options = Box(gui, "IngameOptions", kTopLeft, {110, -110}, {0, 0});
  // The scale enlarges the whole group, so a button given as 66 units is about 96 on the canvas
  // (66 x 1.45 = 95.7).
  options->transform.localScale = {1.45f, 1.45f};
  UIImage* soundIcon = nullptr;
  UIImage* vibeIcon = nullptr;
  // The listeners look up UIControl when tapped and don't test it, so the instance must be set by
  // then.
  ui->ingameToggles.emplace_back(OptionButton(options, "Sound", "sound_on", 66, [] { UIControl::_instance->ToggleSound(); }, &soundIcon));
  ui->ingameToggles.emplace_back(OptionButton(options, "Vibe", "vibe_on", 66, [] { UIControl::_instance->ToggleVibe(); }, &vibeIcon));
  ui->ingameToggles.emplace_back(OptionButton(options, "Home", "home", 66, [] { UIControl::_instance->Out(); }, nullptr));
  // soundIcon and vibeIcon gather the icons of both option groups, this one and the list's, so one
  // switch can repaint both places. BuildIngame runs first, so index 0 is the in-play icon.
  ui->soundIcon.emplace_back(soundIcon);
  ui->vibeIcon.emplace_back(vibeIcon);
  RoundButton(gui, "Menu", kTopLeft, {110, -110}, kRoundButton, "gear", hc::kBlueTop, hc::kBlueBottom,
              [] { UIControl::_instance->ShowOptionIngame(); });

  // Title and replay (normal stages only).
  RoundedImage* titlePill = Panel(gui, "Title", kTop, {0, -110}, {440, 104}, hc::kPanel, hc::kPanel, 52);
  ui->stageName = Text(&titlePill->gameObject(), "StageName", kCenter, {0, 0}, {420, 100}, "stage 1", 56);
  // The title, the replay button and the star panel go into toggleUI, so they can be shown or
  // hidden as one set for the mode being played.
  ui->toggleUI.emplace_back(&titlePill->gameObject());
  RoundedImage* replay = RoundButton(gui, "Replay", kTopRight, {-110, -110}, kRoundButton, "replay", hc::kBlueTop,
                                     hc::kBlueBottom, [] { UIControl::_instance->Replay(); });
  ui->toggleUI.emplace_back(&replay->gameObject());

  // Stars and the liquid gauge.
  // Tall enough that the marker stars clear the big ones and the key stays inside.
  RoundedImage* panel = Panel(gui, "StarPanel", kTop, {0, -315}, {740, 260}, hc::kPanel, hc::kPanel, 44);
  GameObject* p = &panel->gameObject();
  ui->toggleUI.emplace_back(p);
  // Sockets stay where the stars sit, so a star that fades away leaves its place behind.
  for (int i = 0; i < 3; ++i)
    ImageBox(p, "Socket" + std::to_string(i + 1), kCenter, {(i - 1) * 140.0f, 58}, {92, 92}, hudart::Icon("star", 96),
             Color{1, 1, 1, 0.16f});
  // A second loop, so that every socket lies below every star. The stars stand at x = -140, 0 and
  // 140, and at 104 wide they leave gaps of 36 units.
  for (int i = 0; i < 3; ++i) {
    UIImage* star = ImageBox(p, "Star" + std::to_string(i + 1), kCenter, {(i - 1) * 140.0f, 58}, {104, 104},
                          hudart::Icon("star_slot", 128));
    GameObject* s = &star->gameObject();
    Box(s, "Back", kCenter, {0, 0}, {104, 104});
    UIImage* lit = ImageBox(s, "Lit", kCenter, {0, 0}, {104, 104}, hudart::Icon("star_gold", 128),
                         ResourceControl::colorWhiteZero);
    // The gold picture takes its alpha from the star's own image, so fading that one image fades
    // both. The socket is not tied to it and therefore remains.
    lit->gameObject().AddComponent<AlphaFollow>()->source = star;
    ui->stars.emplace_back(s);
  }
  const float W = hudlayout::kGaugeWidth, H = hudlayout::kGaugeHeight;
  // The gauge is shifted 72 units left to free the right end of the panel for the percentage,
  // whose box runs from 210 to 360 where the panel ends at 370.
  GameObject* gauge = Box(p, "Gauge", kCenter, {-72, -58}, {W, H});
  Panel(gauge, "Track", kCenter, {0, 0}, {W + 18, H + 18}, Color::Bytes(0, 0, 0, 90), Color::Bytes(0, 0, 0, 60),
        (H + 18) * 0.5f);
  RoundedImage* fill = Panel(gauge, "Fill", kLeft, {0, 0}, {W, H}, hc::kBlueTop, hc::kLiquid, H * 0.5f);
  // With the pivot on the left end, a change of width moves only the right end, so the liquid
  // drains towards the left. The minimum bar below gets the same pivot for the same reason.
  fill->rectTransform()->pivot = {0, 0.5f};
  ui->particlesGauge = fill;
  RoundedImage* minBar = Panel(gauge, "Minimum", kLeft, {0, 0}, {W * 0.1f, H}, hc::kMinLine, hc::kMinLine, H * 0.5f);
  minBar->rectTransform()->pivot = {0, 0.5f};
  // The minimum bar is drawn over the fill, and its alpha of 0.8 lets the liquid show through it.
  minBar->color = Color{1, 1, 1, 0.8f};
  ui->minWaterGauge = minBar;
  // This table of pointers lets the loop fill three separately named fields. The marks are all
  // created at the gauge's centre, one on top of another, and tell the player nothing until they
  // are moved to their levels.
  Ref<RectTransform>* marks[3] = {&ui->star1pos, &ui->star2pos, &ui->star3pos};
  for (int i = 0; i < 3; ++i) {
    // A mark is 14 units taller than the bar, so it sticks out by 7 above and below and stays
    // visible against the fill.
    GameObject* m = Box(gauge, "StarMark" + std::to_string(i + 1), kCenter, {0, 0}, {6, H + 14});
    m->AddComponent<UIImage>()->color = Color{1, 1, 1, 0.9f};
    ImageBox(m, "Icon", kCenter, {0, H * 0.5f + 18}, {36, 36}, hudart::Icon("star_gold", 48));
    *marks[i] = m->GetComponent<RectTransform>();
  }
  GameObject* key = Box(gauge, "KeyMark", kCenter, {0, 0}, {6, H + 14});
  auto* keyImg = key->AddComponent<UIImage>();
  keyImg->color = Color{1, 1, 1, 0.9f};
  // The key's icon hangs below the bar while the star icons stand above it, so a key mark at the
  // same level as a star mark can still be read.
  ImageBox(key, "Icon", kCenter, {0, -H * 0.5f - 24}, {40, 40}, hudart::Icon("key", 48), hc::kGold);
  ui->keyWaterPoint = keyImg;
  UIText* percent = Text(p, "Percent", kCenter, {285, -58}, {150, 70}, "100%", 44);
  ui->particleLeft = percent;

  // Endless mode: the gold counter and the height.
  RoundedImage* goldPill = Panel(gui, "EndlessGold", kTopRight, {-175, -110}, {290, 100}, hc::kPanel, hc::kPanel, 50);
  GameObject* g = &goldPill->gameObject();
  ImageBox(g, "Icon", kLeft, {50, 2}, {92, 92}, hudart::Icon("coin", 96));
  UIText* goldText = Text(g, "Value", kLeft, {110, 0}, {160, 96}, "0", 52);
  goldText->alignment = TextAnchor::MiddleLeft;
  // Pivoting on the left edge pins the number at 110, clear of the coin, which ends at 50 + 46 =
  // 96. Longer numbers grow to the right, and FitText deals with those too wide for the box.
  goldText->rectTransform()->pivot = {0, 0.5f};
  goldText->gameObject().AddComponent<FitText>();
  ui->goldIngame = g;
  ui->goldIngameText = goldText;
  // The pill starts hidden because it shares the corner with the replay button: it covers 30 to
  // 320 units from the screen's edge and the button 48 to 172. The two must not be shown together.
  g->SetActive(false);
  ui->infiniteModeHeight.label = Text(gui, "EndlessHeight", kTop, {0, -250}, {700, 150}, "", 120, hc::kInk.WithAlpha(0.85f));

  // Built after the panels so that the hand and the arrow draw over them, and after the replay
  // button because the hints keep a reference to it.
  BuildHints(gui, &replay->gameObject());

  // The developer gravity read-out (its slider is not part of the shipped layout).
  UIText* grav = Text(gui, "Gravity", kBottomLeft, {130, 40}, {220, 44}, "", 30, Color{1, 1, 1, 0.6f}, false);
  ui->gravity = grav;
}

// ---- stage list ---------------------------------------------------------------------------------

// The authored stage button every other button is copied from.
void BuildStageButton(GameObject* grid) {
  RoundedImage* face = Panel(grid, "StageButton", kCenter, {0, 0}, {180, 180}, Color::White(), Color::White(), 44);
  face->lip = 14;
  GameObject* b = &face->gameObject();
  // The ring is 214 wide on a face of 180, so it stands out by 17 units on each side. It starts
  // clear, which leaves a copied button unselected.
  ImageBox(b, "Select", kCenter, {0, 0}, {214, 214}, hudart::Ring(214, 60, 11), ResourceControl::colorWhiteZero);
  UIText* number = Text(b, "Text", kCenter, {0, 22}, {170, 104}, "1", 80);
  number->color = Color::White();
  // The lock has no sprite and is clear at first, so both its picture and its colour must be set
  // before it shows.
  ImageBox(b, "Lock", kCenter, {0, 10}, {84, 84}, Sprite(), ResourceControl::colorWhiteZero);
  GameObject* stars = Box(b, "Stars", kCenter, {0, -50}, {150, 44});
  // The middle star sits 4 units higher, which bends the row into a slight arc.
  for (int i = 0; i < 3; ++i)
    ImageBox(stars, "Star" + std::to_string(i + 1), kCenter, {(i - 1) * 48.0f, i == 1 ? 4.0f : 0.0f}, {42, 42},
          hudart::Icon("star", 64));
  auto* button = b->AddComponent<UI_stageButton>();
  button->numberNormalColor = Color::White();
  b->AddComponent<UI_customInputHandle>();
  b->AddComponent<PressScale>();
}

// Builds the stage list, filling UIControl's fields and the caller's Hud as it goes. Stacking
// follows the order of creation except for the shade, the options and the gear. Those are moved to
// the end in that order, so the gear stays on top and can still be tapped while the shade covers
// the rest.
void BuildStageList(GameObject* screen, UIControl* ui, Hud& out) {
  auto* list = screen->AddComponent<UI_stageList>();
  out.stageList = list;
  ui->stageList = screen;

  GameObject* bgs = Stretch(screen, "Backgrounds");
  // The carousel comes before the dots, the top bar and the bottom row. It covers the whole
  // screen, so if it were created after them it would lie over them and take their taps.
  GameObject* carouselObj = Stretch(screen, "Carousel");
  carouselObj->AddComponent<UIImage>()->color = Color::Clear();  // its whole area takes the finger
  auto* slide = carouselObj->AddComponent<UI_circularSlide>();
  slide->deltaPosition = hudlayout::kCarouselSpacing;
  carouselObj->AddComponent<CarouselFeel>();
  out.carousel = slide;
  list->slide = slide;
  GameObject* holder = Box(carouselObj, "Pages", kCenter, {0, kPagesY}, {0, 0});
  for (int c = 0; c < hudlayout::kChapterPages; ++c) {
    auto* bg = bgs->AddChild("Background" + std::to_string(c + 1))->AddComponent<RectTransform>();
    // The anchors stretch the background over the full height at a fixed width. The extra 4 units
    // make neighbours that stand one carousel spacing apart overlap, so no seam shows between
    // them.
    bg->anchorMin = {0.5f, 0};
    bg->anchorMax = {0.5f, 1};
    bg->sizeDelta = {hudlayout::kCarouselSpacing + 4, 0};
    auto* bgImg = bg->gameObject().AddComponent<UIImage>();
    bgImg->color = Color::Bytes(200, 226, 250);
    bg->gameObject().AddComponent<ChapterLook>()->chapter = c;
    // stageBgs, stageListgrid and slidableGroup each gain one entry per pass, so the same index
    // means the same chapter in all three. Skipping a chapter in one of them would break that
    // match.
    list->stageBgs.emplace_back(bgImg);

    GameObject* page = Box(holder, "Chapter" + std::to_string(c + 1), kCenter, {0, 0}, {960, kCardHeight});
    // Opaque: the cheapest fill for the software renderer, and the page reads as a card.
    RoundedImage* card = Panel(page, "Card", kCenter, {0, 0}, {960, kCardHeight}, kCardColor, kCardColor, 64);
    card->raycastTarget = false;
    RoundedImage* band = Panel(page, "Band", kTop, {0, -90}, {520, 120}, Color::White(), Color::Bytes(230, 230, 240), 60);
    band->raycastTarget = false;
    band->gameObject().AddComponent<ChapterLook>()->kind = ChapterLook::Kind::ThemeColor;
    band->gameObject().GetComponent<ChapterLook>()->chapter = c;
    Text(&band->gameObject(), "Title", kCenter, {0, 4}, {500, 110}, "CHAPTER " + std::to_string(c + 1), 64);
    // Stage numbers start at 1 while c starts at 0: chapter index 0 begins at stage 1, and index 2
    // at twice the chapter size plus 1.
    const int first = c * UI_stageList::kChapterSize + 1;
    Text(page, "Range", kTop, {0, -190}, {600, 60},
         "stages " + std::to_string(first) + " - " + std::to_string(first + UI_stageList::kChapterSize - 1), 40,
         Color::Bytes(60, 76, 110), false);
    GameObject* grid = Box(page, "Grid", kCenter, {0, -95}, {900, 1040});
    auto* layout = grid->AddComponent<GridLayout>();
    // Four columns take 4 x 180 + 3 x 32 = 816 of the 900 units, and five rows take 5 x 180 + 4 x
    // 30 = 1020 of the 1040. A sixth row would run out of the grid's box.
    layout->columns = 4;
    layout->cell = {180, 180};
    layout->spacing = {32, 30};
    // Only the first grid receives a button here; the other grids start empty.
    if (c == 0) BuildStageButton(grid);
    list->stageListgrid.emplace_back(grid);
    slide->slidableGroup.emplace_back(page->GetComponent<RectTransform>());
  }
  // Page dots under the pages.
  GameObject* dots = Box(screen, "PageDots", kCenter, {0, kPagesY - kCardHeight * 0.5f - 42}, {400, 40});
  auto* dotLayout = dots->AddComponent<GridLayout>();
  dotLayout->columns = 10;
  dotLayout->cell = {30, 30};
  dotLayout->spacing = {22, 0};
  list->pageParent = dots;
  list->pageOn = hudart::Dot(hc::kInk);
  list->pageOff = hudart::Dot(hc::kInk.WithAlpha(0.28f));
  list->pages.emplace_back(ImageBox(dots, "Dot", kCenter, {0, 0}, {30, 30}, list->pageOff));

  // Top bar: stars, gold with the free-gold video, options.
  list->starcount = Counter(screen, "StarTotal", kTopLeft, {175, -110}, {270, 100}, "star_gold");
  list->goldcount = Counter(screen, "Gold", kTopLeft, {510, -110}, {350, 100}, "coin", 90);
  Ref<UI_stageList> listRef(list);
  // Counter returns the text with the value, so its parent is the pill. Hanging the video button
  // on the pill keeps the two together when the pill moves. The listener holds a Ref and tests it,
  // so a tap after the list is gone does nothing.
  RoundButton(list->goldcount->gameObject().parent(), "FreeGold", kRight, {-50, 0}, 84,
              "video", hc::kGreenTop, hc::kGreenBottom, [listRef] {
                if (listRef) listRef->Get100Gold();
              });
  // While the options are out the list dims behind them, so their labels read over it and
  // not among the stage buttons; a tap on it folds them back instead of starting a stage.
  GameObject* shadeObj = Stretch(screen, "OptionsShade");
  UIImage* shade = shadeObj->AddComponent<UIImage>();
  shade->color = hc::kShade.WithAlpha(0);
  // A clear image can still catch taps, so the shade must refuse them until the options open;
  // otherwise it would swallow every touch on the list. Its colour and this flag have to change
  // together.
  shade->raycastTarget = false;
  shadeObj->AddComponent<Button>()->AddListener([] { UIControl::_instance->HideOption(); });
  ui->optionsShade = shade;
  GameObject* options = Box(screen, "ListOptions", kTopRight, {-110, -110}, {0, 0});
  options->transform.localScale = {1.45f, 1.45f};
  UIImage* soundIcon = nullptr;
  UIImage* vibeIcon = nullptr;
  ui->ingameToggles2.emplace_back(OptionButton(options, "Sound", "sound_on", 66, [] { UIControl::_instance->ToggleSound(); }, &soundIcon));
  ui->ingameToggles2.emplace_back(OptionButton(options, "Vibe", "vibe_on", 66, [] { UIControl::_instance->ToggleVibe(); }, &vibeIcon));
  ui->soundIcon.emplace_back(soundIcon);
  ui->vibeIcon.emplace_back(vibeIcon);
  UIImage* consentIcon = nullptr;
  UIImage* consent = OptionButton(options, "Consent", "ads_plain", 66, [] { UIControl::_instance->ToggleConsent(); },
                                  &consentIcon);
  // Consent has a field of its own and is not in ingameToggles2, so a loop over that list leaves
  // it out and it has to be shown and hidden separately.
  ui->consentToggle = consent;
  ui->consentIcon = consentIcon;
  // What the switch is, to its left: a shield alone says little.
  // White like the switches, so it reads as one of them over the shaded list.
  RoundedImage* tag = Panel(&consent->gameObject(), "Tag", kLeft, {-150, 0}, {276, 44}, Color::White(), kWhiteShade, 22);
  tag->shadow = Color::Bytes(10, 20, 50, 60);
  tag->shadowOffset = {0, -4};
  tag->raycastTarget = false;
  // As a child of the disc the tag shares its position and scale but not its alpha, so the tag and
  // its label each follow the disc's colour.
  tag->gameObject().AddComponent<AlphaFollow>()->source = consent;
  UIText* label = Text(&tag->gameObject(), "Label", kCenter, {0, 0}, {256, 40}, "personal ads: off", 24, hc::kInk);
  label->gameObject().AddComponent<AlphaFollow>()->source = consent;
  label->gameObject().AddComponent<FitText>();
  ui->consentLabel = label;
  RoundedImage* gear = RoundButton(screen, "Options", kTopRight, {-110, -110}, kRoundButton, "gear", hc::kBlueTop,
                                   hc::kBlueBottom, [] { UIControl::_instance->ShowOption(); });

  // Bottom: collection, endless mode, gift box.
  const float y = 200;
  // Captures by reference, which holds because it is called only within this function. The button
  // reaches 75 units below y and the label begins at 79, so 4 units separate them.
  auto labelled = [&](const std::string& name, float x, const std::string& icon, Color top, Color bottom,
                      const std::string& label, std::function<void()> f) {
    RoundButton(screen, name, kBottom, {x, y}, 150, icon, top, bottom, std::move(f));
    Text(screen, name + "Label", kBottom, {x, y - 104}, {220, 50}, label, 36, hc::kInk);
  };
  labelled("Collection", -390, "cup", hc::kPinkTop, hc::kPinkBottom, "Cups", [] { UIControl::_instance->ShowCollection(); });
  labelled("GiftBox", 390, "gift", hc::kGold, Color::Bytes(240, 140, 30), "Gifts", [] { UIControl::_instance->ShowGacha(); });

  ui->infAvailable = hudart::Pill("endless-open", 560, 170, hc::kPurpleTop, hc::kPurpleBottom, 70);
  ui->infUnavailable = hudart::Pill("endless-locked", 560, 170, hc::kGreyTop, hc::kGreyBottom, 70);
  ui->infTitleAvailable = hudart::TextPicture("ENDLESS", 64);
  ui->infTitleUnavailable = hudart::TextPicture("ENDLESS", 64, Color::Bytes(236, 240, 248));
  ui->infAvailableTextPos = {0, 28};
  // The locked title moves 34 units right to make room for the lock. The lock ends at -190 + 39 =
  // -151 and the shifted title starts at 34 - 150 = -116; unshifted it would start at -150 and
  // almost touch the lock.
  ui->infUnavailableTextPos = {34, 28};
  ui->infTextColorUnAvailable = Color::Bytes(92, 102, 124);
  // The button is created in its locked look, with the grey pill, the pale title and the lock in
  // place, so opening the mode means changing all of these.
  UIImage* inf = ImageBox(screen, "Endless", kBottom, {0, y}, {560, 170}, ui->infUnavailable);
  inf->preserveAspect = false;
  inf->gameObject().AddComponent<Button>()->AddListener([] { UIControl::_instance->StartInfiniteMode(); });
  inf->gameObject().AddComponent<PressScale>();
  ui->infButton = inf;
  GameObject* e = &inf->gameObject();
  UIImage* title = ImageBox(e, "Title", kCenter, ui->infUnavailableTextPos, {300, 64}, ui->infTitleUnavailable);
  ui->infTitle = title;
  UIText* record = Text(e, "Record", kCenter, {0, -36}, {520, 54}, "", 40);
  ui->infinityRecord = record;
  UIImage* lock = ImageBox(e, "Lock", kCenter, {-190, 14}, {78, 78}, hudart::Picture("lock", 96, 96), hc::kInk);
  ui->locker = &lock->gameObject();
  // The shade and the options over everything else of the list, the bottom row too.
  for (GameObject* o : {shadeObj, options, &gear->gameObject()}) o->SetSiblingIndex(screen->childCount());
}

// ---- start overlay ------------------------------------------------------------------------------

void BuildStarter(GameObject* screen, UIControl* ui) {
  ui->gameStarter = screen;
  auto* dim = screen->AddComponent<RoundedImage>();
  // Square corners make this a plain full-screen rectangle; RoundedImage is used for its gradient
  // from top to bottom.
  dim->cornerRadius = 0;
  dim->top = Color::Bytes(34, 70, 140, 246);
  dim->bottom = Color::Bytes(12, 24, 60, 250);

  GameObject* logo = Box(screen, "Logo", kTop, {0, -300}, {300, 300});
  RoundedImage* halo = Panel(logo, "Halo", kCenter, {0, 0}, {300, 300}, Color{1, 1, 1, 0.16f}, Color{1, 1, 1, 0.05f}, 150);
  halo->raycastTarget = false;
  ImageBox(logo, "Cup", kCenter, {0, 0}, {230, 230}, hudart::Picture("cup_001", 256, 256));
  Text(screen, "Name", kTop, {0, -560}, {1000, 190}, "Brimful", 160);
  Text(screen, "Tagline", kTop, {0, -675}, {1000, 70}, "tap away, keep it full", 48, hc::kBlueTop, false);

  UIText* stage = Text(screen, "StageNumber", kCenter, {0, 80}, {700, 90}, "stage 1", 60, Color{1, 1, 1, 0.9f});
  ui->stageNumber = stage;
  PushButton(screen, "Play", kCenter, {0, -60}, {620, 200}, hc::kGreenTop, hc::kGreenBottom, "play", "PLAY", 96,
             [] { UIControl::_instance->NextGame(); });

  RoundedImage* panel = Panel(screen, "QuickStart", kBottom, {0, 340}, {980, 560}, Color{1, 1, 1, 0.14f},
                              Color{1, 1, 1, 0.08f}, 48);
  GameObject* p = &panel->gameObject();
  Text(p, "Title", kTop, {0, -50}, {900, 70}, "Jump to a stage", 46, Color{1, 1, 1, 0.85f});
  GameObject* window = Box(p, "Window", kTop, {0, -315}, {920, 430});
  // The clear image gives the window an area to touch, so a drag that starts in a gap between two
  // entries still scrolls.
  window->AddComponent<UIImage>()->color = Color::Clear();
  window->AddComponent<RectMask>();
  GameObject* content = Box(window, "Entries", kTop, {0, 0}, {920, 10});
  // The content hangs from its top edge, so added height extends it downwards and the first row
  // stays at the top of the window.
  content->GetComponent<RectTransform>()->pivot = {0.5f, 1};
  auto* grid = content->AddComponent<GridLayout>();
  // Three columns take 3 x 290 + 2 x 24 = 918 of the 920 units. Four rows take 4 x 88 + 3 x 20 =
  // 412 of the window's 430, so further rows are reached by scrolling.
  grid->columns = 3;
  grid->cell = {290, 88};
  grid->spacing = {24, 20};
  grid->fromTop = true;
  window->AddComponent<DragScroll>()->content = content->GetComponent<RectTransform>();
  ui->stageListParent = content;
  ui->stageListUIPrefab = MakeStageJumpEntryTemplate();
}

// ---- permission prompt -----------------------------------------------------------------------------

void BuildPermissionPrompt(GameObject* root) {
  // The dim image remains a raycast target, unlike the decorative ones, so taps beside the card
  // don't reach the HUD below.
  auto* dim = root->AddComponent<UIImage>();
  dim->color = hc::kShade;
  RoundedImage* card = Panel(root, "Card", kCenter, {0, 0}, {860, 560}, Color::White(), kWhiteShade, 56);
  GameObject* c = &card->gameObject();
  Text(c, "Title", kTop, {0, -110}, {800, 100}, "A few permissions", 64, hc::kInk);
  UIText* body = Text(c, "Body", kTop, {0, -240}, {760, 160}, "", 40, Color::Bytes(80, 92, 120), false);
  body->wrap = true;
  auto* words = body->gameObject().AddComponent<LanguageOverride>();
  words->en_text = "Brimful asks for phone state, rough location and storage to keep ads and saves working.";
  // The button is made before UI_permissionPopup is added to the root, so the listener looks the
  // component up when tapped. It captures the root as a Ref and does nothing once that is gone.
  PushButton(c, "Ok", kBottom, {0, 110}, {320, 120}, hc::kBlueTop, hc::kBlueBottom, "", "OK", 56,
             [prompt = Ref<GameObject>(root)] {
               if (prompt)
                 if (auto* p = prompt->GetComponent<UI_permissionPopup>()) p->OffPopup();
             });
  root->AddComponent<UI_permissionPopup>();
}

}  // namespace

Template MakeStageJumpEntryTemplate() {
  return {"StageJump", [](GameObject& root) {
            auto* rt = root.AddComponent<RectTransform>();
            // This matches the grid cell set in BuildStarter, and the corner radius of 44 is half
            // the height, which gives round ends. A change of size has to be made in all three
            // places.
            rt->sizeDelta = {290, 88};
            auto* chip = root.AddComponent<RoundedImage>();
            chip->cornerRadius = 44;
            chip->top = Color{1, 1, 1, 0.95f};
            chip->bottom = Color::Bytes(222, 232, 248, 242);
            UIText* label = Text(&root, "Label", kCenter, {0, 0}, {270, 80}, "", 36, hc::kInk);
            auto* move = root.AddComponent<UI_stageMove>();
            move->text = label;
            root.AddComponent<Button>()->AddListener([m = Ref<UI_stageMove>(move)] {
              if (m) m->OnPush();
            });
          }};
}

// Creates the HUD canvas under the parent, or at the root of the scene when the parent is null,
// and returns the pieces the caller needs.
Hud AddHud(Scene& scene, GameObject* parent) {
  Hud out;
  GameObject* canvas = parent ? parent->AddChild("HUD") : scene.CreateObject("HUD");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<UICanvas>()->sortOrder = 10;
  canvas->AddComponent<CanvasScaler>();
  canvas->AddComponent<UI_canvasLimiter>();
  // UIControl is added before the Build functions run because they write straight into its fields.
  auto* ui = canvas->AddComponent<UIControl>();
  out.canvas = canvas;
  out.control = ui;

  GameObject* ingame = Stretch(canvas, "IngameGUI");
  ui->ingameGUI = ingame;
  BuildIngame(ingame, ui);
  BuildStageList(Stretch(canvas, "StageList"), ui, out);
  BuildStarter(Stretch(canvas, "GameStarter"), ui);
  // Popups come after the list and the start overlay, so an opened screen covers both; the
  // permission prompt is created later still and covers the popups.
  GameObject* popups = Stretch(canvas, "Popups");
  ui->popupParent = popups;
  out.popupParent = popups;
  BuildPermissionPrompt(Stretch(canvas, "PermissionPrompt"));

  // Made at size 96, the same as the icons OptionButton starts with, so switching between on and
  // off doesn't alter their sharpness.
  ui->vibeOnSprite = hudart::Icon("vibe_on", 96);
  ui->vibeOffSprite = hudart::Icon("vibe_off", 96);
  ui->soundOnSprite = hudart::Icon("sound_on", 96);
  ui->soundOffSprite = hudart::Icon("sound_off", 96);
  ui->consentOnSprite = hudart::Icon("ads_personal", 96);
  ui->consentOffSprite = hudart::Icon("ads_plain", 96);
  // These are templates, so none of the screens exists until one is built from them.
  ui->goldEarnLine = MakeGoldEarnLineTemplate();
  ui->stageClear = MakeStageClearTemplate();
  ui->stageFailed = MakeStageFailedTemplate();
  ui->infinitePage = MakeEndlessResultTemplate();
  ui->shop = MakeCollectionTemplate();
  ui->gachaPrefab = MakeGiftBoxTemplate();
  ui->quitPrompt = MakeQuitPromptTemplate();
  auto* back = canvas->AddComponent<BackHandler>();
  back->priority = UIControl::kBackPriority;
  // Without a UIControl the handler returns false, so it doesn't claim the back press.
  back->onBack = [] { return UIControl::_instance && UIControl::_instance->Back(); };
  return out;
}

}  // namespace bf
