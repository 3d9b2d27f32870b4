/*
 * Works through a list of particle pairs: distances, density shares, pressure pushes and
 * viscosity. MeasurePairs comes first, since its q, directions, shares and room feed the other
 * passes. PairPushes then fills the pushes that ApplyPushes adds to the positions, and
 * ScheduleWaves builds the chains that ViscosityWaves walks. A q of 1 marks a pair out of reach,
 * whose direction and push may be left over from earlier use. Where runStart is taken, the pairs
 * from runStart[i] up to runStart[i + 1] are those of particle i.
 */
#include "engine/fluid/fluid_pairs.h"

#include "engine/fluid/fluid_lanes.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bf {

namespace {

// One pair, as the four-at-a-time path must reproduce it bit for bit.
inline void MeasureOne(const FluidPair& p, int k, const Vec2* x, const Vec2* v, float invReach, bool first,
                       RoomTerms room, PairMeasures out) {
  Vec2 d = x[p.j] - x[p.i];
  float len = d.Length();
  float q = len * invReach;
  // Directions are not written for a far pair, so readers must test q before using them.
  if (q >= 1) {
    out.q[k] = 1;
    out.share[k] = {0, 0};
    // Room is written in the first pass only; later passes leave the values they find.
    if (first) out.room[k] = 0;
    return;
  }
  out.q[k] = q;
  // Two particles on the same spot have no direction; a fixed one avoids dividing by zero and
  // still lets a push part them.
  Vec2 dir = len > 1e-9f ? d / len : Vec2{0, 1};
  out.dirX[k] = dir.x;
  out.dirY[k] = dir.y;
  if (first) {
    float u = Dot(v[p.j] - v[p.i], dir);  // > 0: moving apart
    // With boost 1, a pair closing at 2 gets (0 + 1 + 2) * share = 3 * share of room, and one
    // parting at 2 gets (2 + 1 - 2) * share = 1 * share.
    float fastest = std::max(u, 0.0f) + room.boost;
    out.room[k] = (fastest - u) * room.share;
  }
  float w = 1 - q;
  // x holds the square and y the cube of the closeness: q = 0.5 gives 0.25 and 0.125. The cube
  // fades faster with distance.
  out.share[k] = {w * w, w * w * w};
}

inline void PushOne(const FluidPair& p, int k, const float* q, const float* dirX, const float* dirY,
                    const float* room, const Vec2* press, float reach, float maxPush, Vec2* push) {
  if (q[k] >= 1) return;
  float w = 1 - q[k];
  float mag = reach * (0.5f * (press[p.i].x + press[p.j].x) * w + 0.5f * (press[p.i].y + press[p.j].y) * w * w);
  // Room limits only the parting side, while maxPush limits both. With maxPush 0.05 and room 0.01,
  // a half of 0.02 becomes 0.01 and one of -0.1 becomes -0.05. The clamp needs room to be no lower
  // than -maxPush.
  float half = std::clamp(0.5f * mag, -maxPush, std::min(maxPush, room[k]));
  push[k] = {dirX[k] * half, dirY[k] * half};
}

#if defined(__SSE2__)
// Picks bit by bit, so each mask lane must be all ones or all zeros, as the compare instructions
// give.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// A Vec2 as the two low lanes of a register, loaded and stored whole (so a later load of
// it is served straight from the store).
inline __m128 Load2(const Vec2* p) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))); }
inline void Store2(Vec2* p, __m128 a) { _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(a)); }

// Four lanes of x and four of y as four Vec2s from out[0].
inline void Scatter(Vec2* out, __m128 xs, __m128 ys) {
  // Interleaves to x0 y0 x1 y1, then x2 y2 x3 y3, which relies on a Vec2 being two floats side by
  // side.
  _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_unpacklo_ps(xs, ys));
  _mm_storeu_ps(reinterpret_cast<float*>(out + 2), _mm_unpackhi_ps(xs, ys));
}
#endif

}  // namespace

