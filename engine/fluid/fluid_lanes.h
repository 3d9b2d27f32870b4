// Particles' Vec2s read into SSE2 lanes, shared by the pair passes.
#pragma once
#include "engine/core/math.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace bf {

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
