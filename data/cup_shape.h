// A cup's shape as the catalogue describes it, and the geometry every use of it shares: the
// inner outline the liquid is counted in, the solid pieces of its walls, handle and stem,
// the outlines it is drawn with and the 100 places its liquid starts at.
//
// Cup frame: x right, y up, metres. The lowest point of every cup is at y = -kCupBase, so a
// cup resting on a surface at height h has its origin at h + kCupBase whatever its shape.
#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace bf {

inline constexpr float kCupBase = 0.09f;       // floor (or foot) thickness under the origin
inline constexpr int kCupParticles = 100;
inline constexpr float kCupFillSpacing = 0.085f;  // between neighbouring starting drops
inline constexpr float kCupFillMargin = 0.05f;    // starting drops keep this far from the walls

struct CupHandle {
  float y0 = 0.25f, y1 = 0.8f;  // where it meets the wall, above the bowl's floor
  float reach = 0.3f;           // how far it stands out from the wall
  float thickness = 0.08f;
  bool both = false;            // a handle on each side
};

struct CupStem {
  float height = 0;      // floor of the bowl above the foot's top; 0: no stem
  float width = 0.12f;   // of the stem
  float foot = 0.8f;     // width of the foot plate
};

struct CupShape {
  // The right half of the inner outline, from the floor's edge (y = 0) up to the rim; y
  // rises from point to point. The left half mirrors it.
  std::vector<Vec2> profile{{0.5f, 0}, {0.575f, 1.1f}};
  float wall = 0.09f;     // side wall thickness
  bool hasHandle = false;
  CupHandle handle;
  CupStem stem;
  float density = 2.5f;   // of the walls; heavier cups roll less

  float lift() const { return stem.height; }        // the bowl's floor top in the cup frame
  float rim() const { return lift() + profile.back().y; }
};

// Empty when the shape is usable, else what is wrong (for the catalogue's message).
std::string CupShapeProblem(const CupShape& s);

// The inner outline, counter-clockwise.
std::vector<Vec2> CupInnerOutline(const CupShape& s);
// The walls and floor as one closed band (inner outline one way, outer the other): drawn.
std::vector<Vec2> CupWallBand(const CupShape& s);
// Convex pieces of everything solid (floor, walls, stem, foot, handles): the colliders.
std::vector<std::vector<Vec2>> CupSolidPieces(const CupShape& s);
// Handle outlines for drawing (none, one or two closed bands).
std::vector<std::vector<Vec2>> CupHandleBands(const CupShape& s);
// Stem and foot outlines for drawing (empty without a stem).
std::vector<std::vector<Vec2>> CupStemParts(const CupShape& s);
// The 100 starting places of the liquid, staggered rows from the floor up, each at least
// kCupFillMargin inside the walls. Fewer than 100 when the shape cannot hold them.
std::vector<Vec2> CupFillPoints(const CupShape& s);
// Bounds of everything drawn, cup frame.
Rect CupBounds(const CupShape& s);
// Width of what the cup stands on (floor or foot), at y = -kCupBase.
float CupBaseWidth(const CupShape& s);
// Area of the inner outline, square metres.
float CupInnerArea(const CupShape& s);
// The inner outline cut off at height y (the part below it): a level of liquid.
std::vector<Vec2> CupLiquidBelow(const CupShape& s, float y);
// The height the liquid of `area` square metres stands at, resting upright.
float CupLevelFor(const CupShape& s, float area);

}  // namespace bf
