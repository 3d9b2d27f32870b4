#include "engine/render/rays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bf {

namespace {

// The colour of the rays by squared distance from the centre, in kSteps steps up to the radius
// (by the square, so no root is taken per pixel; a step is under a tenth of a pixel far out).
constexpr int kSteps = 4096;
constexpr int kAhead = 4;  // rows

const std::vector<uint32_t>& RampFor(Color c) {
  static std::map<std::array<float, 4>, std::vector<uint32_t>> ramps;
  const std::array<float, 4> key{c.r, c.g, c.b, c.a};
  auto it = ramps.find(key);
  if (it != ramps.end()) return it->second;
  if (ramps.size() >= 32) ramps.clear();  // colours come from a few looks; never grows for long
  std::vector<uint32_t> ramp(kSteps + 1, 0);
  for (int j = 0; j < kSteps; ++j) {
    const float t = std::sqrt((static_cast<float>(j) + 0.5f) / kSteps);
    ramp[static_cast<size_t>(j)] = PackPremultiplied(c.WithAlpha(c.a * (1 - t)));
  }
  return ramps.emplace(key, std::move(ramp)).first->second;
}

// Every channel of a premultiplied pixel times k/256 (k in 0..256).
inline uint32_t Scaled(uint32_t p, uint32_t k) {
  uint32_t rb = (((p & 0x00FF00FFu) * k + 0x00800080u) >> 8) & 0x00FF00FFu;
  uint32_t ga = (((p >> 8) & 0x00FF00FFu) * k + 0x00800080u) & 0xFF00FF00u;
  return rb | ga;
}

// The pixels x (centres at x + 0.5) of one row where a + s * (x + 0.5 - cx) > b holds, cut into [lo, hi).
void KeepWhere(float a, float s, float b, float cx, float& lo, float& hi) {
  if (std::fabs(s) < 1e-9f) {
    if (!(a > b)) hi = lo;
    return;
  }
  const float x = (b - a) / s + cx - 0.5f;  // where it turns
  if (s > 0) lo = std::max(lo, std::floor(x) + 1);
  else hi = std::min(hi, std::ceil(x));
}

// The ramp's colours for n pixels of a row from dx (the first pixel centre's offset from the
// centre), dy2 the row's squared offset: what colourAt gives, four at a time.
// Each pixel's offset is taken from its own column (x0 + i + 0.5 - cx), never summed along
// the run, so a run cut into pieces gives the same colours as the whole.
void RampRun(uint32_t* out, const uint32_t* ramp, int x0, float cx, float dy2, float toStep, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128 step = _mm_set1_ps(toStep), rows = _mm_set1_ps(dy2), half = _mm_set1_ps(0.5f), centre = _mm_set1_ps(cx);
  const __m128i last = _mm_set1_epi32(kSteps), four = _mm_set1_epi32(4);
  __m128i col = _mm_add_epi32(_mm_set1_epi32(x0), _mm_setr_epi32(0, 1, 2, 3));
  alignas(16) int32_t at[4];
  for (; i + 4 <= n; i += 4, col = _mm_add_epi32(col, four)) {
    const __m128 x = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(col), half), centre);
    __m128i j = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(x, x), rows), step));
    // Past the radius (or broken): the ramp's clear end.
    const __m128i past = _mm_or_si128(_mm_cmpgt_epi32(j, last), _mm_cmplt_epi32(j, _mm_setzero_si128()));
    j = _mm_or_si128(_mm_andnot_si128(past, j), _mm_and_si128(past, last));
    _mm_store_si128(reinterpret_cast<__m128i*>(at), j);
    out[i] = ramp[at[0]];
    out[i + 1] = ramp[at[1]];
    out[i + 2] = ramp[at[2]];
    out[i + 3] = ramp[at[3]];
  }
#endif
  for (; i < n; ++i) {
    const float d = static_cast<float>(x0 + i) + 0.5f - cx;
    const int j = static_cast<int>((d * d + dy2) * toStep);
    out[i] = j >= 0 && j < kSteps ? ramp[j] : 0u;
  }
}

}  // namespace

