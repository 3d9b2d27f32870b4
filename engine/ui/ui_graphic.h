// The base of everything a UI canvas draws: a colour, a raycast flag, a place in the tree.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/canvas.h"
#include "engine/render/sprite.h"  // Multiply(Color, Color)

namespace bf {

class RectTransform;
class UICanvas;

// What a graphic needs to draw itself this frame.
struct UIDrawContext {
  Affine2 pixelFromLocal;  // the element's own space (canvas units, y up) to canvas pixels (y down)
  float alpha = 1;         // product of the canvas groups above it
  float pixelsPerUnit = 1; // the canvas scale: pixels per canvas unit
  UICanvas* canvas = nullptr;
};

class UIGraphic : public Component {
 public:
  Color color = Color::White();
  // Receives pointer hits (and blocks what lies beneath).
  bool raycastTarget = true;
  // A second colour multiplied on top, owned by controls (a button's pressed tint), so code
  // that tweens `color` and a button's tint never fight.
  Color tint = Color::White();

  RectTransform* rectTransform() const;
  // Drawn colour: color × tint × alpha of the groups above.
  Color DrawColor(const UIDrawContext& ctx) const {
    Color c = Multiply(color, tint);
    c.a *= ctx.alpha;
    return c;
  }
  virtual void DrawUI(Canvas& canvas, const UIDrawContext& ctx) = 0;
  // Whether a point in the element's own space hits it (by default: inside its rect).
  virtual bool HitTest(Vec2 local) const;
};

}  // namespace bf
