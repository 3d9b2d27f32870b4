// The collection's layout, built from the catalogue each time the screen opens: a folder
// with two tabs (cups, faces), one carousel page per grade, the page dots and the draw
// button, the two buy popups and the input lock of the draw. Units are canvas units of the
// 1080 x 1920 reference, y up; edges are anchored so taller phones keep the bars at their
// edges and the pages in the middle.
#include <algorithm>
#include <cmath>
#include <string>

#include "data/catalogue_records.h"
#include "data/resource_control.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "ui/collection/collection.h"
#include "ui/collection/cup_button.h"
#include "ui/collection/cup_effects.h"
#include "ui/collection/face_button.h"
#include "ui/hud/screen_fit.h"
#include "ui/kit/art.h"
#include "ui/kit/circular_slide.h"
#include "ui/kit/popup.h"
#include "ui/kit/prize_art.h"
#include "ui/kit/widgets.h"

namespace bf {

using namespace widgets;
namespace hc = hudcolor;

namespace {

// Page p shows grade p + 1, and BuildCupTab picks its button list from a tiers array with one
// entry per page. Raising this number needs a matching entry there, or the index runs past the
// array.
constexpr int kPages = 3;                 // grades 1 to 3, one page each
// The tabs, the two heading frames, the page window and the face area all take their top offset
// from this value, so changing it moves them together with the folder.
constexpr float kFolderTop = 330;         // below the screen's top edge
constexpr float kFolderBottom = 40;
// A page is 900 wide, so one parked 1500 away has its near edge at 1500 - 450 = 1050 from the
// middle. The page window reaches only 510 to each side at the 1080 reference width.
constexpr float kPageSpacing = 1500;      // pages off a tablet's width when not in the middle
// Three columns of cups take 3 * 280 + 2 * 26 = 892 of the width. Three rows take 952 of the
// height for cups and 1012 for faces, so nine of either fit unshrunk.
constexpr Vec2 kGridArea{900, 1060};      // what a page's grid may cover
constexpr float kGridY = 10;
constexpr Vec2 kCupCell{280, 300};
// Smaller than the cell on purpose: the selection ring adds 22 to each side length, giving 272 x
// 292, which still fits the 280 x 300 cell and so does not touch the neighbours.
constexpr Vec2 kCupFace{250, 270};
constexpr Vec2 kFaceCell{280, 320};
constexpr Vec2 kFaceFace{250, 290};
constexpr Vec2 kCellSpacing{26, 26};
constexpr Color kCellBottom = Color::Bytes(226, 233, 246);
constexpr Color kRingGold = Color::Bytes(255, 190, 40);
constexpr Color kStampGreen = Color::Bytes(40, 178, 92);

// The braces fill ColorSet by position, so the order here must follow its field order. The last
// colour, the text of an unselected tab, is the same for every theme.
UI_collections::ColorSet Theme(Color bg, Color text, Color label, Color unselect) {
  return {bg, text, label, unselect, Color::Bytes(236, 240, 250)};
}

// Five entries keep step with the five names in UI_collections::pageName, which also repeat the
// epic grade from index 2 on. Shorten one and the other no longer matches it by index.
std::vector<UI_collections::ColorSet> Themes() {
  const auto normal = Theme(Color::Bytes(204, 232, 255), Color::Bytes(28, 92, 168), Color::Bytes(98, 180, 255),
                            Color::Bytes(128, 146, 178));
  const auto rare = Theme(Color::Bytes(226, 214, 255), Color::Bytes(88, 52, 176), Color::Bytes(160, 122, 255),
                          Color::Bytes(132, 124, 176));
  const auto epic = Theme(Color::Bytes(255, 234, 196), Color::Bytes(168, 88, 10), Color::Bytes(255, 174, 56),
                          Color::Bytes(176, 148, 120));
  return {normal, rare, epic, epic, epic};
}

// Stretched over the parent, inset by the given edges.
GameObject* Inset(GameObject* parent, const std::string& name, float left, float right, float top, float bottom) {
  GameObject* o = parent->AddChild(name);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 0.5f};
  // With the anchors on the parent's corners, sizeDelta is the difference from the parent's size.
  // For edges 30, 30, 480 and 420 it becomes (-60, -900), and the centre moves by (420 - 480) / 2
  // = -30 to make up for the unequal top and bottom.
  rt->sizeDelta = {-(left + right), -(top + bottom)};
  rt->SetAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
  return o;
}

// A grid for n cells that fits the area: 3 columns up to 9 cells, then 4, shrunk when even
// that is too tall.
GameObject* FittedGrid(GameObject* parent, int n, Vec2 cell) {
  GameObject* grid = Box(parent, "Grid", kCenter, {0, kGridY}, kGridArea);
  auto* layout = grid->AddComponent<GridLayout>();
  layout->columns = n <= 9 ? 3 : 4;
  layout->cell = cell;
  layout->spacing = kCellSpacing;
  // Fewer cells than columns make a narrower block, so the width is measured on the columns really
  // filled. The inner max keeps one column for an empty grid, which would otherwise give a
  // negative width.
  const int cols = std::min(layout->columns, std::max(1, n));
  const float width = cols * cell.x + (cols - 1) * kCellSpacing.x;
  const float height = layout->BlockHeight(n);
  float scale = 1;
  // Both limits go through min, so the stricter one wins and the scale never exceeds 1. Ten cups
  // use 4 columns, 4 * 280 + 3 * 26 = 1198 wide, and shrink to 900 / 1198, about 0.75.
  if (width > kGridArea.x) scale = std::min(scale, kGridArea.x / width);
  if (height > kGridArea.y) scale = std::min(scale, kGridArea.y / height);
  grid->transform.localScale = {scale, scale};
  return grid;
}

// A count text "v / n" with its video icon as first child.
UIText* CountLine(GameObject* parent, Vec2 p) {
  // The object name and the icon's place as first child are relied on elsewhere: UI_itemButton
  // finds its count through the name "Text" and tints child 0 along with it.
  UIText* t = Text(parent, "Text", kCenter, p, {150, 50}, "0 / 0", UI_itemButton::kCountFont, Color::White());
  UIImage* icon = ImageBox(&t->gameObject(), "Icon", kCenter, {-101, 4.6f}, {40, 39}, hudart::Icon("video", 64));
  icon->raycastTarget = false;
  return t;
}

// Makes the tappable face shared by cup and face cells. The name "Button" must stay, because
// UI_itemButton::OnCreate looks it up to get the image it paints and the input handle it listens
// to.
RoundedImage* CellFace(GameObject* cell, Vec2 size) {
  RoundedImage* face = Panel(cell, "Button", kCenter, {0, 0}, size, Color::White(), kCellBottom, 38);
  face->shadow = Color::Bytes(10, 20, 50, 50);
  face->shadowOffset = {0, -8};
  return face;
}

// Builds one cup cell and hands its parts to the UI_itemButton. Children are added back to front:
// face, picture, count, blind, ring. The ring comes after the blind so that its flashes in a draw
// are not dimmed by it.
UI_itemButton* CupCell(GameObject* grid, const Cups& cup, UI_collections* screen) {
  GameObject* cell = Box(grid, cup.cupKey, kCenter, {0, 0}, kCupCell);
  auto* btn = cell->AddComponent<UI_itemButton>();
  btn->cupKey = cup.cupKey;
  btn->parent = screen;
  RoundedImage* face = CellFace(cell, kCupFace);
  // A press here may be the start of a swipe, so the cell gets a raw down/up handle, not a Button.
  // UI_itemButton::StartSteps passes both events to the carousel and selects only when the finger
  // did not drag.
  face->gameObject().AddComponent<UI_customInputHandle>();
  UIImage* icon = ImageBox(cell, "CupIcon", kCenter, {0, 0}, {176, 176}, cup.cupSiluette);
  // Pictures laid over the face must let the finger through, or a tap in the middle of the cell
  // would miss the input handle beneath them.
  icon->raycastTarget = false;
  btn->cupIcon = icon;
  CountLine(cell, UI_itemButton::kCountPos);
  RoundedImage* blind = Panel(cell, "Blind", kCenter, {0, 0}, kCupFace, Color::White(), Color::White(), 38);
  // Starts as fully transparent black, so the cell looks normal until SetBlind fades the alpha up
  // to 0.6.
  blind->color = ResourceControl::colorBlackZero;
  blind->raycastTarget = false;
  btn->blind = blind;
  UIImage* ring = ImageBox(cell, "Selector", kCenter, {0, 0}, kCupFace + Vec2{22, 22},
                           hudart::Ring(296, 46, 12, kRingGold), ResourceControl::colorWhiteZero);
  // The ring's box is taller than it is wide, so the sprite has to stretch to follow the cell's
  // outline.
  ring->preserveAspect = false;
  ring->raycastTarget = false;
  btn->selector = ring;
  return btn;
}

// Face cells sit on a still page with no carousel under them, so a plain Button is enough here.
// The count text goes straight into btn->videoCount.
UI_faceButton* FaceCell(GameObject* grid, const Faces& face) {
  GameObject* cell = Box(grid, face.faceId, kCenter, {0, 0}, kFaceCell);
  auto* btn = cell->AddComponent<UI_faceButton>();
  btn->faceKey = face.faceId;
  RoundedImage* back = CellFace(cell, kFaceFace);
  // The listener holds a Ref and tests it before use, so a click that comes after the cell is gone
  // does nothing.
  back->gameObject().AddComponent<Button>()->AddListener([b = Ref<UI_faceButton>(btn)] {
    if (b) b->Select();
  });
  back->gameObject().AddComponent<PressScale>();
  ImageBox(cell, "Medal", kCenter, {0, 24}, {190, 190}, rewardart::Medal(190))->raycastTarget = false;
  // The first basic frame serves as the thumbnail. A face without such frames gets an empty
  // sprite, since front() on an empty vector is undefined.
  const std::vector<Sprite>& basic = face.GetSprites("cupFaceBasic");
  UIImage* eye = ImageBox(cell, "Eye", kCenter, {0, 24}, {176, 176}, basic.empty() ? Sprite{} : basic.front());
  eye->raycastTarget = false;
  btn->eye = eye;
  btn->videoCount = CountLine(cell, {38, -112});
  UIImage* ring = ImageBox(cell, "SelectFrame", kCenter, {0, 0}, kFaceFace + Vec2{22, 22},
                           hudart::Ring(316, 46, 12, kRingGold), ResourceControl::colorWhiteZero);
  ring->preserveAspect = false;
  ring->raycastTarget = false;
  btn->selectFrame = ring;
  return btn;
}

// A green "OWNED" stamp whose words fade with it.
UIImage* Stamp(GameObject* parent, Vec2 p) {
  UIImage* stamp = ImageBox(parent, "EarnStamp", kCenter, p, {330, 110},
                            hudart::Pill("owned-stamp", 330, 110, Color::Bytes(112, 226, 140), kStampGreen, 40));
  stamp->raycastTarget = false;
  // The stamp starts invisible, and its words take their alpha from it through AlphaFollow, so
  // fading the stamp's colour is enough to show both.
  stamp->color = ResourceControl::colorWhiteZero;
  stamp->gameObject().transform.localRotation = -0.14f;
  UIText* words = Text(&stamp->gameObject(), "Words", kCenter, {0, 6}, {320, 100}, "OWNED", 60);
  words->gameObject().AddComponent<AlphaFollow>()->source = stamp;
  return stamp;
}

// A buy button: the catalogue's button look, an icon and a text (returned through `text`).
UIImage* BuyButton(GameObject* parent, const std::string& name, Vec2 p, const std::string& icon,
                   std::function<void()> onClick, Ref<UIText>& text) {
  // Without a ResourceControl the button is still built, with an empty sprite, so the caller gets
  // a valid image and text in either case.
  ResourceControl* res = ResourceControl::_instance;
  UIImage* img = ImageBox(parent, name, kCenter, p, {340, 130}, res ? res->ableBtnSpr : Sprite{});
  img->preserveAspect = false;
  GameObject* o = &img->gameObject();
  ImageBox(o, "Icon", kCenter, {-104, 4}, {72, 72}, hudart::Icon(icon, 72))->raycastTarget = false;
  UIText* value = Text(o, "Value", kCenter, {38, 4}, {220, 100}, "", 54);
  value->gameObject().AddComponent<FitText>();
  // The value text starts empty and is handed back through the caller's Ref, which is how
  // costGold, videoCount and their face counterparts come to point at the right button.
  text = value;
  o->AddComponent<Button>()->AddListener(std::move(onClick));
  o->AddComponent<PressScale>();
  return img;
}

// Raw pointers used only while the popup is being built. The callers store what must last in the
// Ref fields of UI_collections.
struct PopupParts {
  GameObject* root = nullptr;
  GameObject* card = nullptr;
  UIText* title = nullptr;
};

// A popup over the screen: a dimmer that takes the taps, a card with a ribbon title and a
// close button.
PopupParts PopupCard(GameObject* screen, const std::string& name, std::function<void()> onClose) {
  PopupParts out;
  out.root = Stretch(screen, name);
  // The shade fills the screen and has no listener, so a tap beside the card is swallowed and does
  // not close the popup. Card and shade share this root, so switching it off hides the whole
  // popup.
  out.root->AddComponent<UIImage>()->color = hc::kShade;
  RoundedImage* card = Panel(out.root, "Card", kCenter, {0, 30}, {860, 1020}, Color::White(),
                             Color::Bytes(226, 236, 252), 60);
  card->shadow = Color::Bytes(0, 0, 0, 90);
  card->shadowOffset = {0, -14};
  out.card = &card->gameObject();
  RoundedImage* ribbon = Panel(out.card, "Ribbon", kTop, {0, -10}, {560, 120}, hc::kPinkTop, hc::kPinkBottom, 60);
  ribbon->lip = 10;
  ribbon->raycastTarget = false;
  out.title = Text(&ribbon->gameObject(), "Title", kCenter, {0, 6}, {520, 110}, "", 60);
  RoundButton(out.card, "Close", kTopRight, {-30, -30}, 110, "close", hc::kGreyTop, hc::kGreyBottom, std::move(onClose));
  return out;
}

// Fills the cup half of the popup fields. The picture and the title stay empty here because one
// popup serves every cup. The stamp is added last so that it lies over the cup picture.
void BuildCupPopup(GameObject* screen, UI_collections* c) {
  PopupParts p = PopupCard(screen, "BuyPopup", OnScreen(c, &UI_collections::CloseBuyPopup));
  c->buyPopup = p.root;
  c->popupTitle = p.title;
  ImageBox(p.card, "Glow", kCenter, {0, 150}, {560, 560}, rewardart::Glow(400, Color::Bytes(255, 226, 120, 220)))
      ->raycastTarget = false;
  UIImage* cup = ImageBox(p.card, "CupImage", kCenter, {0, 150}, {420, 420}, Sprite{});
  cup->raycastTarget = false;
  c->cupImage = cup;
  c->cupPopupHint = Text(p.card, "Hint", kCenter, {0, -140}, {760, 60}, UI_collections::kBuyHint, 40,
                         Color::Bytes(90, 104, 130), false);
  // The buttons are 340 wide and centred at -190 and 190, so they span -360 to -20 and 20 to 360,
  // leaving a gap of 40 inside the 860 wide card.
  c->btnVideoShow = BuyButton(p.card, "VideoButton", {-190, -330}, "video",
                              OnScreen(c, &UI_collections::ShowVideoForCurrentCup), c->videoCount);
  c->btnCostGold = BuyButton(p.card, "GoldButton", {190, -330}, "coin",
                             OnScreen(c, &UI_collections::BuyCurrentCupByGold), c->costGold);
  c->cupEarnStamp = Stamp(p.card, {0, 20});
}

// The same arrangement as the cup popup, bound to the face fields and the face handlers. Keep the
// two apart: each pair of buttons acts on its own current item.
void BuildFacePopup(GameObject* screen, UI_collections* c) {
  PopupParts p = PopupCard(screen, "BuyFacePopup", OnScreen(c, &UI_collections::CloseFaceBuyPopup));
  c->buyFacePopup = p.root;
  c->facePopupTitle = p.title;
  ImageBox(p.card, "Medal", kCenter, {0, 150}, {400, 400}, rewardart::Medal(400))->raycastTarget = false;
  UIImage* face = ImageBox(p.card, "FaceImage", kCenter, {0, 150}, {360, 360}, Sprite{});
  face->raycastTarget = false;
  c->faceImage = face;
  c->facePopupHint = Text(p.card, "Hint", kCenter, {0, -140}, {760, 60}, UI_collections::kBuyHint, 40,
                          Color::Bytes(90, 104, 130), false);
  c->btnFaceVideoShow = BuyButton(p.card, "VideoButton", {-190, -330}, "video",
                                  OnScreen(c, &UI_collections::ShowVideoForCurrentFace), c->videoFaceCount);
  c->btnFaceCostGold = BuyButton(p.card, "GoldButton", {190, -330}, "coin",
                                 OnScreen(c, &UI_collections::BuyCurrentFaceByGold), c->costFaceGold);
  c->faceEarnStamp = Stamp(p.card, {0, 20});
}

// A tab: a rounded image tinted by the theme, with its caption.
void Tab(GameObject* screen, const std::string& name, float x, const std::string& caption, std::function<void()> f,
         Ref<UIImage>& image, Ref<UIText>& text) {
  // The tab reaches below the folder's top edge, and the folder is added to the screen after it
  // and so covers its lower part, which makes the two look joined. Both colours are white so that
  // a tint shows unchanged.
  RoundedImage* tab = Panel(screen, name, kTop, {x, -kFolderTop + 40}, {420, 170}, Color::White(), Color::White(), 44);
  tab->gameObject().AddComponent<Button>()->AddListener(std::move(f));
  image = tab;
  text = Text(&tab->gameObject(), "Caption", kTop, {0, -58}, {400, 90}, caption, 60);
}

// Builds the cup side of the folder. Dots, cup lists and carousel pages are all filled in page
// order, so one index p means the same grade in each of them.
void BuildCupTab(GameObject* tab, UI_collections* c, ResourceControl* res) {
  RoundedImage* frame = Panel(tab, "GradeFrame", kTop, {0, -kFolderTop - 80}, {520, 110}, Color::White(),
                              Color::White(), 55);
  frame->raycastTarget = false;
  c->gradeLabelFrame = frame;
  UIText* grade = Text(&frame->gameObject(), "Grade", kCenter, {0, 4}, {500, 100}, "Normal", 64);
  c->gradeLabel = grade;
  // Both fields point at the same text in this layout, so a write through either one changes the
  // one grade label.
  c->tierText = grade;

  // Page dots on a dark pill, the draw button under them.
  RoundedImage* pill = Panel(tab, "PageDots", kBottom, {0, 330}, {200, 56}, hc::kPanel, hc::kPanel, 28);
  pill->raycastTarget = false;
  GameObject* dots = Box(&pill->gameObject(), "Dots", kCenter, {0, 0}, {180, 40});
  auto* dotLayout = dots->AddComponent<GridLayout>();
  dotLayout->columns = kPages;
  dotLayout->cell = {30, 30};
  dotLayout->spacing = {24, 0};
  // White dots take a tint exactly, so dotSelectColor can mark the focused page. Three dots need 3
  // * 30 + 2 * 24 = 138, within the 180 wide box.
  for (int p = 0; p < kPages; ++p)
    c->dots.emplace_back(ImageBox(dots, "Dot" + std::to_string(p), kCenter, {0, 0}, {30, 30}, hudart::Dot(Color::White())));
  // The built-in caption and icon are left empty because the label, the coin and the price are
  // placed separately below. The price needs its own text, which gachaCost points to.
  RoundedImage* draw = PushButton(tab, "Draw", kBottom, {0, 180}, {620, 150}, hc::kPurpleTop, hc::kPurpleBottom, "",
                                  "", 0, OnScreen(c, &UI_collections::OnGachaButton));
  GameObject* d = &draw->gameObject();
  Text(d, "Label", kCenter, {-150, 8}, {240, 110}, "DRAW", 64);
  ImageBox(d, "Coin", kCenter, {20, 8}, {80, 80}, hudart::Icon("coin", 80))->raycastTarget = false;
  UIText* cost = Text(d, "Cost", kCenter, {160, 8}, {190, 110}, "", 60);
  cost->gameObject().AddComponent<FitText>();
  c->gachaButton = d;
  c->gachaCost = cost;

  // The dimmer of the draw lies over everything but the cups.
  GameObject* layerObj = Stretch(tab, "Layer");
  auto* layer = layerObj->AddComponent<UIImage>();
  layer->color = Color{0, 0, 0, 0};
  // The layer only darkens. Taps during a draw are stopped by the TouchLock, so this image must
  // not take them itself.
  layer->raycastTarget = false;
  c->layer = layer;

  // The carousel, clipped to the folder so pages slide in and out of it.
  GameObject* window = Inset(tab, "PageWindow", 30, 30, kFolderTop + 150, 420);
  window->AddComponent<RectMask>();
  GameObject* carouselObj = Stretch(window, "Carousel");
  carouselObj->AddComponent<UIImage>()->color = Color::Clear();  // its whole area takes the finger
  auto* slide = carouselObj->AddComponent<UI_circularSlide>();
  slide->deltaPosition = kPageSpacing;
  carouselObj->AddComponent<CarouselFeel>();
  c->slider = slide;
  GameObject* holder = Box(carouselObj, "Pages", kCenter, {0, 0}, {0, 0});
  // The lists are reached through pointers so that the loop can choose one by page: p = 0 fills
  // tier1 with grade 1, p = 2 fills tier3 with grade 3.
  std::vector<Ref<UI_itemButton>>* tiers[] = {&c->tier1, &c->tier2, &c->tier3};
  for (int p = 0; p < kPages; ++p) {
    GameObject* page = Box(holder, "Page" + std::to_string(p + 1), kCenter, {0, 0}, kGridArea);
    // With no catalogue the list is empty and the page is still made, with its notice instead of
    // cells, so the carousel gets all kPages pages whatever the data holds.
    const std::vector<Cups*> cups = res ? res->GetCupsByGrade(p + 1, false) : std::vector<Cups*>{};
    GameObject* grid = FittedGrid(page, static_cast<int>(cups.size()), kCupCell);
    for (Cups* cup : cups) tiers[p]->emplace_back(CupCell(grid, *cup, c));
    if (cups.empty())
      Text(page, "Empty", kCenter, {0, 0}, {800, 80}, "no cups of this grade yet", 44, Color::Bytes(90, 104, 130),
           false);
    // The order of these entries is the order of the pages, so it has to match the tiers and the
    // dots.
    slide->slidableGroup.emplace_back(page->GetComponent<RectTransform>());
  }
}

// Puts all faces into one grid without pages, so a growing catalogue makes the cells smaller, not
// the pages more. With no ResourceControl the grid is simply empty.
void BuildFaceTab(GameObject* tab, UI_collections* c, ResourceControl* res) {
  RoundedImage* frame = Panel(tab, "FacesFrame", kTop, {0, -kFolderTop - 80}, {520, 110}, hc::kPinkTop,
                              hc::kPinkBottom, 55);
  frame->raycastTarget = false;
  Text(&frame->gameObject(), "Title", kCenter, {0, 4}, {500, 100}, "Faces", 64);
  GameObject* area = Inset(tab, "FaceArea", 30, 30, kFolderTop + 150, 200);
  const int n = res ? static_cast<int>(res->faceData.size()) : 0;
  GameObject* grid = FittedGrid(area, n, kFaceCell);
  // FittedGrid places its grid kGridY above the centre, which suits the cup pages. The face grid
  // is put back to the exact middle of its own area.
  grid->GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
  if (res)
    for (Faces& f : res->faceData) c->facebuttons.emplace_back(FaceCell(grid, f));
}

void BuildTopBar(GameObject* screen, UI_collections* c) {
  UIText* gold = Counter(screen, "Gold", kTopLeft, {220, -110}, {360, 100}, "coin", 90);
  c->goldText = gold;
  // Counter returns its text, so the button is hung on that text's parent. There kRight means the
  // right edge of the counter, not that of the screen.
  RoundButton(gold->gameObject().parent(), "FreeGold", kRight, {-50, 0}, 84, "video", hc::kGreenTop, hc::kGreenBottom,
              OnScreen(c, &UI_collections::OnVideoButton));
  Text(screen, "Title", kTop, {114, -110}, {480, 100}, "COLLECTION", 54);
  RoundButton(screen, "Close", kTopRight, {-110, -110}, 124, "close", hc::kPinkTop, hc::kPinkBottom,
              OnScreen(c, &UI_collections::Close));
}

}  // namespace

