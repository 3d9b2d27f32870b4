// UI images: a picture (or a plain colour when there is none) filling the element's rect,
// optionally filled only in part, for gauges and timers.
#pragma once
#include <memory>

#include "engine/render/canvas.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_graphic.h"

namespace bf {

enum class ImageType { Simple, Filled };
// Horizontal: from the left (origin 0) or right (1). Vertical: from the bottom (0) or top (1).
// Radial360: a pie sweeping from the bottom (0), right (1), top (2) or left (3), clockwise
// unless fillClockwise is false.
enum class FillMethod { Horizontal, Vertical, Radial360 };

class UIImage : public Copyable<UIImage, UIGraphic> {
 public:
  // The picture (its used rect of the texture); none draws the rect in `color`.
  Sprite sprite;
  // Fits the picture inside the rect keeping its aspect (centred) instead of stretching it.
  bool preserveAspect = false;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;  // 0..1, used when type is Filled
  bool fillClockwise = true;

  // Sizes the rect to the picture's texels (one texel per canvas unit).
  void SetNativeSize();
  // The rectangle the picture covers in the element's space (after preserveAspect).
  Rect DrawRect() const;

  void DrawUI(Canvas& canvas, const UIDrawContext& ctx) override;
  bool HitTest(Vec2 local) const override;
  // A whole picture (not filled in part) is kept at the size shown.
  bool LookKey(std::string& key, std::shared_ptr<const void>& keep) const override;
  bool HashLook(DrawHash& hash) const override;
  // A plain colour over an eighth of the canvas or more (a dim) leaves what later opaque
  // pictures cover.
  bool FillsUnderLater(const UIDrawContext& ctx, int canvasWidth, int canvasHeight) const override;

 private:
  // A radial fill of a picture: the picture with the part outside the pie cleared, kept
  // while the picture and the fill stay the same.
  struct RadialCache {
    Texture source;
    Rect texels;
    int origin = -1;
    float amount = -1;
    bool clockwise = true;
    Image image;
  };
  std::shared_ptr<RadialCache> radial_;
  const Image& RadialImage();
};

}  // namespace bf
