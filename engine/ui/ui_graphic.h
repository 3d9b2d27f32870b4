// The base of everything a UI canvas draws: a colour, a raycast flag, a place in the tree.
#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/canvas.h"
#include "engine/render/render_service.h"  // DrawHash
#include "engine/render/sprite.h"  // Multiply(Color, Color)
#include "engine/ui/component_kind.h"

namespace bf {

class RectTransform;
class UICanvas;

// What a graphic needs to draw itself this frame.
struct UIDrawContext {
  Affine2 pixelFromLocal;  // the element's own space (canvas units, y up) to canvas pixels (y down)
  float alpha = 1;         // product of the canvas groups above it
  float pixelsPerUnit = 1; // the canvas scale: pixels per canvas unit
  UICanvas* canvas = nullptr;
  // Drawing into a kept picture: DrawColor gives full alpha, the picture is faded as it is
  // copied (see UIGraphic::LookKey).
  bool fullAlpha = false;
  // Set for a graphic that asked (FillsUnderLater): the pixels that opaque pictures drawn
  // after it this frame will replace, which it may leave alone.
  const RowCover* later = nullptr;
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
    c.a = ctx.fullAlpha ? 1.0f : c.a * ctx.alpha;
    return c;
  }
  virtual void DrawUI(Canvas& canvas, const UIDrawContext& ctx) = 0;
  // A graphic whose drawing is fixed by a few fields (a vector panel, a stretched picture)
  // appends them to key and returns true: the canvas then keeps what it draws as a picture
  // at the size shown and copies it while the look, the size and the place stay the same
  // (engine/render/picture_cache.h). DrawUI must depend on nothing else but the map, the
  // canvas scale and DrawColor, whose alpha is applied as the picture is copied. `keep`
  // holds what the key names by address (a texture). The default: drawn every frame.
  virtual bool LookKey(std::string& key, std::shared_ptr<const void>& keep) const;
  // Everything DrawUI draws, in the element's own space (default: its rect).
  virtual Rect DrawBounds() const;
  // Folds what DrawUI depends on besides the map and DrawColor into hash (an idle frame is
  // then not drawn again); false when it cannot tell. Default: the LookKey, if any.
  virtual bool HashLook(DrawHash& hash) const;
  // A graphic drawn as a large plain fill (a dim over the screen) says so: it is then told
  // what opaque pictures drawn after it will cover (ctx.later). Default: no.
  virtual bool FillsUnderLater(const UIDrawContext& ctx, int canvasWidth, int canvasHeight) const;
  // Whether a point in the element's own space hits it (by default: inside its rect).
  virtual bool HitTest(Vec2 local) const;

 private:
  mutable ShapeKept<RectTransform*> rectTransform_;
};

}  // namespace bf
