/*
 * Assembles screen parts as child objects and keeps them laid out while they live. The
 * point-anchored builders all rest on Box: Text, Panel and ImageBox add one component to it, and
 * the buttons and Counter combine those three. The grid, scroller, text fitting and carousel
 * scaling recheck their state every frame, so they follow changes in children, text or canvas
 * scale without being told. Sizes inside a widget are shares of the size passed in, so it keeps
 * its proportions.
 */
#include "ui/kit/widgets.h"

#include <algorithm>
#include <cmath>

#include "data/resource_control.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_canvas.h"

namespace bf {

namespace widgets {

GameObject* Box(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s) {
  GameObject* o = parent->AddChild(name);
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetPoint(anchor, p, s);
  rt->pivot = {0.5f, 0.5f};  // p is where the centre sits
  return o;
}

GameObject* Stretch(GameObject* parent, const std::string& name) {
  GameObject* o = parent->AddChild(name);
  o->AddComponent<RectTransform>()->StretchToParent();
  return o;
}

UIText* Text(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, const std::string& text,
             float fontSize, Color color, bool bold) {
  auto* t = Box(parent, name, anchor, p, s)->AddComponent<UIText>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  return t;
}

RoundedImage* Panel(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, Color top,
                    Color bottom, float radius) {
  auto* img = Box(parent, name, anchor, p, s)->AddComponent<RoundedImage>();
  img->top = top;
  img->bottom = bottom;
  img->cornerRadius = radius;
  return img;
}

UIImage* ImageBox(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, const Sprite& sprite,
               Color color) {
  auto* img = Box(parent, name, anchor, p, s)->AddComponent<UIImage>();
  img->sprite = sprite;
  img->color = color;
  img->preserveAspect = true;
  return img;
}

RoundedImage* PushButton(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, Color top,
                         Color bottom, const std::string& icon, const std::string& label, float fontSize,
                         std::function<void()> onClick) {
  // Half the shorter side rounds the ends fully. A 300 x 100 button gets radius 50, a lip of 9 and
  // a shadow 6 below it.
  RoundedImage* face = Panel(parent, name, anchor, p, s, top, bottom, std::min(s.x, s.y) * 0.5f);
  face->lip = std::min(s.x, s.y) * 0.09f;
  face->shadow = Color::Bytes(10, 20, 50, 70);
  face->shadowOffset = {0, -s.y * 0.06f};
  GameObject& o = face->gameObject();
  const float iconSize = std::min(s.x, s.y) * 0.56f;
  const bool both = !icon.empty() && !label.empty();
  if (!icon.empty()) {
    // On that 300 x 100 button an icon with a label sits at x -95, and the label's box is moved 30
    // to the right to make room. Alone, either one is centred. Both sit 4 above the middle, away
    // from the lip.
    Vec2 at = both ? Vec2{-s.x * 0.5f + s.y * 0.55f, s.y * 0.04f} : Vec2{0, s.y * 0.04f};
    widgets::ImageBox(&o, "Icon", kCenter, at, {iconSize, iconSize}, hudart::Icon(icon, static_cast<int>(iconSize)));
  }
  if (!label.empty()) {
    Vec2 at = both ? Vec2{s.y * 0.3f, s.y * 0.04f} : Vec2{0, s.y * 0.04f};
    Text(&o, "Label", kCenter, at, {s.x, s.y}, label, fontSize);
  }
  auto* button = o.AddComponent<Button>();
  if (onClick) button->AddListener(std::move(onClick));
  return face;
}

Button* ButtonOf(GameObject& o) { return o.GetComponent<Button>(); }

RoundedImage* RoundButton(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, float size,
                          const std::string& icon, Color top, Color bottom, std::function<void()> onClick) {
  // Equal sides turn the pill into a circle. The font size of 0 goes unused because the label is
  // empty.
  return PushButton(parent, name, anchor, p, {size, size}, top, bottom, icon, "", 0, std::move(onClick));
}

UIText* Counter(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, const std::string& icon,
                float reserveRight) {
  RoundedImage* pill = Panel(parent, name, anchor, p, s, hudcolor::kPanel, hudcolor::kPanel, s.y * 0.5f);
  GameObject* o = &pill->gameObject();
  const float iconSize = s.y * 0.92f;
  ImageBox(o, "Icon", kLeft, {s.y * 0.5f, 2}, {iconSize, iconSize}, hudart::Icon(icon, static_cast<int>(iconSize)));
  // For a 260 x 60 pill with 40 reserved, the text starts at 70 and is 140 wide, ending at 210: 10
  // units of margin, then the reserved room.
  UIText* t = Text(o, "Value", kLeft, {s.y + 10, 0}, {s.x - s.y - 20 - reserveRight, s.y}, "0", s.y * 0.52f);
  t->alignment = TextAnchor::MiddleLeft;
  // Box centres its pivot; moving it to the left edge makes the x given above the start of the
  // text instead of its middle.
  t->rectTransform()->pivot = {0, 0.5f};
  t->gameObject().AddComponent<FitText>();
  return t;
}

}  // namespace widgets

// ---- grid ---------------------------------------------------------------------------------

float GridLayout::BlockHeight(int n) const {
  if (n <= 0 || columns <= 0) return 0;
  // Rounds up so a part-filled row counts: 10 children in 4 columns make 3 rows, which with cells
  // of 100 and gaps of 10 is 320 high.
  const int rows = (n + columns - 1) / columns;
  return rows * cell.y + (rows - 1) * spacing.y;
}

void GridLayout::Apply() {
  GameObject& self = gameObject();
  // Run every frame: the list is kept, and the grid's rectangle worked out once.
  static thread_local std::vector<RectTransform*> items;
  // The list is shared by all grids on a thread, so it must start empty. Children that are dead or
  // lack a RectTransform are skipped and leave no gap.
  items.clear();
  for (size_t i = 0; i < self.childCount(); ++i)
    if (GameObject* c = self.GetChild(i); c->IsAlive())
      if (auto* rt = RectTransformOf(c)) items.push_back(rt);
  const int n = static_cast<int>(items.size());
  if (n == 0 || columns <= 0) return;
  // Fewer children than columns narrow the block, so a short single row is still centred: two
  // cells of 100 with a gap of 10 land at -55 and 55.
  const int cols = std::min(columns, n);
  const float width = cols * cell.x + (cols - 1) * spacing.x;
  const float height = BlockHeight(n);
  const float top = fromTop ? 0 : height * 0.5f;
  // The anchor has to match `top`: y counts down from the upper edge when `fromTop` is set, and
  // from half the block's height above the centre otherwise.
  const Vec2 anchor = fromTop ? Vec2{0.5f, 1} : Vec2{0.5f, 0.5f};
  const RectTransform* own = RectTransformOf(&self);
  const Rect within = own ? own->rect() : Rect{};
  for (int i = 0; i < n; ++i) {
    const int row = i / columns, col = i % columns;
    const float x = -width * 0.5f + cell.x * 0.5f + col * (cell.x + spacing.x);
    const float y = top - cell.y * 0.5f - row * (cell.y + spacing.y);
    RectTransform* rt = items[i];
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = {0.5f, 0.5f};
    rt->SetAnchoredPosition({x, y}, within);
  }
}

// ---- drag scroller ------------------------------------------------------------------------

float DragScroll::MaxOffset() const {
  RectTransform* c = content.Get();
  auto* view = gameObject().GetComponent<RectTransform>();
  if (!c || !view) return 0;
  // A grid can be taller than its own rect, so its block height is used when there is one. A block
  // of 320 in a window of 200 can move 120; content that fits gives 0 and stays put.
  float h = c->size().y;
  if (auto* grid = c->gameObject().GetComponent<GridLayout>())
    h = grid->BlockHeight(static_cast<int>(c->gameObject().childCount()));
  return std::max(0.0f, h - view->size().y);
}

void DragScroll::OnDrag(const PointerData& e) {
  UICanvas* canvas = CanvasOf(gameObject());
  const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1;
  // Finger travel is in pixels and the offset in canvas units: 30 pixels at scale 2 move the list
  // 15. The offset is written straight to the content's y, so its resting place is y 0.
  offset_ = std::clamp(offset_ + e.delta.y / scale, 0.0f, MaxOffset());
  if (RectTransform* c = content.Get()) c->SetAnchoredY(offset_);
}

void DragScroll::Update() {
  const float held = std::clamp(offset_, 0.0f, MaxOffset());
  if (held != offset_) {
    offset_ = held;
    if (RectTransform* c = content.Get()) c->SetAnchoredY(offset_);
  }
}

// ---- small looks ----------------------------------------------------------------------------

void AlphaFollow::Update() {
  auto* self = gameObject().GetComponent<UIGraphic>();
  UIGraphic* from = source.Get();
  // Taking the source's tint as well as its colour passes on a fade the source itself follows: 0.5
  // x 0.8 shows as 0.4.
  if (self && from) self->tint.a = from->color.a * from->tint.a;
}

void FitText::Apply() {
  auto* text = gameObject().GetComponent<UIText>();
  RectTransform* rt = text ? text->rectTransform() : nullptr;
  if (!rt) return;
  // The size found on the first run becomes the upper limit. A font size set on the text later is
  // overwritten at the next refit.
  if (maxFontSize <= 0) maxFontSize = text->fontSize;
  const float width = rt->rect().w;
  // Measuring is skipped until the words or the width change; other changes to the text don't
  // trigger a refit.
  if (text->text == fitted_ && width == fittedWidth_) return;
  fitted_ = text->text;
  fittedWidth_ = width;
  // Measured at full size first, so a text that got shorter grows back.
  text->fontSize = maxFontSize;
  const float wide = text->PreferredSize().x;
  if (!(wide > width && width > 0)) return;
  // A text 200 wide at size 30 in a width of 140 goes to 21. A width of 0 skips this and keeps the
  // full size.
  text->fontSize = maxFontSize * width / wide;
  // Glyph sizes round to whole pixels: step down until it really fits.
  while (text->fontSize > 1 && text->PreferredSize().x > width) text->fontSize -= 1;
}

void ChapterLook::OnStart() {
  ResourceControl* res = ResourceControl::_instance;
  auto* img = gameObject().GetComponent<UIImage>();
  if (!res || !img) return;
  if (kind == Kind::Background && !res->bgList.empty())
    img->sprite = res->bgList[static_cast<size_t>(chapter) % res->bgList.size()];
  if (kind == Kind::ThemeColor && !res->themecolors.empty())
    img->color = res->themecolors[static_cast<size_t>(chapter) % res->themecolors.size()].buttonSelectedColor;
}

void CarouselFeel::Apply() {
  auto* slide = gameObject().GetComponent<UI_circularSlide>();
  UICanvas* canvas = CanvasOf(gameObject());
  if (!slide || !canvas || canvas->scaleFactor() <= 0) return;
  // At scale 2 the factor is 0.75, so 100 pixels of finger move the pages 75 units, which is 150
  // pixels, the same as at scale 1. This overwrites any value set on the carousel itself.
  slide->touchDeltaMagnify = travelPerPixelAtScaleOne / canvas->scaleFactor();
}

void PressScale::OnPointerDown(const PointerData&) {
  // The running tween is stopped first, or a quick press and release would leave two tweens
  // pulling at one scale.
  press_.Kill();
  press_ = TweenScale(&gameObject(), pressed, 0.08f).SetEase(Ease::OutQuad);
}

void PressScale::OnPointerUp(const PointerData&) {
  press_.Kill();
  // Returns to exactly 1, so the object's resting scale has to be 1. OutBack swings slightly past
  // it before settling.
  press_ = TweenScale(&gameObject(), 1.0f, 0.15f).SetEase(Ease::OutBack);
}

void PressScale::OnDisable() {
  // Without a press there is nothing to undo, and the object's scale is left alone. Otherwise a
  // tween cut off by hiding would leave the object shrunken.
  if (!press_) return;
  press_.Kill();
  press_ = {};
  gameObject().transform.localScale = {1, 1};
}

}  // namespace bf
