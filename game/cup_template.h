// The in-game cup, built in code: a dynamic body with three solid walls, the inner outline
// the liquid is counted in, a trigger under the floor that feels the goal, the liquid
// emitter with its 100 fill positions (kept inactive until the cup starts), the "Eye"
// sprite the face is shown on, and the splash made on collisions.
//
// Local frame: origin at the centre of the floor's top face, y up; the rim is at
// y = innerHeight.
#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/template.h"

namespace bf {

struct CupLook {
  std::string key = "CUP_001";  // names the template ("Cup_" + key)
  Color glass = Color::Bytes(222, 240, 255, 110);  // body tint behind the liquid
  Color rim = Color::Bytes(255, 255, 255, 255);    // walls and floor
  Color edge = Color::Bytes(110, 140, 185, 255);   // their outline, against light skies
  float innerWidth = 1.0f;    // across the floor, metres
  float topWidth = 1.15f;     // across the rim (walls lean out a little)
  float innerHeight = 1.1f;   // floor top to rim
  float wall = 0.09f;         // wall and floor thickness
  bool splash = true;         // hasSatEffect
};

// Child names inside the template.
inline constexpr const char* kCupEyeName = "Eye";
inline constexpr const char* kCupOutlineName = "Outline";
inline constexpr const char* kCupBottomName = "Bottom";
inline constexpr const char* kCupEmitterName = "Emitter";

// The cup's inner outline (local frame), counter-clockwise.
std::vector<Vec2> CupInnerOutline(const CupLook& look);
// 100 fill positions inside the outline, a staggered block from the floor up.
std::vector<Vec3> CupFillPositions(const CupLook& look);
// The template the catalogue keeps as a cup's cupIngamePrefab.
Template MakeCupTemplate(const CupLook& look);
// The splash spawned where the cup hits something.
Template MakeSplashTemplate(Color tint);

}  // namespace bf
