#include "game/floating_motion.h"

#include <cmath>

namespace bf {

FloatingMotion FloatingMotion::Make(Vec2 p1, Vec2 p2, float speed) {
  FloatingMotion m;
  m.p1 = p1;
  m.p2 = p2;
  m.period = Distance(p1, p2) / std::fabs(speed);
  m.direction = speed < 0 ? -1.0f : 1.0f;
  return m;
}

Vec2 FloatingMotion::At(float phase) const {
  // A zero or endless period never moves (no division by zero, no NaN positions).
  if (!(period > 0) || !std::isfinite(period)) return p1;
  float f = 0.5f - 0.5f * std::cos(2 * kPi * phase / period);
  return Lerp(p1, p2, f);
}

Vec2 FloatingMotion::Step(float frameTime) {
  if (period > 0 && std::isfinite(period)) t = std::fmod(t + frameTime * direction, period);
  return At(t);
}

}  // namespace bf