void MeasurePairs(const FluidPair* pairs, int count, const Vec2* x, const Vec2* v, float invReach, bool first,
                  RoomTerms room, PairMeasures out) {
  int k = 0;
#if defined(__SSE2__)
  const __m128 one = _mm_set1_ps(1), zero = _mm_setzero_ps(), tiny = _mm_set1_ps(1e-9f);
  const __m128 inv = _mm_set1_ps(invReach), boost = _mm_set1_ps(room.boost), share = _mm_set1_ps(room.share);
  // Whole groups of four go here; the last zero to three pairs fall through to MeasureOne.
  for (; k + 4 <= count; k += 4) {
    const FluidPair* p = pairs + k;
    __m128 xix, xiy, xjx, xjy;
    Gather(x, p[0].i, p[1].i, p[2].i, p[3].i, xix, xiy);
    Gather(x, p[0].j, p[1].j, p[2].j, p[3].j, xjx, xjy);
    __m128 dx = _mm_sub_ps(xjx, xix), dy = _mm_sub_ps(xjy, xiy);
    __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
    __m128 q = _mm_mul_ps(len, inv);
    __m128 far = _mm_cmpge_ps(q, one);
    __m128 apart = _mm_cmpgt_ps(len, tiny);
    // A zero length makes this division NaN or infinite in its lane, and Select drops that result
    // for the fixed direction (0, 1).
    __m128 dirX = Select(apart, _mm_div_ps(dx, len), zero);
    __m128 dirY = Select(apart, _mm_div_ps(dy, len), one);
    _mm_storeu_ps(out.q + k, Select(far, one, q));
    _mm_storeu_ps(out.dirX + k, dirX);
    _mm_storeu_ps(out.dirY + k, dirY);
    if (first) {
      __m128 vix, viy, vjx, vjy;
      Gather(v, p[0].i, p[1].i, p[2].i, p[3].i, vix, viy);
      Gather(v, p[0].j, p[1].j, p[2].j, p[3].j, vjx, vjy);
      __m128 u = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(vjx, vix), dirX), _mm_mul_ps(_mm_sub_ps(vjy, viy), dirY));
      __m128 fastest = _mm_add_ps(_mm_max_ps(zero, u), boost);  // max(u, 0): u unless 0 > u
      _mm_storeu_ps(out.room + k, _mm_andnot_ps(far, _mm_mul_ps(_mm_sub_ps(fastest, u), share)));
    }
    // Beyond reach w is negative, and its square would count as density; the far mask below turns
    // those shares into zeros.
    __m128 w = _mm_sub_ps(one, q);
    __m128 w2 = _mm_mul_ps(w, w);
    Scatter(out.share + k, _mm_andnot_ps(far, w2), _mm_andnot_ps(far, _mm_mul_ps(w2, w)));
  }
#endif
  for (; k < count; ++k) MeasureOne(pairs[k], k, x, v, invReach, first, room, out);
}

// Adds on top of what dens already holds, so the caller sets the starting values. Each pair is
// listed once and gives the same share to both its particles.
void AddDensities(const int* runStart, int n, const FluidPair* pairs, const Vec2* share, Vec2* dens) {
  for (int i = 0; i < n; ++i) {
#if defined(__SSE2__)
    // Loaded rather than started at zero, because earlier runs may already have added to this
    // particle. The total stays in the register until the run ends, so a pair of a particle with
    // itself would lose its second addition.
    __m128 di = Load2(dens + i);
    for (int k = runStart[i]; k < runStart[i + 1]; ++k) {
      const __m128 s = Load2(share + k);
      Vec2* dj = dens + pairs[k].j;
      di = _mm_add_ps(di, s);
      Store2(dj, _mm_add_ps(Load2(dj), s));
    }
    Store2(dens + i, di);
#else
    Vec2 di = dens[i];
    for (int k = runStart[i]; k < runStart[i + 1]; ++k) {
      di += share[k];
      dens[pairs[k].j] += share[k];
    }
    dens[i] = di;
#endif
  }
}

