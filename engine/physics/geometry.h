// Plane geometry the colliders need: outline clean-up, convex split, point and circle tests.
#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace bf::geom {

constexpr int kMaxPieceVertices = 8;  // what one Box2D polygon holds

// Signed area: positive for a counter-clockwise outline.
float SignedArea(const std::vector<Vec2>& pts);
// Inside or on the outline (either winding).
bool PointInPolygon(const std::vector<Vec2>& pts, Vec2 p);
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b);
// Whether a circle and a closed outline overlap (touching counts).
bool CircleTouchesPolygon(const std::vector<Vec2>& pts, Vec2 c, float r);
bool IsConvex(const std::vector<Vec2>& ccw);

// Cleans an outline (drops repeated and collinear points, makes it counter-clockwise) and
// splits it into convex pieces of at most kMaxPieceVertices points, ear clipping then
// merging neighbours. False with a reason when the outline is degenerate.
bool SplitConvex(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces,
                 std::string& why);

}  // namespace bf::geom
