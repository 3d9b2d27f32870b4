#include "engine/fluid/fluid_pairs.h"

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
  if (q >= 1) {
    out.q[k] = 1;
    out.w2[k] = out.w3[k] = 0;
    if (first) out.room[k] = 0;
    return;
  }
  out.q[k] = q;
  Vec2 dir = len > 1e-9f ? d / len : Vec2{0, 1};
  out.dirX[k] = dir.x;
  out.dirY[k] = dir.y;
  if (first) {
    float u = Dot(v[p.j] - v[p.i], dir);  // > 0: moving apart
    float fastest = std::max(u, 0.0f) + room.boost;
    out.room[k] = (fastest - u) * room.share;
  }
  float w = 1 - q;
  out.w2[k] = w * w;
  out.w3[k] = w * w * w;
}

inline void PushOne(const FluidPair& p, int k, const float* q, const float* dirX, const float* dirY,
                    const float* room, const float* press, const float* pressNear, float reach, float maxPush,
                    float* pushX, float* pushY) {
  if (q[k] >= 1) return;
  float w = 1 - q[k];
  float mag = reach * (0.5f * (press[p.i] + press[p.j]) * w + 0.5f * (pressNear[p.i] + pressNear[p.j]) * w * w);
  float half = std::clamp(0.5f * mag, -maxPush, std::min(maxPush, room[k]));
  pushX[k] = dirX[k] * half;
  pushY[k] = dirY[k] * half;
}

#if defined(__SSE2__)
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// x and y of four particles' Vec2s, each as four lanes.
inline void Gather(const Vec2* v, int a, int b, int c, int d, __m128& xs, __m128& ys) {
  __m128 ab = _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(reinterpret_cast<const double*>(v + a)),
                                         reinterpret_cast<const double*>(v + b)));
  __m128 cd = _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(reinterpret_cast<const double*>(v + c)),
                                         reinterpret_cast<const double*>(v + d)));
  xs = _mm_shuffle_ps(ab, cd, _MM_SHUFFLE(2, 0, 2, 0));
  ys = _mm_shuffle_ps(ab, cd, _MM_SHUFFLE(3, 1, 3, 1));
}

inline __m128 Gather(const float* f, int a, int b, int c, int d) { return _mm_setr_ps(f[a], f[b], f[c], f[d]); }
#endif

}  // namespace

void MeasurePairs(const FluidPair* pairs, int count, const Vec2* x, const Vec2* v, float invReach, bool first,
                  RoomTerms room, PairMeasures out) {
  int k = 0;
#if defined(__SSE2__)
  const __m128 one = _mm_set1_ps(1), zero = _mm_setzero_ps(), tiny = _mm_set1_ps(1e-9f);
  const __m128 inv = _mm_set1_ps(invReach), boost = _mm_set1_ps(room.boost), share = _mm_set1_ps(room.share);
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
    __m128 w = _mm_sub_ps(one, q);
    __m128 w2 = _mm_mul_ps(w, w);
    _mm_storeu_ps(out.w2 + k, _mm_andnot_ps(far, w2));
    _mm_storeu_ps(out.w3 + k, _mm_andnot_ps(far, _mm_mul_ps(w2, w)));
  }
#endif
  for (; k < count; ++k) MeasureOne(pairs[k], k, x, v, invReach, first, room, out);
}

void PairPushes(const FluidPair* pairs, int count, const float* q, const float* dirX, const float* dirY,
                const float* room, const float* press, const float* pressNear, float reach, float maxPush,
                float* pushX, float* pushY) {
  int k = 0;
#if defined(__SSE2__)
  const __m128 one = _mm_set1_ps(1), half = _mm_set1_ps(0.5f), R = _mm_set1_ps(reach);
  const __m128 hiCap = _mm_set1_ps(maxPush), lo = _mm_set1_ps(-maxPush);
  for (; k + 4 <= count; k += 4) {
    const FluidPair* p = pairs + k;
    __m128 qs = _mm_loadu_ps(q + k);
    __m128 w = _mm_sub_ps(one, qs);
    __m128 pi = Gather(press, p[0].i, p[1].i, p[2].i, p[3].i), pj = Gather(press, p[0].j, p[1].j, p[2].j, p[3].j);
    __m128 ni = Gather(pressNear, p[0].i, p[1].i, p[2].i, p[3].i);
    __m128 nj = Gather(pressNear, p[0].j, p[1].j, p[2].j, p[3].j);
    __m128 a = _mm_mul_ps(_mm_mul_ps(half, _mm_add_ps(pi, pj)), w);
    __m128 b = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, _mm_add_ps(ni, nj)), w), w);
    __m128 v = _mm_mul_ps(half, _mm_mul_ps(R, _mm_add_ps(a, b)));
    // clamp(v, lo, hi) with hi = min(maxPush, room): lo if v < lo, else hi if hi < v, else v.
    __m128 hi = _mm_min_ps(_mm_loadu_ps(room + k), hiCap);
    __m128 h = Select(_mm_cmplt_ps(v, lo), lo, _mm_min_ps(hi, v));
    _mm_storeu_ps(pushX + k, _mm_mul_ps(_mm_loadu_ps(dirX + k), h));
    _mm_storeu_ps(pushY + k, _mm_mul_ps(_mm_loadu_ps(dirY + k), h));
  }
#endif
  for (; k < count; ++k) PushOne(pairs[k], k, q, dirX, dirY, room, press, pressNear, reach, maxPush, pushX, pushY);
}

void ViscosityFactors(const float* q, int count, float pull, float* w, float* smooth) {
  // Plain arithmetic over arrays: the compiler runs it four at a time by itself.
  for (int k = 0; k < count; ++k) {
    w[k] = 1 - q[k];
    smooth[k] = pull * (1 - q[k]);
  }
}

}  // namespace bf
