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

// Of a parting pair's share, what it comes to over the step once the more crowded of its
// particles is limited to all of its parting.
inline float Compound(const HoldTerms& t, float share, float sumI, float sumJ) {
  const float c = share / std::max({1.0f, sumI, sumJ});
  const float at = c * kHoldSteps;
  const int lo = std::min(kHoldSteps - 1, static_cast<int>(at));
  return Lerp(t.compound[lo], t.compound[lo + 1], at - lo);
}

#if defined(__SSE2__)
// Writes the set lanes' numbers (first + lane) to out, in order; out has room for four.
inline void Keep(int* out, int first, int mask) {
  const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes.lane[mask]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(_mm_set1_epi32(first), lanes));
}

// A pair's push (x, y in the low lanes) taken from its first particle and given to its second.
inline void Push(Vec2* dv, int i, int j, __m128 I) {
  double* di = reinterpret_cast<double*>(dv + i);
  double* dj = reinterpret_cast<double*>(dv + j);
  _mm_store_sd(di, _mm_castps_pd(_mm_sub_ps(_mm_castpd_ps(_mm_load_sd(di)), I)));
  _mm_store_sd(dj, _mm_castps_pd(_mm_add_ps(_mm_castpd_ps(_mm_load_sd(dj)), I)));
}
#endif

// The pairs with a share, kept as rows in pair order.
void FindHeld(const FluidPair* pairs, int count, const float* q, const float* dirX, const float* dirY,
              const HoldTerms& t, HoldScratch& s) {
  s.keep.resize(count + 4);
  s.shareOf.resize(count);
  int* keep = s.keep.data();
  float* shareOf = s.shareOf.data();
  int held = 0, k = 0;
#if defined(__SSE2__)
  // Four pairs at a time, each lane as PairShare; the pairs kept are listed without a branch.
  const __m128 one = _mm_set1_ps(1), zero = _mm_setzero_ps(), steps = _mm_set1_ps(kHoldSteps),
               halfStep = _mm_set1_ps(0.5f);
  for (; k + 4 <= count; k += 4) {
    const FluidPair* p = pairs + k;
    const __m128 qs = _mm_loadu_ps(q + k);
    const __m128 near = _mm_cmplt_ps(qs, one);
    // min(kHoldSteps, int(q * kHoldSteps + 0.5)) as the truncation of the lesser: both >= 0
    const __m128 at = _mm_min_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(near, qs), steps), halfStep), steps);
    alignas(16) int ats[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ats), _mm_cvttps_epi32(at));
    const __m128 wi = _mm_setr_ps(t.weight[p[0].i], t.weight[p[1].i], t.weight[p[2].i], t.weight[p[3].i]);
    const __m128 wj = _mm_setr_ps(t.weight[p[0].j], t.weight[p[1].j], t.weight[p[2].j], t.weight[p[3].j]);
    const __m128 tab = _mm_setr_ps(t.share[ats[0]], t.share[ats[1]], t.share[ats[2]], t.share[ats[3]]);
    const __m128 share = _mm_mul_ps(tab, _mm_min_ps(wj, wi));  // std::min(wi, wj): wj if wj < wi
    _mm_storeu_ps(shareOf + k, share);
    const int mask = _mm_movemask_ps(_mm_and_ps(near, _mm_cmpgt_ps(share, zero)));
    Keep(keep + held, k, mask);
    held += kLanes.count[mask];
  }
#endif
  for (; k < count; ++k) {
    const bool near = q[k] < 1;
    shareOf[k] = PairShare(t, pairs[k], near ? q[k] : 0.0f);
    keep[held] = k;
    held += near & (shareOf[k] > 0);
  }
  s.held = held;
  s.pi.resize(held + 4);
  s.pj.resize(held + 4);
  s.dx.resize(held + 4);
  s.dy.resize(held + 4);
  s.half.resize(held + 4);
  s.share.resize(held + 4);
  for (int h = 0; h < held; ++h) {
    const int kk = keep[h];
    s.pi[h] = pairs[kk].i;
    s.pj[h] = pairs[kk].j;
    s.dx[h] = dirX[kk];
    s.dy[h] = dirY[kk];
    s.share[h] = shareOf[kk];
    s.half[h] = 0.5f * shareOf[kk];  // half of it moves each particle
  }
}

}  // namespace

void HoldParting(const FluidPair* pairs, int count, const float* q, const float* dirX, const float* dirY,
                 HoldTerms t, int passes, int n, Vec2* v, HoldScratch& s) {
  // Pairs without a share change nothing: only the others are visited.
  FindHeld(pairs, count, q, dirX, dirY, t, s);
  const int held = s.held;
  s.parting.resize(held + 4);
  s.parts.resize(held + 4);
  s.sum.assign(n, 0.0f);
  s.dv.assign(n, Vec2{});
  float* sum = s.sum.data();
  Vec2* dv = s.dv.data();
  const int *pi = s.pi.data(), *pj = s.pj.data();
  const float *dx = s.dx.data(), *dy = s.dy.data(), *half = s.half.data(), *share = s.share.data();
  float* parting = s.parting.data();
  int* partList = s.parts.data();
  for (int pass = 0; pass < passes; ++pass) {
    // Which pairs part, in pair order (one that closes would add zeros: it is left out)...
    int parts = 0, h = 0;
#if defined(__SSE2__)
    // Four pairs at a time: the same products and sums as one at a time (min(0, dot) as
    // std::min picks it).
    const __m128 zero = _mm_setzero_ps();
    for (; h + 4 <= held; h += 4) {
      __m128 vix, viy, vjx, vjy;
      Gather(v, pi[h], pi[h + 1], pi[h + 2], pi[h + 3], vix, viy);
      Gather(v, pj[h], pj[h + 1], pj[h + 2], pj[h + 3], vjx, vjy);
      const __m128 u = _mm_min_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(vix, vjx), _mm_loadu_ps(dx + h)),
                                             _mm_mul_ps(_mm_sub_ps(viy, vjy), _mm_loadu_ps(dy + h))),
                                  zero);
      _mm_storeu_ps(parting + h, u);
      const int mask = _mm_movemask_ps(_mm_cmplt_ps(u, zero));
      Keep(partList + parts, h, mask);
      parts += kLanes.count[mask];
    }