// The direction points from i to j, so a positive push moves i back and j forward by the same
// amount. The pushes are worked out beforehand and do not react to positions changed here.
void ApplyPushes(const int* runStart, int n, const FluidPair* pairs, const float* q, const Vec2* push, Vec2* x) {
  for (int i = 0; i < n; ++i) {
#if defined(__SSE2__)
    __m128 xi = Load2(x + i);
    for (int k = runStart[i]; k < runStart[i + 1]; ++k) {
      // PushOne leaves a far pair's entry untouched, so an old push would be applied without this
      // test.
      if (q[k] >= 1) continue;
      const __m128 d = Load2(push + k);
      Vec2* xj = x + pairs[k].j;
      xi = _mm_sub_ps(xi, d);
      Store2(xj, _mm_add_ps(Load2(xj), d));
    }
    Store2(x + i, xi);
#else
    Vec2 xi = x[i];
    for (int k = runStart[i]; k < runStart[i + 1]; ++k) {
      if (q[k] >= 1) continue;
      xi -= push[k];
      x[pairs[k].j] += push[k];
    }
    x[i] = xi;
#endif
  }
}

void PairPushes(const FluidPair* pairs, int count, const float* q, const float* dirX, const float* dirY,
                const float* room, const Vec2* press, float reach, float maxPush, Vec2* push) {
  int k = 0;
#if defined(__SSE2__)
  const __m128 one = _mm_set1_ps(1), half = _mm_set1_ps(0.5f), R = _mm_set1_ps(reach);
  const __m128 hiCap = _mm_set1_ps(maxPush), lo = _mm_set1_ps(-maxPush);
  for (; k + 4 <= count; k += 4) {
    const FluidPair* p = pairs + k;
    __m128 qs = _mm_loadu_ps(q + k);
    __m128 w = _mm_sub_ps(one, qs);
    __m128 pi, ni, pj, nj;
    Gather(press, p[0].i, p[1].i, p[2].i, p[3].i, pi, ni);
    Gather(press, p[0].j, p[1].j, p[2].j, p[3].j, pj, nj);
    // The products are grouped as in PushOne, since another grouping could round differently.
    __m128 a = _mm_mul_ps(_mm_mul_ps(half, _mm_add_ps(pi, pj)), w);
    __m128 b = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, _mm_add_ps(ni, nj)), w), w);
    __m128 v = _mm_mul_ps(half, _mm_mul_ps(R, _mm_add_ps(a, b)));
    // clamp(v, lo, hi) with hi = min(maxPush, room): lo if v < lo, else hi if hi < v, else v.
    __m128 hi = _mm_min_ps(_mm_loadu_ps(room + k), hiCap);
    // The lower limit is tested on v itself and wins; the min with hi then applies to the
    // remaining lanes.
    __m128 h = Select(_mm_cmplt_ps(v, lo), lo, _mm_min_ps(hi, v));
    Scatter(push + k, _mm_mul_ps(_mm_loadu_ps(dirX + k), h), _mm_mul_ps(_mm_loadu_ps(dirY + k), h));
  }
#endif
  for (; k < count; ++k) PushOne(pairs[k], k, q, dirX, dirY, room, press, reach, maxPush, push);
}

