// Light rays drawn straight into the frame: thin wedges from one centre, brightest there and
// fading to clear at their tips. Only the pixels under a ray are touched, so a ring of rays
// larger than the screen costs what its rays cover, however it is turned.
#pragma once
#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace bf {

struct RayFan {
  Vec2 centre;                   // canvas pixels
  float radius = 0;              // pixels: where the rays have faded to clear
  int rays = 12;                 // evenly spaced around the centre
  float turn = 0;                // radians from +x (towards +y, y down) to the first ray's axis
  float halfWidth = 0.1f;        // radians either side of each ray's axis
  Color color = Color::White();  // straight colour at the centre; its alpha fades to 0 at the radius
};

// Blends the rays over the canvas (inside its clip), each ray's sides anti-aliased. Pixels
// that `later` says opaque drawing still to come will replace are left alone.
void FillRayFan(Canvas& canvas, const RayFan& fan, const RowCover* later = nullptr);

}  // namespace bf