// The builder captures nothing and reads ResourceControl when it runs, so each build sees the
// catalogue of that moment. Later children lie over earlier ones, which makes the order of the
// calls below the stacking order: bars and tabs, folder, contents, popups, lock.
Template MakeCollectionTemplate() {
  return {"Collection", [](GameObject& root) {
            root.AddComponent<RectTransform>()->StretchToParent();
            auto* backdrop = root.AddComponent<RoundedImage>();  // takes every tap meant for what lies beneath
            backdrop->cornerRadius = 0;
            backdrop->top = Color::Bytes(40, 62, 118);
            backdrop->bottom = Color::Bytes(16, 26, 60);
            auto* c = root.AddComponent<UI_collections>();
            ResourceControl* res = ResourceControl::_instance;
            c->themeColorset = Themes();
            c->videoNumberUnseen = Color::Bytes(104, 116, 146);
            c->videoNumberSeen = Color::Bytes(236, 120, 30);
            c->buttonAvailableColor = Color::White();
            c->buttonUnavailableColor = Color::Bytes(200, 210, 228);
            c->dotSelectColor = hc::kGold;
            // Grade 3 cups choose their effect from this list by cupId in
            // UI_itemButton::StartSteps, which skips the effect when the list is empty.
            c->legend_particles = MakeTopGradeEffects();

            BuildTopBar(&root, c);
            Tab(&root, "TabCups", -220, "CUPS", OnScreen(c, &UI_collections::MoveTapCup), c->tabCupButton,
                c->textCupButton);
            Tab(&root, "TabFaces", 220, "FACES", OnScreen(c, &UI_collections::MoveTapFace), c->tabFaceButton,
                c->textFaceButton);
            // Added after the tabs so that it overlaps their lower edge, and before the tab
            // contents so that it serves both as background.
            GameObject* folder = Inset(&root, "Folder", 24, 24, kFolderTop, kFolderBottom);
            auto* bg = folder->AddComponent<RoundedImage>();
            bg->cornerRadius = 56;
            bg->raycastTarget = false;
            c->bgFrame = bg;

            GameObject* cupTab = Stretch(&root, "CupTab");
            c->cupTab = cupTab;
            BuildCupTab(cupTab, c, res);
            GameObject* faceTab = Stretch(&root, "FaceTab");
            c->faceTab = faceTab;
            BuildFaceTab(faceTab, c, res);

            BuildCupPopup(&root, c);
            BuildFacePopup(&root, c);
            // A clear image still takes taps, so while this object is active nothing under it can
            // be pressed, popups and close buttons included. It has to remain the last child for
            // that. The back key does not pass through it and is handled in Back.
            GameObject* lock = Stretch(&root, "TouchLock");
            lock->AddComponent<UIImage>()->color = Color::Clear();
            c->touchLock = lock;
            BackTakes(root, OnScreen(c, &UI_collections::Back));
          }};
}

}  // namespace bf
