// How stage pieces are drawn: each kind of obstacle has its own fill and outline, so the
// player reads at a glance what a tap can break.
#pragma once
#include "engine/core/math.h"
#include "game/stage_file.h"

namespace bf {

struct StageStyle {
  Color fill;
  Color outline;
  float outlineWidth = 0.05f;  // metres
  int sortingOrder = 0;
};

const StageStyle& StyleOf(StageLook look);

// Lines and markers.
inline constexpr Color kRopeColor = Color::Bytes(236, 226, 200);
inline constexpr float kRopeWidth = 0.035f;
inline constexpr Color kJointLineColor = Color::Bytes(190, 196, 206);
inline constexpr float kJointLineWidth = 0.045f;
inline constexpr Color kMeterColor = Color::Bytes(40, 64, 110, 150);
inline constexpr Color kMeterHighlightColor = Color::Bytes(255, 214, 90, 220);
inline constexpr Color kIronBarColor = Color::Bytes(96, 104, 116);

}  // namespace bf
