// How stage pieces are drawn: each kind of obstacle has its own fill, outline and marks, so
// the player reads at a glance what a tap can break (warm pieces with a crack) and what stays
// (cool metal with rivets), where the goal is (a finish band) and what moves (wings, arrows).
#pragma once
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "game/stage_file.h"

namespace bf {

class GameObject;

struct StageStyle {
  Color fill;
  Color outline;
  float outlineWidth = 0.05f;  // metres
  int sortingOrder = 0;
};

const StageStyle& StyleOf(StageLook look);

// An obstacle's shape in its kind's style, with the marks that tell the kinds apart. The
// marks fade with the shape's `color` when the piece breaks.
class StageLookRenderer : public Copyable<StageLookRenderer, ShapeRenderer> {
 public:
  StageLook look = StageLook::Breakable;
  bool breakable = true;  // a tap breaks it: the crack mark
  bool floats = false;    // it glides between way points: wings, whatever its look
  bool rises = false;     // anti-gravity: arrows up, whatever its look
  void Draw(Canvas& canvas, const Affine2& worldToPixel) override;
  bool HashFrame(DrawHash& hash, bool skipHidden) override;
  // Wings, knots and arrows reach a little beyond the shape.
  bool PixelBounds(const Affine2& worldToPixel, Rect& pixels) override {
    return ShapeBounds(worldToPixel, 0.3f + radius * 0.2f, pixels);
  }
};

// Adds the renderer for a piece of this look (shape still to be set).
StageLookRenderer* AddStageLook(GameObject& go, StageLook look, bool breakable);

// Lines and markers.
inline constexpr Color kRopeColor = Color::Bytes(196, 150, 96);
inline constexpr float kRopeWidth = 0.045f;
inline constexpr Color kJointLineColor = Color::Bytes(150, 160, 176);
inline constexpr float kJointLineWidth = 0.045f;
inline constexpr Color kMeterColor = Color::Bytes(43, 52, 64, 150);
inline constexpr Color kMeterHighlightColor = Color::Bytes(255, 214, 90, 220);
inline constexpr Color kIronBarColor = Color::Bytes(84, 92, 106);
inline constexpr Color kIronBarEdge = Color::Bytes(200, 120, 50);  // the warm edge of what breaks

}  // namespace bf
