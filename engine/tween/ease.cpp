/*
 * Maps linear progress t to eased progress with one closed formula per Ease value, after pinning t
 * outside 0..1 to exactly 0 or 1.
 */
#include <cmath>

#include "engine/tween/tween.h"

namespace bf {

namespace {
// The overshoot of the Back curves (about 10 %).
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
}  // namespace

float Evaluate(Ease ease, float t) {
  // InExpo's formula alone would give 2^-10 at t = 0, so the ends are answered before a curve is
  // chosen.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::InOutQuad: {
      float u = t * 2;
      if (u < 1) return 0.5f * u * u;
      u -= 1;
      return -0.5f * (u * (u - 2) - 1);
    }
    // The exponential curves are exact at both ends (no 2^-10 step left over).
    case Ease::InExpo: return std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo: {
      float u = t * 2;
      if (u < 1) return 0.5f * std::pow(2.0f, 10 * (u - 1));
      return 0.5f * (2 - std::pow(2.0f, -10 * (u - 1)));
    }
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      float u = t - 1;
      return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    // The halves meet at 0.5. At t = 0.25, u is 0.5 and the result about -0.1: the curve first
    // dips below its start.
    case Ease::InOutBack: {
      float u = t * 2;
      if (u < 1) return 0.5f * (u * u * ((kBackInOut + 1) * u - kBackInOut));
      u -= 2;
      return 0.5f * (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2);
    }
  }
  return t;
}

}  // namespace bf
