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
                 HoldTerms t, int passes, int n, Vec2* v, HoldScratch& s) {
  // Pairs without a share change nothing (they add zeros): only the others are visited.
  s.pair.clear();
  s.dir.clear();
  s.share.clear();
  for (int k = 0; k < count; ++k) {
    if (q[k] >= 1) continue;
    const float share = PairShare(t, pairs[k], q[k]);
    if (!(share > 0)) continue;
    s.pair.push_back(pairs[k]);
    s.dir.push_back({dirX[k], dirY[k]});
    s.share.push_back(share);
  }
  const int held = static_cast<int>(s.pair.size());
  s.parting.resize(held);
  s.parts.resize(held);
  s.sum.resize(n);
  s.dv.resize(n);
  float* sum = s.sum.data();
  Vec2* dv = s.dv.data();
  for (int pass = 0; pass < passes; ++pass) {
    std::fill(sum, sum + n, 0.0f);
    std::fill(dv, dv + n, Vec2{});
    // First what each particle's pairs would take together (a pair that closes adds a
    // zero, which changes nothing)...
    int parts = 0;
    for (int h = 0; h < held; ++h) {
      const FluidPair p = s.pair[h];
      const float u = Parting(v, p, s.dir[h]);
      s.parting[h] = u;
      const bool apart = u < 0;
      const float half = apart ? 0.5f * s.share[h] : 0.0f;  // half of it moves each particle
      sum[p.i] += half;
      sum[p.j] += half;
      s.parts[parts] = h;
      parts += apart;
    }
    // ...then each parting pair at most its share of the more crowded particle's whole.
    for (int x = 0; x < parts; ++x) {
      const int h = s.parts[x];
      const float u = s.parting[h];
      const FluidPair p = s.pair[h];
      const float c = s.share[h] / std::max({1.0f, sum[p.i], sum[p.j]});
      const float at = c * kHoldSteps;
      const int lo = std::min(kHoldSteps - 1, static_cast<int>(at));
      const float share = Lerp(t.compound[lo], t.compound[lo + 1], at - lo);
      const Vec2 I = s.dir[h] * (0.5f * share * u);
      dv[p.i] -= I;
      dv[p.j] += I;
    }
    for (int m = 0; m < n; ++m) v[m] += dv[m];
  }
}

}  // namespace bf
