#include "engine/fluid/fluid_hold.h"

#include <algorithm>
#include <cmath>

#include "engine/fluid/fluid_lanes.h"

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
    int parts = 0, h = 0;
#if defined(__SSE2__)
    // Four pairs at a time: the same products and sums as Parting (min(0, dot) as std::min
    // picks it), the sums then added pair after pair in their order.
    const __m128 zero = _mm_setzero_ps(), halfOf = _mm_set1_ps(0.5f);
    for (; h + 4 <= held; h += 4) {
      const FluidPair* p = s.pair.data() + h;
      __m128 vix, viy, vjx, vjy;
      Gather(v, p[0].i, p[1].i, p[2].i, p[3].i, vix, viy);
      Gather(v, p[0].j, p[1].j, p[2].j, p[3].j, vjx, vjy);
      const __m128 d01 = _mm_loadu_ps(&s.dir[h].x), d23 = _mm_loadu_ps(&s.dir[h + 2].x);
      const __m128 dx = _mm_shuffle_ps(d01, d23, _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 dy = _mm_shuffle_ps(d01, d23, _MM_SHUFFLE(3, 1, 3, 1));
      const __m128 u = _mm_min_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(vix, vjx), dx), _mm_mul_ps(_mm_sub_ps(viy, vjy), dy)),
                                  zero);
      _mm_storeu_ps(s.parting.data() + h, u);
      const __m128 apart = _mm_cmplt_ps(u, zero);
      alignas(16) float half[4];
      _mm_store_ps(half, _mm_and_ps(apart, _mm_mul_ps(halfOf, _mm_loadu_ps(s.share.data() + h))));
      const int mask = _mm_movemask_ps(apart);
      for (int l = 0; l < 4; ++l) {
        sum[p[l].i] += half[l];
        sum[p[l].j] += half[l];
        s.parts[parts] = h + l;
        parts += (mask >> l) & 1;
      }
    }
#endif
    for (; h < held; ++h) {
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
