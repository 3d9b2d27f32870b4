// The ease of a floating platform between its two way points: at p1 when t = 0, at p2 at
// half the period, back at p1 after a whole period, fastest half-way.
#pragma once
#include "engine/core/math.h"

namespace bf {

struct FloatingMotion {
  Vec2 p1, p2;
  float period = 0;     // |p1 - p2| / |speed|: there and back takes as long as one crossing
  float direction = 1;  // -1 for a negative speed: the phase runs backwards
  float t = 0;

  static FloatingMotion Make(Vec2 p1, Vec2 p2, float speed);
  // Where the platform is at phase t (p1 when the period is 0: the points coincide).
  Vec2 At(float phase) const;
  // Advances the phase by one frame (the remainder keeps the sign of the phase) and
  // returns the point to move to.
  Vec2 Step(float frameTime);
};

}  // namespace bf