#endif
    for (; h < held; ++h) {
      const float u = std::min(0.0f, (v[pi[h]].x - v[pj[h]].x) * dx[h] + (v[pi[h]].y - v[pj[h]].y) * dy[h]);
      parting[h] = u;
      partList[parts] = h;
      parts += u < 0;
    }
    // ...what each particle's parting pairs would take together...
    for (int x = 0; x < parts; ++x) {
      const int k = partList[x];
      sum[pi[k]] += half[k];
      sum[pj[k]] += half[k];
    }
    // ...then each parting pair at most its share of the more crowded particle's whole.
    int x = 0;
#if defined(__SSE2__)
    // Four parting pairs at a time: the same operations as Compound and below, lane by
    // lane; their pushes then go to the particles one pair after the other, in order.
    const __m128 one = _mm_set1_ps(1), steps = _mm_set1_ps(kHoldSteps), top = _mm_set1_ps(kHoldSteps - 1);
    const __m128 halfOf = _mm_set1_ps(0.5f);
    for (; x + 4 <= parts; x += 4) {
      const int k0 = partList[x], k1 = partList[x + 1], k2 = partList[x + 2], k3 = partList[x + 3];
      // Read before the pushes are stored (which the compiler must assume may land anywhere).
      const int i0 = pi[k0], i1 = pi[k1], i2 = pi[k2], i3 = pi[k3];
      const int j0 = pj[k0], j1 = pj[k1], j2 = pj[k2], j3 = pj[k3];
      const __m128 si = _mm_setr_ps(sum[i0], sum[i1], sum[i2], sum[i3]);
      const __m128 sj = _mm_setr_ps(sum[j0], sum[j1], sum[j2], sum[j3]);
      const __m128 sh = _mm_setr_ps(share[k0], share[k1], share[k2], share[k3]);
      const __m128 c = _mm_div_ps(sh, _mm_max_ps(_mm_max_ps(one, si), sj));
      const __m128 at = _mm_mul_ps(c, steps);
      // min(kHoldSteps - 1, int(at)) as the truncation of min(at, kHoldSteps - 1): at >= 0
      const __m128i lo = _mm_cvttps_epi32(_mm_min_ps(at, top));
      alignas(16) int los[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(los), lo);
      const float* cp = t.compound;
      const __m128 c0 = _mm_setr_ps(cp[los[0]], cp[los[1]], cp[los[2]], cp[los[3]]);
      const __m128 c1 = _mm_setr_ps(cp[los[0] + 1], cp[los[1] + 1], cp[los[2] + 1], cp[los[3] + 1]);
      const __m128 taken = _mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(c1, c0), _mm_sub_ps(at, _mm_cvtepi32_ps(lo))));
      const __m128 u = _mm_setr_ps(parting[k0], parting[k1], parting[k2], parting[k3]);
      const __m128 f = _mm_mul_ps(_mm_mul_ps(halfOf, taken), u);
      const __m128 Ix = _mm_mul_ps(_mm_setr_ps(dx[k0], dx[k1], dx[k2], dx[k3]), f);
      const __m128 Iy = _mm_mul_ps(_mm_setr_ps(dy[k0], dy[k1], dy[k2], dy[k3]), f);
      const __m128 I01 = _mm_unpacklo_ps(Ix, Iy), I23 = _mm_unpackhi_ps(Ix, Iy);
      Push(dv, i0, j0, I01);
      Push(dv, i1, j1, _mm_movehl_ps(I01, I01));
      Push(dv, i2, j2, I23);
      Push(dv, i3, j3, _mm_movehl_ps(I23, I23));
    }
#endif
    for (; x < parts; ++x) {
      const int k = partList[x];
      const float f = 0.5f * Compound(t, share[k], sum[pi[k]], sum[pj[k]]) * parting[k];
      const Vec2 I{dx[k] * f, dy[k] * f};
      dv[pi[k]] -= I;
      dv[pj[k]] += I;
    }
    // Every velocity takes its particle's pushes (x and y added apiece, as Vec2's +=).
    float* vf = reinterpret_cast<float*>(v);
    const float* dvf = reinterpret_cast<const float*>(dv);
    int f = 0;
#if defined(__SSE2__)
    for (; f + 4 <= 2 * n; f += 4) _mm_storeu_ps(vf + f, _mm_add_ps(_mm_loadu_ps(vf + f), _mm_loadu_ps(dvf + f)));
#endif
    for (; f < 2 * n; ++f) vf[f] += dvf[f];
    std::fill(dv, dv + n, Vec2{});
    std::fill(sum, sum + n, 0.0f);
  }
}

}  // namespace bf
