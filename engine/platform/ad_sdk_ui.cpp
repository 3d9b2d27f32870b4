/*
 * Builds overlay interfaces entirely from code: a root canvas, boxes placed under it, and pictures
 * painted in software to fit them. Callers give sizes in canvas units; the painting helpers turn
 * them into pixels with the scale of the current screen, and the sprite carries that scale back.
 * Object helpers add a child and return it, while the image and text helpers add a component to an
 * object that already exists, so a box has to be sized before it is painted.
 */
#include "engine/platform/ad_sdk_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/render_service.h"
#include "engine/ui/ui_canvas.h"

namespace bf::overlay {

namespace {

// Shared by MakeCanvas and PixelsPerUnit. The two must use the same values, or pictures would be
// painted at a different scale from the canvas that shows them.
constexpr Vec2 kReference{1080, 1920};
constexpr float kMatch = 0.5f;

std::string Key(const std::string& name, std::initializer_list<float> values) {
  std::string k = name;
  char buf[24];
  for (float v : values) {
    std::snprintf(buf, sizeof buf, ":%.3g", v);
    k += buf;
  }
  return k;
}

float ColorKey(Color c) {
  return std::round(c.r * 255) * 16777216.0f + std::round(c.g * 255) * 65536.0f +
         std::round(c.b * 255) * 256.0f + std::round(c.a * 255);
}

// Points of the unit box (x right, y down) scaled into a pixel box.
std::vector<Vec2> InBox(Rect box, std::initializer_list<Vec2> unit) {
  std::vector<Vec2> out;
  for (Vec2 u : unit) out.push_back({box.x + u.x * box.w, box.y + u.y * box.h});
  return out;
}

// The inside of the cup between two heights (unit y, down), as a polygon.
std::vector<Vec2> Inside(Rect box, float yTop, float yBottom) {
  // The inner walls run from (0.13, 0.04) to (0.255, 0.915) and mirrored.
  auto xLeft = [](float y) { return 0.13f + (y - 0.04f) / (0.915f - 0.04f) * (0.255f - 0.13f); };
  // The wall is a straight line, so the left x at each height gives the right one as 1 - x. At y
  // 0.12 the left wall is at about 0.141 and the right at 0.859; at 0.915 they are at 0.255 and
  // 0.745.
  float l0 = xLeft(yTop), l1 = xLeft(yBottom);
  return InBox(box, {{l0, yTop}, {1 - l0, yTop}, {1 - l1, yBottom}, {l1, yBottom}});
}

// Heights of a full cup's liquid in the unit box, y down. The top stays below the rim at 0.04, and
// the bottom is where the inner walls end.
constexpr float kLiquidTop = 0.12f, kLiquidBottom = 0.915f;

}  // namespace

float PixelsPerUnit(Scene& scene) {
  // The scaler is a local one, attached to no object, used just for its formula. The answer holds
  // for the present screen size, so it has to be asked for again after a resize.
  auto& render = scene.GetService<RenderService>();
  CanvasScaler s;
  s.referenceResolution = kReference;
  s.matchWidthOrHeight = kMatch;
  return s.ScaleFactor(render.screenWidth(), render.screenHeight());
}

Vec2 CanvasUnits(Scene& scene) {
  auto& render = scene.GetService<RenderService>();
  float ppu = PixelsPerUnit(scene);
  return {static_cast<float>(render.screenWidth()) / ppu, static_cast<float>(render.screenHeight()) / ppu};
}

// The canvas components are in place before fill runs, so fill can add children to a finished
// root; an empty fill leaves a bare canvas. The lambda captures by reference and is valid only
// while this call runs.
GameObject* MakeCanvas(Scene& scene, const std::string& name, int sortOrder,
                       const std::function<void(GameObject& root)>& fill) {
  return scene.Instantiate({name, [&](GameObject& root) {
                              root.AddComponent<RectTransform>();
                              auto* scaler = root.AddComponent<CanvasScaler>();
                              scaler->referenceResolution = kReference;
                              scaler->matchWidthOrHeight = kMatch;
                              root.AddComponent<UICanvas>()->sortOrder = sortOrder;
                              if (fill) fill(root);
                            }});
}

GameObject* Box(GameObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                Vec2 position, Vec2 size) {
  GameObject* o = parent.AddChild(name);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(position);
  return o;
}

// The anchor serves as the pivot too: a box anchored to a corner of the parent has its own
// matching corner there, and position moves it from that point. With {0.5, 0.5} and no offset it
// is centred.
GameObject* Place(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  return Box(parent, name, anchor, anchor, anchor, position, size);
}

GameObject* Fill(GameObject& parent, const std::string& name) {
  GameObject* o = parent.AddChild(name);
  o->AddComponent<RectTransform>()->StretchToParent();
  return o;
}

UIImage* Tint(GameObject& obj, Color c) {
  auto* img = obj.AddComponent<UIImage>();
  img->color = c;
  return img;
}

UIImage* Picture(GameObject& obj, const std::string& name, Vec2 size,
                 const std::function<void(Canvas& c, float pixelsPerUnit)>& draw) {
  float ppu = PixelsPerUnit(obj.scene());
  // Rounded up so that a fraction of a pixel is not cut off, and kept between 1 and 4096 so that
  // the image is never empty or huge. A side of 97 units at 0.5 pixels per unit gives 48.5, so 49
  // pixels.
  int w = std::clamp(static_cast<int>(std::ceil(size.x * ppu)), 1, 4096);
  int h = std::clamp(static_cast<int>(std::ceil(size.y * ppu)), 1, 4096);
  auto image = ArtLibrary::Get().Shape("overlay:" + name, w, h, [&] {
    Canvas c(w, h);
    draw(c, ppu);
    return std::move(c.image());
  });
  auto* img = obj.AddComponent<UIImage>();
  img->sprite = Sprite::Create(image, ppu, {0.5f, 0.5f}, name);
  return img;
}

UIImage* Rounded(GameObject& obj, float radius, Color top, Color bottom, Color outline, float outlineWidth) {
  // The size is read from the object's RectTransform, which must therefore exist and have its
  // final sizeDelta by now. Place gives such an object. Radius and outline width come in canvas
  // units and are turned into pixels while drawing.
  Vec2 size = obj.GetComponent<RectTransform>()->sizeDelta;
  std::string name = Key("rounded", {size.x, size.y, radius, ColorKey(top), ColorKey(bottom),
                                     ColorKey(outline), outlineWidth});
  return Picture(obj, name, size, [&](Canvas& c, float ppu) {
    float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    ShapeStyle style{Paint::LinearGradient({0, 0}, top, {0, h}, bottom), outline, outlineWidth * ppu};
    Image shape = art::RoundedRect(c.width(), c.height(), radius * ppu, style);
    c.DrawImage(shape, Rect{0, 0, w, h}, Color::White());
  });
}

UIText* Label(GameObject& obj, const std::string& text, float fontSize, Color color, bool bold,
              TextAnchor alignment) {
  auto* t = obj.AddComponent<UIText>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  t->alignment = alignment;
  return t;
}

Button* PillButton(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& label, Color fill, Color labelColor, std::function<void()> onClick) {
  GameObject* o = Place(parent, name, anchor, position, size);
  Color lower = Lerp(fill, Color::Black(), 0.12f);
  // The darker end of the gradient keeps the alpha of the fill, so a translucent pill is equally
  // translucent from top to bottom.
  lower.a = fill.a;
  // A radius of half the height makes the ends full half circles: a pill 100 high gets a radius of
  // 50, and its label a font size of 42.
  Rounded(*o, size.y * 0.5f, fill, lower);
  auto* button = o->AddComponent<Button>();
  button->AddListener(std::move(onClick));
  Label(*Fill(*o, "Label"), label, size.y * 0.42f, labelColor, true);
  return button;
}

Button* CloseButton(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, float diameter,
                    Color fill, Color cross, std::function<void()> onClick) {
  GameObject* o = Place(parent, name, anchor, position, {diameter, diameter});
  std::string key = Key("close", {diameter, ColorKey(fill), ColorKey(cross)});
  Picture(*o, key, {diameter, diameter}, [&](Canvas& c, float) {
    float d = static_cast<float>(c.width());
    c.FillCircle({d * 0.5f, d * 0.5f}, d * 0.5f, fill);
    // All measures are fractions of the image's width, so the scale argument is not needed. In an
    // image 100 pixels wide the strokes run between 32 and 68 and are 9 thick, well inside the
    // disc.
    float a = d * 0.32f, b = d * 0.68f, width = d * 0.09f;
    std::vector<Vec2> one{{a, a}, {b, b}}, two{{b, a}, {a, b}};
    c.StrokePolyline(one, width, cross);
    c.StrokePolyline(two, width, cross);
  });
  auto* button = o->AddComponent<Button>();
  button->AddListener(std::move(onClick));
  return button;
}

GameObject* AdBadge(GameObject& parent, Vec2 anchor, Vec2 position, bool personalised) {
  const std::string text = personalised ? "Ad" : "Ad \xC2\xB7 not personalised";
  // The width here is provisional: the text has to exist before it can be measured.
  GameObject* o = Place(parent, "AdBadge", anchor, position, {96, 56});
  UIText* label = Label(*Fill(*o, "Text"), text, 34, palette::kInk, true);
  // As wide as its words (a fixed guess when no font is found).
  float width = label->PreferredSize().x;
  // The 36 is the margin of both sides together, so words 200 wide give a badge of 236.
  o->GetComponent<RectTransform>()->sizeDelta.x = width > 0 ? width + 36 : (personalised ? 96.0f : 440.0f);
  // Painted only now because Rounded takes its size from sizeDelta, which the line above has just
  // changed.
  Rounded(*o, 14, palette::kAmber, palette::kAmber)->raycastTarget = false;
  return o;
}

// Paints the liquid of a full cup. DrawCup cuts it down to the level wanted.
void DrawCupLiquid(Canvas& c, Rect box, Color liquid) {
  Color deep = Lerp(liquid, Color::Black(), 0.25f);
  c.FillPolygon(Inside(box, kLiquidTop, kLiquidBottom),
                Paint::LinearGradient({0, box.y}, liquid, {0, box.y + box.h}, deep));
  // The surface and a few bubbles.
  c.FillPolygon(Inside(box, kLiquidTop, kLiquidTop + 0.035f), Lerp(liquid, Color::White(), 0.45f));
  const Vec2 bubbles[] = {{0.40f, 0.62f}, {0.58f, 0.45f}, {0.50f, 0.78f}, {0.63f, 0.70f}};
  // Radii are fractions of the box's width alone, so the bubbles stay round in a box that is not
  // square.
  const float sizes[] = {0.030f, 0.022f, 0.018f, 0.026f};
  for (int i = 0; i < 4; ++i) {
    c.FillCircle({box.x + bubbles[i].x * box.w, box.y + bubbles[i].y * box.h}, sizes[i] * box.w,
                 Color::White().WithAlpha(0.35f));
  }
}

void DrawCup(Canvas& c, Rect box, Color liquid, float level, int parts) {
  const auto outer = InBox(box, {{0.08f, 0.04f}, {0.92f, 0.04f}, {0.78f, 0.96f}, {0.22f, 0.96f}});
  // Glass: a pale body, the liquid, then the rim and walls over it.
  if (parts & kCupBody) c.FillPolygon(Inside(box, 0.04f, kLiquidBottom), palette::kFoam.WithAlpha(0.30f));
  if ((parts & kCupLiquid) && level > 0) {
    // The level is mapped onto the liquid's height: 1 gives 0.12, 0.5 gives 0.5175, and values
    // above 1 count as full. A level of 0 or less has already been skipped.
    float top = kLiquidBottom - std::clamp(level, 0.0f, 1.0f) * (kLiquidBottom - kLiquidTop);
    // The full liquid goes on a layer of the same size as the target, then is copied at the same
    // place through a clip that starts at the surface. The shading and bubbles so keep their place
    // while the level changes.
    Canvas layer(c.width(), c.height());
    DrawCupLiquid(layer, box, liquid);
    c.PushClip(Rect{0, box.y + top * box.h, static_cast<float>(c.width()), box.h});
    c.DrawImage(layer.image(), Rect{0, 0, static_cast<float>(c.width()), static_cast<float>(c.height())},
                Color::White());
    c.PopClip();
  }
  // Without the glass flag the drawing ends here, so that the body or liquid can be painted alone,
  // with no outline or shine.
  if (!(parts & kCupGlass)) return;
  c.StrokePolyline(outer, box.w * 0.045f, palette::kInk, true);
  const auto shine = InBox(box, {{0.19f, 0.12f}, {0.25f, 0.12f}, {0.31f, 0.80f}, {0.27f, 0.80f}});
  c.FillPolygon(shine, Color::White().WithAlpha(0.55f));
}

GameObject* PromptCard(Scene& scene, GameObject& root, float height, Vec2& size) {
  Tint(*Fill(root, "Backdrop"), palette::kNight.WithAlpha(0.80f));
  const Vec2 screen = CanvasUnits(scene);
  // Leaves at least 40 units free on each side: a screen 1080 wide gets the full 900, one 800 wide
  // gets 720. The size goes back to the caller, who needs the real width to lay out the card; the
  // height is used as given.
  size = {std::min(900.0f, screen.x - 80), height};
  GameObject* card = Place(root, "Card", {0.5f, 0.5f}, {0, 0}, size);
  Rounded(*card, 48, palette::kPaper, Color::Bytes(228, 236, 252));
  return card;
}

}  // namespace bf::overlay