// Puts each pair in reach one wave after the latest wave of either of its particles. Pairs (0,1),
// (0,2), (1,2), (3,4) get waves 1, 2, 3, 1. Pairs that share a particle thus keep their list
// order, so going wave by wave gives the same velocities as going down the list. The chains hold
// pair indices and must be rebuilt when the pairs or their q change.
void ScheduleWaves(const int* runStart, int n, const FluidPair* pairs, const float* q, PairWaves& w) {
  w.last.assign(n, 0);
  // Entries of far pairs are never set, but no chain leads to them.
  w.next.resize(runStart[n]);
  w.first.clear();
  for (int i = 0; i < n; ++i) {
    int li = w.last[i];
    for (int k = runStart[i]; k < runStart[i + 1]; ++k) {
      if (q[k] >= 1) continue;  // out of reach: no viscosity
      int& lj = w.last[pairs[k].j];
      // lj refers into w.last, so j's wave is recorded at once; i's is carried in li and stored
      // after its run.
      li = lj = std::max(li, lj) + 1;
      // A new wave is at most one past the existing ones, and its -1 marks the end of the chain.
      if (li > static_cast<int>(w.first.size())) w.first.resize(li, -1);
      // Within a wave the pairs share no particle: their order there is free.
      w.next[k] = w.first[li - 1];
      // The pair goes to the head of its chain, so a wave is walked from the highest pair index to
      // the lowest.
      w.first[li - 1] = k;
    }
    w.last[i] = li;
  }
}

