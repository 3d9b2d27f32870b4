#include "engine/fluid/fluid_hold.h"

#include <algorithm>
#include <cmath>

namespace bf {

namespace {

// The share a pair takes of its parting before the particles' own limits.
inline float PairShare(const HoldTerms& t, const FluidPair& p, float q) {
  const int at = std::min(kHoldSteps, static_cast<int>(q * kHoldSteps + 0.5f));
  return t.share[at] * std::min(t.weight[p.i], t.weight[p.j]);
}

// How fast the pair parts (negative; zero when it closes or keeps its distance).
inline float Parting(const Vec2* v, const FluidPair& p, Vec2 dir) { return std::min(0.0f, Dot(v[p.i] - v[p.j], dir)); }

}  // namespace

void HoldParting(const FluidPair* pairs, int count, const float* q, const float* dirX, const float* dirY,
                 HoldTerms t, int n, Vec2* v, float* sum, Vec2* dv) {
  std::fill(sum, sum + n, 0.0f);
  std::fill(dv, dv + n, Vec2{});
  // First what each particle's pairs would take together...
  for (int k = 0; k < count; ++k) {
    if (q[k] >= 1) continue;
    const FluidPair& p = pairs[k];
    if (Parting(v, p, {dirX[k], dirY[k]}) >= 0) continue;
    const float s = PairShare(t, p, q[k]);
    sum[p.i] += 0.5f * s;  // half of it moves each particle
    sum[p.j] += 0.5f * s;
  }
  // ...then each pair at most its share of the more crowded particle's whole.
  for (int k = 0; k < count; ++k) {
    if (q[k] >= 1) continue;
    const FluidPair& p = pairs[k];
    const Vec2 dir{dirX[k], dirY[k]};
    const float u = Parting(v, p, dir);
    if (u >= 0) continue;
    const float c = PairShare(t, p, q[k]) / std::max({1.0f, sum[p.i], sum[p.j]});
    const float at = c * kHoldSteps;
    const int lo = std::min(kHoldSteps - 1, static_cast<int>(at));
    const float s = Lerp(t.compound[lo], t.compound[lo + 1], at - lo);
    const Vec2 I = dir * (0.5f * s * u);
    dv[p.i] -= I;
    dv[p.j] += I;
  }
  for (int m = 0; m < n; ++m) v[m] += dv[m];
}

}  // namespace bf
