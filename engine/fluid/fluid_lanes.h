// What the liquid's passes share in SSE2 lanes: particles' Vec2s read four at a time, and the
// lanes a mask keeps.
#pragma once
#include "engine/core/math.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

namespace bf {

// By a mask of four lanes: the set lanes' numbers packed to the front, in order (the rest
// zero), and how many there are. A pass lists what it keeps of four at a time without a branch.
struct LaneList {
  alignas(16) int32_t lane[16][4];
  int count[16];
};
constexpr LaneList MakeLaneList() {
  LaneList r{};
  for (int mask = 0; mask < 16; ++mask) {
    int n = 0;
    for (int l = 0; l < 4; ++l)
      if (mask & (1 << l)) r.lane[mask][n++] = l;
    r.count[mask] = n;
  }
  return r;
}
inline constexpr LaneList kLanes = MakeLaneList();

// x and y of four particles' Vec2s, each as four lanes.
inline void Gather(const Vec2* v, int a, int b, int c, int d, __m128& xs, __m128& ys) {
  __m128 ab = _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(reinterpret_cast<const double*>(v + a)),
                                         reinterpret_cast<const double*>(v + b)));
  __m128 cd = _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(reinterpret_cast<const double*>(v + c)),
                                         reinterpret_cast<const double*>(v + d)));
  xs = _mm_shuffle_ps(ab, cd, _MM_SHUFFLE(2, 0, 2, 0));
  ys = _mm_shuffle_ps(ab, cd, _MM_SHUFFLE(3, 1, 3, 1));
}

}  // namespace bf
#endif
