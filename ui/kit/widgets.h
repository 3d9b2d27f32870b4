// Builders for the HUD's screen templates: boxes, texts, rounded panels, buttons with icons
// and labels, and two small layout helpers (a grid that places its children and a vertical
// drag scroller for long lists).
#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "ui/kit/circular_slide.h"
#include "ui/kit/art.h"

namespace bf {

class Button;

namespace widgets {

// Anchors as a designer names them.
inline constexpr Vec2 kTop{0.5f, 1}, kBottom{0.5f, 0}, kCenter{0.5f, 0.5f}, kTopLeft{0, 1}, kTopRight{1, 1},
    kLeft{0, 0.5f}, kRight{1, 0.5f}, kBottomLeft{0, 0}, kBottomRight{1, 0};

// A child with point anchors at `anchor`, its centre at p from there, of size s.
GameObject* Box(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s);
// A child stretched over its parent.
GameObject* Stretch(GameObject* parent, const std::string& name);
UIText* Text(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, const std::string& text,
             float fontSize, Color color = Color::White(), bool bold = true);
RoundedImage* Panel(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, Color top,
                    Color bottom, float radius);
UIImage* ImageBox(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, const Sprite& sprite,
               Color color = Color::White());
// A round or pill button: a raised gradient panel with an optional icon and label; `onClick`
// runs on a tap. Returns the panel (the button's own image).
RoundedImage* PushButton(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, Color top,
                         Color bottom, const std::string& icon, const std::string& label, float fontSize,
                         std::function<void()> onClick);
Button* ButtonOf(GameObject& o);
// A round button with an icon.
RoundedImage* RoundButton(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, float size,
                          const std::string& icon, Color top, Color bottom, std::function<void()> onClick);
// A dark translucent pill holding an icon and a number (its text, returned, shrinks to fit);
// `reserveRight` keeps room at the right end for a button on the pill.
UIText* Counter(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s, const std::string& icon,
                float reserveRight = 0);

}  // namespace widgets

// Places its children in a grid by sibling index, the whole block centred in this element:
// `columns` per row, cells of `cell` with `spacing` between them. Layout runs when created
// and every frame (children come and go).
class GridLayout : public Copyable<GridLayout> {
 public:
  int columns = 4;
  Vec2 cell{100, 100};
  Vec2 spacing{10, 10};
  // Rows grow down from the top of this element instead of being centred.
  bool fromTop = false;
  void Apply();
  // Height of the laid-out block for n children.
  float BlockHeight(int n) const;
  void OnCreate() override { Apply(); }
  void Update() override { Apply(); }
};

// A vertical list window: dragging moves `content` up and down, held inside the window.
class DragScroll : public Copyable<DragScroll>, public DragHandler {
 public:
  Ref<RectTransform> content;
  void OnDrag(const PointerData& e) override;
  void Update() override;  // keeps the content inside when it shrinks
  void RemapRefs(const RefRemap& m) override { content.Remap(m); }
  float offset() const { return offset_; }

 private:
  float MaxOffset() const;
  float offset_ = 0;
};

// Shows the alpha of another graphic on this one (through `tint`, so code that sets this
// graphic's own colour keeps working): icons on option buttons fade with their button.
class AlphaFollow : public Copyable<AlphaFollow> {
 public:
  Ref<UIGraphic> source;
  void Update() override;
  void RemapRefs(const RefRemap& m) override { source.Remap(m); }
};

// Gives its object's image the look of chapter `chapter` when the scene starts: the
// chapter's background picture, or its selected-button colour.
class ChapterLook : public Copyable<ChapterLook> {
 public:
  enum class Kind { Background, ThemeColor };
  Kind kind = Kind::Background;
  int chapter = 0;
  void OnStart() override;
};

// Keeps a carousel's drag the same share of the screen on every screen size: the carousel
// counts finger travel in pixels and moves its pages in canvas units, so its travel per
// pixel follows the canvas scale.
class CarouselFeel : public Copyable<CarouselFeel> {
 public:
  float travelPerPixelAtScaleOne = 1.5f;
  void OnCreate() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();
};

// Shrinks its text below the authored size while the text is wider than its rect, so a
// long count (six digits of gold) stays inside its pill instead of running under a button.
class FitText : public Copyable<FitText> {
 public:
  float maxFontSize = 0;  // the text's own size when 0
  void OnCreate() override { Apply(); }
  void Update() override { Apply(); }
  void Apply();

 private:
  std::string fitted_;
  float fittedWidth_ = -1;
};

// Presses in a little while a finger is down on its object. A button whose tap hides it (a
// stage button starting its stage) is back at its full size when it shows again.
class PressScale : public Copyable<PressScale>, public PointerDownHandler, public PointerUpHandler {
 public:
  float pressed = 0.93f;
  PressScale() = default;
  // A copy presses on its own: it does not share the original's tween.
  PressScale(const PressScale& o) : Copyable<PressScale>(o), pressed(o.pressed) {}
  void OnPointerDown(const PointerData&) override;
  void OnPointerUp(const PointerData&) override;
  void OnDisable() override;

 private:
  TweenHandle press_;
};

}  // namespace bf