namespace {

#if defined(__SSE2__)
struct ViscosityLanes {
  // negZero has only the sign bit set. Clearing that bit gives an absolute value, and adding -0
  // leaves any number as it is, even -0.
  __m128 zero, one, half, negZero, pull, lin, quad;
  bool smooth;
  explicit ViscosityLanes(ViscosityTerms t)
      : zero(_mm_setzero_ps()),
        one(_mm_set1_ps(1)),
        half(_mm_set1_ps(0.5f)),
        negZero(_mm_set1_ps(-0.0f)),
        pull(_mm_set1_ps(t.pull)),
        lin(_mm_set1_ps(t.lin)),
        quad(_mm_set1_ps(t.quad)),
        smooth(t.pull > 0) {}
};

// A pair's viscosity on the low lanes (x, y of each velocity; u and the factors in lane 0).
inline void ViscosityOne(const ViscosityLanes& c, const FluidPair& p, int k, const float* q, const float* dirX,
                         const float* dirY, Vec2* v, float* rel) {
  __m128 vi = Load2(v + p.i), vj = Load2(v + p.j);
  const __m128 w = _mm_sub_ss(c.one, _mm_load_ss(q + k));
  const __m128 dir = _mm_unpacklo_ps(_mm_load_ss(dirX + k), _mm_load_ss(dirY + k));
  if (c.smooth) {
    __m128 f = _mm_mul_ss(c.pull, w);
    // Both velocities move towards each other by the same amount, which keeps their sum. Speeds 0
    // and 1 with pull 0.2 and w 0.5 become 0.1 and 0.9.
    __m128 dv = _mm_mul_ps(_mm_sub_ps(vj, vi), _mm_shuffle_ps(f, f, 0));
    vi = _mm_add_ps(vi, dv);
    vj = _mm_sub_ps(vj, dv);
  }
  // Taken as vi - vj, so u > 0 means closing, the opposite sign to the u in MeasureOne. It is
  // measured after the smoothing above.
  __m128 t2 = _mm_mul_ps(_mm_sub_ps(vi, vj), dir);
  __m128 u = _mm_add_ss(t2, _mm_shuffle_ps(t2, t2, 1));
  __m128 au = _mm_andnot_ps(c.negZero, u);
  // rel keeps the greatest closing or parting speed met by each particle, taken before the
  // impulse. It is only ever raised here, so the caller sets where it starts.
  _mm_store_ss(rel + p.i, _mm_max_ss(au, _mm_load_ss(rel + p.i)));
  _mm_store_ss(rel + p.j, _mm_max_ss(au, _mm_load_ss(rel + p.j)));
  __m128 imp = _mm_mul_ss(w, _mm_add_ss(_mm_mul_ss(c.lin, u), _mm_mul_ss(_mm_mul_ss(c.quad, u), u)));
  // With u = 2, w = 0.5 and lin = quad = 1 the impulse is 0.5 * (2 + 4) = 3. Limited to 2 and
  // split in halves, it brings the closing speed to 0 instead of -1.
  imp = _mm_min_ss(u, imp);  // min(imp, u): never reverse the approach
  __m128 hi = _mm_mul_ss(c.half, imp);
  __m128 I = _mm_mul_ps(dir, _mm_shuffle_ps(hi, hi, 0));
  __m128 approach = _mm_cmpnle_ss(u, c.zero);  // not (u <= 0)
  approach = _mm_shuffle_ps(approach, approach, 0);
  __m128 onI = _mm_and_ps(approach, I);
  Store2(v + p.i, _mm_sub_ps(vi, onI));
  // A pair that is not closing must keep its bits. Subtracting +0 does that for i, but adding +0
  // would turn a -0 into +0, so j gets -0 instead.
  Store2(v + p.j, _mm_add_ps(vj, _mm_or_ps(onI, _mm_andnot_ps(approach, c.negZero))));
}

// Four lanes of x and y back to four particles' Vec2s.
inline void Spread(Vec2* v, int a, int b, int c, int d, __m128 xs, __m128 ys) {
  // The four targets can lie anywhere in v but must differ, or a later store would overwrite an
  // earlier one.
  const __m128 lo = _mm_unpacklo_ps(xs, ys), hi = _mm_unpackhi_ps(xs, ys);
  _mm_storel_pi(reinterpret_cast<__m64*>(v + a), lo);
  _mm_storeh_pi(reinterpret_cast<__m64*>(v + b), lo);
  _mm_storel_pi(reinterpret_cast<__m64*>(v + c), hi);
  _mm_storeh_pi(reinterpret_cast<__m64*>(v + d), hi);
}

inline void KeepFastest(float* rel, int i, float au) { rel[i] = au > rel[i] ? au : rel[i]; }  // as max_ss(au, rel)

// Four pairs of one wave (eight different particles), each lane as ViscosityOne.
inline void ViscosityFour(const ViscosityLanes& c, const FluidPair* pairs, const int* ks, const float* q,
                          const float* dirX, const float* dirY, Vec2* v, float* rel) {
  const FluidPair &p0 = pairs[ks[0]], &p1 = pairs[ks[1]], &p2 = pairs[ks[2]], &p3 = pairs[ks[3]];
  __m128 vix, viy, vjx, vjy;
  // All eight velocities are read before one is written back. That is right only because pairs of
  // one wave share no particle.
  Gather(v, p0.i, p1.i, p2.i, p3.i, vix, viy);
  Gather(v, p0.j, p1.j, p2.j, p3.j, vjx, vjy);
  const __m128 w = _mm_sub_ps(c.one, _mm_setr_ps(q[ks[0]], q[ks[1]], q[ks[2]], q[ks[3]]));
  const __m128 dx = _mm_setr_ps(dirX[ks[0]], dirX[ks[1]], dirX[ks[2]], dirX[ks[3]]);
  const __m128 dy = _mm_setr_ps(dirY[ks[0]], dirY[ks[1]], dirY[ks[2]], dirY[ks[3]]);
  if (c.smooth) {
    const __m128 f = _mm_mul_ps(c.pull, w);
    const __m128 dvx = _mm_mul_ps(_mm_sub_ps(vjx, vix), f), dvy = _mm_mul_ps(_mm_sub_ps(vjy, viy), f);
    vix = _mm_add_ps(vix, dvx);
    viy = _mm_add_ps(viy, dvy);
    vjx = _mm_sub_ps(vjx, dvx);
    vjy = _mm_sub_ps(vjy, dvy);
  }
  const __m128 u = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(vix, vjx), dx), _mm_mul_ps(_mm_sub_ps(viy, vjy), dy));
  alignas(16) float au[4];
  _mm_store_ps(au, _mm_andnot_ps(c.negZero, u));
  // The eight entries of rel are scattered, so they are updated one by one.
  KeepFastest(rel, p0.i, au[0]);
  KeepFastest(rel, p0.j, au[0]);
  KeepFastest(rel, p1.i, au[1]);
  KeepFastest(rel, p1.j, au[1]);
  KeepFastest(rel, p2.i, au[2]);
  KeepFastest(rel, p2.j, au[2]);
  KeepFastest(rel, p3.i, au[3]);
  KeepFastest(rel, p3.j, au[3]);
  __m128 imp = _mm_mul_ps(w, _mm_add_ps(_mm_mul_ps(c.lin, u), _mm_mul_ps(_mm_mul_ps(c.quad, u), u)));
  imp = _mm_min_ps(u, imp);
  const __m128 hi = _mm_mul_ps(c.half, imp);
  const __m128 approach = _mm_cmpnle_ps(u, c.zero);
  const __m128 onX = _mm_and_ps(approach, _mm_mul_ps(dx, hi)), onY = _mm_and_ps(approach, _mm_mul_ps(dy, hi));
  const __m128 off = _mm_andnot_ps(approach, c.negZero);
  Spread(v, p0.i, p1.i, p2.i, p3.i, _mm_sub_ps(vix, onX), _mm_sub_ps(viy, onY));
  Spread(v, p0.j, p1.j, p2.j, p3.j, _mm_add_ps(vjx, _mm_or_ps(onX, off)), _mm_add_ps(vjy, _mm_or_ps(onY, off)));
}
#endif

}  // namespace

