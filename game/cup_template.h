// The in-game cup, built in code from its shape: a dynamic body with solid walls (and
// handle, stem and foot where the shape has them), the inner outline the liquid is counted
// in, a trigger under the base that feels the goal, the liquid emitter with its 100 fill
// positions (kept inactive until the cup starts), the "Eye" sprite the face is shown on,
// the cup's own pictures behind and in front of the liquid, and the splash.
//
// Local frame: the cup frame of data/cup_shape.h (lowest point at y = -kCupBase).
#pragma once
#include <string>
#include <vector>

#include "data/cup_art.h"
#include "data/cup_shape.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

namespace bf {

struct CupLook {
  std::string key = "CUP_001";  // names the template ("Cup_" + key)
  CupShape shape;               // colliders, outline, fill places
  CupPaint paint;               // the glass behind the liquid, walls and print in front
  Color liquid = Color::Bytes(74, 168, 255);  // the splash's drops
  bool splash = true;           // hasSatEffect
};

// Child names inside the template.
inline constexpr const char* kCupEyeName = "Eye";
inline constexpr const char* kCupOutlineName = "Outline";
inline constexpr const char* kCupBottomName = "Bottom";
inline constexpr const char* kCupEmitterName = "Emitter";

inline constexpr const char* kCupBackName = "Glass";
inline constexpr const char* kCupFrontName = "Front";

// 100 fill positions inside the outline, staggered rows from the floor up.
std::vector<Vec3> CupFillPositions(const CupLook& look);
// The template the catalogue keeps as a cup's cupIngamePrefab.
Template MakeCupTemplate(const CupLook& look);
// The splash spawned where the cup hits something.
Template MakeSplashTemplate(Color tint);

}  // namespace bf