void FillRayFan(Canvas& canvas, const RayFan& fan, const RowCover* later) {
  const float r = fan.radius;
  if (!(r > 0.5f) || !std::isfinite(r) || fan.rays <= 0 || !(fan.halfWidth > 0) || !std::isfinite(fan.turn) ||
      !std::isfinite(fan.centre.x) || !std::isfinite(fan.centre.y) || r > 65536)
    return;
  if (PackPremultiplied(fan.color) == 0) return;
  const Rect clip = canvas.clip();
  const int cx0 = static_cast<int>(clip.x), cy0 = static_cast<int>(clip.y);
  const int cx1 = cx0 + static_cast<int>(clip.w), cy1 = cy0 + static_cast<int>(clip.h);
  const Vec2 c = fan.centre;
  const int y0 = std::max(cy0, static_cast<int>(std::floor(c.y - r))), y1 = std::min(cy1, static_cast<int>(std::ceil(c.y + r)));
  if (y1 <= y0 || cx1 <= cx0) return;
  const std::vector<uint32_t>& ramp = RampFor(fan.color);
  const float half = std::min(fan.halfWidth, kPi / static_cast<float>(fan.rays));

  // Each ray's two sides as inward normals: d = n . (p - centre) is how far inside a side p lies.
  struct Ray {
    Vec2 n1, n2;
  };
  std::vector<Ray> rays(static_cast<size_t>(fan.rays));
  for (int i = 0; i < fan.rays; ++i) {
    const float axis = fan.turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(fan.rays);
    const Vec2 u1{std::cos(axis - half), std::sin(axis - half)}, u2{std::cos(axis + half), std::sin(axis + half)};
    Vec2 n1{-u1.y, u1.x}, n2{-u2.y, u2.x};
    if (Dot(n1, u2) < 0) n1 = n1 * -1.0f;
    if (Dot(n2, u1) < 0) n2 = n2 * -1.0f;
    rays[static_cast<size_t>(i)] = {n1, n2};
  }

  const float toStep = kSteps / (r * r);
  static std::vector<uint32_t> buf;
  if (buf.size() < static_cast<size_t>(cx1 - cx0)) buf.resize(static_cast<size_t>(cx1 - cx0));
  Image& img = canvas.TouchedImage({c.x - r - 1, static_cast<float>(y0), 2 * r + 2, static_cast<float>(y1 - y0)});
  const RowCover* near = later ? &later->Within(cx0, y0, cx1, y1) : nullptr;
  static std::vector<std::pair<int, int>> runs, open;
  for (int y = y0; y < y1; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - c.y;
    const float reach2 = r * r - dy * dy;
    if (reach2 <= 0) continue;
    const float reach = std::sqrt(reach2);
    // The pixels of this row inside the disc.
    const float dlo = std::max(static_cast<float>(cx0), std::floor(c.x - reach - 0.5f));
    const float dhi = std::min(static_cast<float>(cx1), std::ceil(c.x + reach + 0.5f));
    if (dhi <= dlo) continue;
    // What of it stays in sight: the row less the runs opaque pictures will cover.
    runs.clear();
    if (near) near->Covered(y, runs);
    OpenRuns(static_cast<int>(dlo), static_cast<int>(dhi), runs, open);
    if (open.empty()) continue;
    uint32_t* row = img.pixels.data() + static_cast<size_t>(y) * img.width;
#if defined(__SSE2__)
    // The rays touch short runs all over each row, too scattered for the hardware to see
    // coming: the row a few ahead is asked for now.
    if (y + kAhead < y1)
      for (int x = static_cast<int>(dlo) & ~15; x < static_cast<int>(dhi); x += 16)
        _mm_prefetch(reinterpret_cast<const char*>(row + static_cast<size_t>(kAhead) * img.width + x), _MM_HINT_T0);
#endif
    auto colourAt = [&](int x) {
      const float dx = static_cast<float>(x) + 0.5f - c.x;
      const int j = static_cast<int>((dx * dx + dy * dy) * toStep);
      return j >= 0 && j < kSteps ? ramp[static_cast<size_t>(j)] : 0u;
    };
    for (const Ray& ray : rays) {
      // d1, d2 along the row: a + s * (x + 0.5 - centre.x).
      const float a1 = ray.n1.y * dy, s1 = ray.n1.x, a2 = ray.n2.y * dy, s2 = ray.n2.x;
      // Touched: within half a pixel of both sides.
      float lo = dlo, hi = dhi;
      KeepWhere(a1, s1, -0.5f, c.x, lo, hi);
      KeepWhere(a2, s2, -0.5f, c.x, lo, hi);
      if (hi <= lo) continue;
      // Wholly inside: at least half a pixel in from both sides.
      float ilo = lo, ihi = hi;
      KeepWhere(a1, s1, 0.5f - 1e-4f, c.x, ilo, ihi);
      KeepWhere(a2, s2, 0.5f - 1e-4f, c.x, ilo, ihi);
      if (ihi < ilo) ihi = ilo;
      const int xa = static_cast<int>(lo), xb = static_cast<int>(hi);
      const int ia = std::clamp(static_cast<int>(ilo), xa, xb), ib = std::clamp(static_cast<int>(ihi), ia, xb);
      auto edge = [&](int x) {
        const float dx = static_cast<float>(x) + 0.5f - c.x;
        const float d1 = a1 + s1 * dx, d2 = a2 + s2 * dx;
        // Near the centre a ray is thinner than a pixel: its width there bounds the cover.
        const float cover = std::min(std::clamp(std::min(d1, d2) + 0.5f, 0.0f, 1.0f), std::clamp(d1 + d2, 0.0f, 1.0f));
        const uint32_t k = static_cast<uint32_t>(cover * 256.0f + 0.5f);
        const uint32_t src = colourAt(x);
        if (k && src) row[x] = BlendOver(row[x], k >= 256 ? src : Scaled(src, k));
      };
      for (const auto& [v0, v1] : open) {
        if (v1 <= xa) continue;
        if (v0 >= xb) break;
        for (int x = std::max(xa, v0); x < std::min(ia, v1); ++x) edge(x);
        const int ra = std::max(ia, v0), rb = std::min(ib, v1);
        if (rb > ra) {
          RampRun(buf.data(), ramp.data(), ra, c.x, dy * dy, toStep, rb - ra);
          BlendRow(row + ra, buf.data(), rb - ra);
        }
        for (int x = std::max(ib, v0); x < std::min(xb, v1); ++x) edge(x);
      }
    }
  }
}

}  // namespace bf