void ViscosityWaves(const PairWaves& waves, const FluidPair* pairs, const float* q, const float* dirX,
                    const float* dirY, ViscosityTerms t, Vec2* v, float* rel) {
#if defined(__SSE2__)
  const ViscosityLanes c(t);
  const int* next = waves.next.data();
  // Waves run in order, since a later one needs the velocities left by those before it.
  for (int k : waves.first) {
    while (k >= 0) {
      // Looks ahead along the chain without reading next[-1]. Once a link is missing the rest stay
      // -1, so testing ks[3] alone shows whether four are left.
      int ks[4] = {k, next[k], -1, -1};
      if (ks[1] >= 0) ks[2] = next[ks[1]];
      if (ks[2] >= 0) ks[3] = next[ks[2]];
      if (ks[3] < 0) {  // fewer than four left in this wave
        ViscosityOne(c, pairs[k], k, q, dirX, dirY, v, rel);
        // Moves on by one pair and looks ahead again: a wave of six goes as one four and two
        // singles.
        k = next[k];
        continue;
      }
      ViscosityFour(c, pairs, ks, q, dirX, dirY, v, rel);
      k = next[ks[3]];
    }
  }
#else
  const bool smooth = t.pull > 0;
  for (int head : waves.first) {
    for (int k = head; k >= 0; k = waves.next[k]) {
      const int i = pairs[k].i, j = pairs[k].j;
      const Vec2 dir{dirX[k], dirY[k]};
      Vec2 vi = v[i], vj = v[j];
      if (smooth) {
        // The same smoothing, impulse and cap as the lane code, one pair at a time along the same
        // chains.
        Vec2 dv = (vj - vi) * (t.pull * (1 - q[k]));
        vi += dv;
        vj -= dv;
      }
      float u = Dot(vi - vj, dir);
      float au = std::fabs(u);
      rel[i] = std::max(rel[i], au);
      rel[j] = std::max(rel[j], au);
      // Written as a negation so that a NaN takes this branch, matching the not-less-or-equal
      // compare in the lanes.
      if (!(u <= 0)) {  // approaching
        float imp = (1 - q[k]) * (t.lin * u + t.quad * u * u);
        imp = std::min(imp, u);  // never reverse the approach
        Vec2 I = dir * (0.5f * imp);
        vi -= I;
        vj += I;
      }
      v[i] = vi;
      v[j] = vj;
    }
  }
#endif
}

}  // namespace bf
