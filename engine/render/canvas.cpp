#include "engine/render/canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace bf {

namespace {

// Float pixel positions to ints without overflow (far-off or broken input stays far off).
inline int PixelFloor(float v) {
  if (!(v > -16777216.0f)) return -16777216;
  if (v > 16777216.0f) return 16777216;
  return static_cast<int>(std::floor(v));
}
inline int PixelCeil(float v) {
  if (!(v > -16777216.0f)) return -16777216;
  if (v > 16777216.0f) return 16777216;
  return static_cast<int>(std::ceil(v));
}

inline uint32_t ToByte(float v) {
  v = v * 255.0f + 0.5f;
  return !(v > 0) ? 0u : (v >= 255 ? 255u : static_cast<uint32_t>(v));  // NaN counts as 0
}

// Scales every channel of a premultiplied pixel by k/256 (k in 0..256).
inline uint32_t ScalePixel(uint32_t p, uint32_t k) {
  uint32_t rb = (((p & 0x00FF00FFu) * k + 0x00800080u) >> 8) & 0x00FF00FFu;
  uint32_t ga = (((p >> 8) & 0x00FF00FFu) * k + 0x00800080u) & 0xFF00FF00u;
  return rb | ga;
}

// Per-channel product of a premultiplied pixel with factors in 0..256 (r, g, b, a).
struct Tint {
  uint32_t r = 256, g = 256, b = 256, a = 256;
  bool white = true;
  explicit Tint(Color c) {
    float al = Clamp01(c.a);
    auto f = [](float v) { return static_cast<uint32_t>(Clamp01(v) * 256.0f + 0.5f); };
    r = f(c.r * al);
    g = f(c.g * al);
    b = f(c.b * al);
    a = f(al);
    white = r == 256 && g == 256 && b == 256 && a == 256;
  }
  uint32_t Apply(uint32_t p) const {
    uint32_t pr = ((p & 0xFF) * r + 128) >> 8;
    uint32_t pg = (((p >> 8) & 0xFF) * g + 128) >> 8;
    uint32_t pb = (((p >> 16) & 0xFF) * b + 128) >> 8;
    uint32_t pa = ((p >> 24) * a + 128) >> 8;
    return pr | (pg << 8) | (pb << 16) | (pa << 24);
  }
};

inline uint32_t LerpPixel(uint32_t p, uint32_t q, uint32_t w) {  // w in 0..256 towards q
  uint32_t iw = 256 - w;
  uint32_t rb = (((p & 0x00FF00FFu) * iw + (q & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
  uint32_t ga = (((p >> 8) & 0x00FF00FFu) * iw + ((q >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
  return rb | ga;
}

// Samples of one texel row blended across, kept through one picture draw: the rows of an
// unturned picture step the same 16.16 run for every canvas row, so each texel row is blended
// across once however many canvas rows use it.
struct AcrossRow {
  const uint32_t* texels = nullptr;  // the texel row (none yet: nullptr)
  int32_t U = 0, dU = 0;
  int n = 0;
  bool opaque = false;       // every sample's alpha is 255
  std::vector<uint64_t> px;  // per pixel: r, g, b, a in 16 bits each
};
struct AcrossRows {
  AcrossRow slot[2];
  void Forget() { slot[0].texels = slot[1].texels = nullptr; }
};
AcrossRows& SharedAcrossRows() {
  static thread_local AcrossRows rows;  // scratch of its own for a thread drawing art aside
  return rows;
}

#if defined(__SSE2__)
namespace sse {
// The 8.8 fractions of two 16.16 coordinates: four lanes of the first, four of the second.
inline __m128i Fracs(int32_t f0, int32_t f1) {
  uint32_t f = ((static_cast<uint32_t>(f0) >> 8) & 0xFF) | (((static_cast<uint32_t>(f1) >> 8) & 0xFF) << 16);
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(f));
  v = _mm_unpacklo_epi16(v, v);
  return _mm_unpacklo_epi32(v, v);
}
// LerpPixel on 16-bit lanes as p * 256 + (q - p) * w: one product. Lanes wrap on the way, but
// the true sum lies in 0..65535, so the shift still reads it right.
inline __m128i Lerp(__m128i p, __m128i q, __m128i w) {
  return _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(p, 8), _mm_mullo_epi16(_mm_sub_epi16(q, p), w)), _mm_set1_epi16(128)), 8);
}
// The texel pairs at a and b as dwords: a's left, b's left, a's right, b's right.
inline __m128i Gather(const uint32_t* a, const uint32_t* b) {
  return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
}
// Two gathered texel pairs blended across by their fractions: two pixels in 16-bit lanes.
inline __m128i Across(__m128i texels, __m128i fu) {
  const __m128i zero = _mm_setzero_si128();
  return Lerp(_mm_unpacklo_epi8(texels, zero), _mm_unpackhi_epi8(texels, zero), fu);
}
inline __m128i Tinted(__m128i px, __m128i tint) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(px, tint), _mm_set1_epi16(128)), 8);
}
inline bool Clear(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF; }
inline __m128i Load(const uint64_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(__m128i px, uint32_t* out) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(px, _mm_setzero_si128()));
}
// Two samples over out[0..1]: BlendOver for every alpha in one formula (alpha 255 leaves the
// sample, alpha 0, the sample forced clear, leaves the pixel).
inline void Over(__m128i px, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255);
  __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(alpha, c255)) != 0xFFFF) {
    px = _mm_andnot_si128(_mm_cmpeq_epi16(alpha, zero), px);
    __m128i dst = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)), zero);
    __m128i m = _mm_add_epi16(_mm_mullo_epi16(dst, _mm_sub_epi16(c255, alpha)), _mm_set1_epi16(128));
    px = _mm_add_epi16(px, _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), 8));
  }
  Store(px, out);
}
}  // namespace sse

// The samples of a texel row across a run of n pixels, into r.
void BlendAcross(AcrossRow& r, const uint32_t* texels, int32_t U, int32_t dU, int n) {
  r.texels = texels;
  r.U = U;
  r.dU = dU;
  r.n = n;
  if (r.px.size() < static_cast<size_t>(n) + 1) r.px.resize(static_cast<size_t>(n) + 1);
  __m128i all = _mm_set1_epi16(255);
  for (int i = 0; i < n; i += 2, U += 2 * dU) {
    const int32_t U1 = i + 1 < n ? U + dU : U;  // past an odd end: the last sample again
    __m128i v = sse::Across(sse::Gather(texels + (U >> 16), texels + (U1 >> 16)), sse::Fracs(U, U1));
    all = _mm_and_si128(all, v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.px.data() + i), v);
  }
  r.opaque = _mm_extract_epi16(all, 3) == 255 && _mm_extract_epi16(all, 7) == 255;
}

// The kept row of texels for this run, if any.
AcrossRow* KeptAcross(AcrossRows& rows, const uint32_t* texels, int32_t U, int32_t dU, int n) {
  for (AcrossRow& r : rows.slot)
    if (r.texels == texels && r.U == U && r.dU == dU && r.n == n) return &r;
  return nullptr;
}
// The row of texels for this run, kept or blended now into the slot other than keep.
const AcrossRow& AcrossOf(AcrossRows& rows, const uint32_t* texels, int32_t U, int32_t dU, int n,
                          const AcrossRow* keep) {
  if (AcrossRow* r = KeptAcross(rows, texels, U, dU, n)) return *r;
  AcrossRow& r = &rows.slot[0] == keep ? rows.slot[1] : rows.slot[0];
  BlendAcross(r, texels, U, dU, n);
  return r;
}
#endif

// The inner run of an image draw: n pixels wholly inside the quad, every bilinear sample's
// four texels inside the texture, stepping 16.16 texel coordinates. Rounds as the plain loop
// at the end: across each texel row, then down, then tint and source over.
void BilinearRun(uint32_t* d, int n, const uint32_t* src, int stride, int32_t U, int32_t V, int32_t dU,
                 int32_t dV, const Tint& t, AcrossRows& kept) {
  const bool white = t.white;
#if defined(__SSE2__)
  const __m128i tintv = _mm_setr_epi16(static_cast<int16_t>(t.r), static_cast<int16_t>(t.g),
                                       static_cast<int16_t>(t.b), static_cast<int16_t>(t.a), static_cast<int16_t>(t.r),
                                       static_cast<int16_t>(t.g), static_cast<int16_t>(t.b), static_cast<int16_t>(t.a));
  auto texel = [&](int32_t u, int32_t v) { return src + static_cast<size_t>(v >> 16) * stride + (u >> 16); };
  if (dV == 0 && n >= 8) {
    // One texel row pair for the whole run (no turn): its rows blended across, kept for the
    // canvas rows after, then each pixel only blends down.
    const uint32_t* r0 = texel(0, V);
    const AcrossRow& top = AcrossOf(kept, r0, U, dU, n, KeptAcross(kept, r0 + stride, U, dU, n));
    const AcrossRow& bot = AcrossOf(kept, r0 + stride, U, dU, n, &top);
    const uint64_t *tp = top.px.data(), *bp = bot.px.data();
    const __m128i fv = sse::Fracs(V, V);
    auto down = [&](int i) {
      __m128i px = sse::Lerp(sse::Load(tp + i), sse::Load(bp + i), fv);
      return white ? px : sse::Tinted(px, tintv);
    };
    int i = 0;
    if (top.opaque && bot.opaque && t.a == 256) {
      // Every sample opaque, and the tint keeps it so: written as it is.
      for (; i + 1 < n; i += 2) sse::Store(down(i), d + i);
    } else {
      for (; i + 1 < n; i += 2)
        if (!sse::Clear(_mm_or_si128(sse::Load(tp + i), sse::Load(bp + i)))) sse::Over(down(i), d + i);
    }
    if (i < n) {  // the odd last pixel, paired with itself, written once
      uint32_t out[2] = {d[i], d[i]};
      sse::Over(down(i), out);
      d[i] = out[0];
    }
    return;
  }
  int i = 0;
  for (; i + 1 < n; i += 2, U += 2 * dU, V += 2 * dV) {
    const int32_t U1 = U + dU, V1 = V + dV;
    const uint32_t *a = texel(U, V), *b = texel(U1, V1);
    __m128i top = sse::Gather(a, b), bot = sse::Gather(a + stride, b + stride);
    if (sse::Clear(_mm_or_si128(top, bot))) continue;  // clear texels
    __m128i fu = sse::Fracs(U, U1);
    __m128i px = sse::Lerp(sse::Across(top, fu), sse::Across(bot, fu), sse::Fracs(V, V1));
    sse::Over(white ? px : sse::Tinted(px, tintv), d + i);
  }
  if (i < n) {  // the odd last pixel, paired with itself, written once
    const uint32_t* a = texel(U, V);
    __m128i fu = sse::Fracs(U, U);
    __m128i px = sse::Lerp(sse::Across(sse::Gather(a, a), fu), sse::Across(sse::Gather(a + stride, a + stride), fu),
                           sse::Fracs(V, V));
    uint32_t out[2] = {d[i], d[i]};
    sse::Over(white ? px : sse::Tinted(px, tintv), out);
    d[i] = out[0];
  }
#else
  (void)kept;
  for (int i = 0; i < n; ++i, U += dU, V += dV) {
    const uint32_t* r0 = src + static_cast<size_t>(V >> 16) * stride + (U >> 16);
    if ((r0[0] | r0[1] | r0[stride] | r0[stride + 1]) == 0) continue;
    uint32_t fu = (static_cast<uint32_t>(U) >> 8) & 0xFF, fv = (static_cast<uint32_t>(V) >> 8) & 0xFF;
    uint32_t s = LerpPixel(LerpPixel(r0[0], r0[1], fu), LerpPixel(r0[stride], r0[stride + 1], fu), fv);
    if (s == 0) continue;
    if (!white) s = t.Apply(s);
    d[i] = (s >> 24) == 255 ? s : BlendOver(d[i], s);
  }
#endif
}

// Signed-area coverage accumulation: each edge adds its exact area contribution to the
// cells it crosses; a running sum along the row then gives the covered fraction of every
// pixel. Handles concave and multi-contour paths; |sum| clamped to 1 joins like-wound parts.
class CoverageRaster {
 public:
  // Box in canvas pixels (half-open), already clipped.
  void Begin(int x0, int y0, int x1, int y1) {
    bx_ = x0;
    by_ = y0;
    w_ = x1 - x0;
    h_ = y1 - y0;
    stride_ = w_ + 2;
    size_t n = static_cast<size_t>(stride_) * h_;
    if (acc_.size() < n) acc_.resize(n);
    std::fill(acc_.begin(), acc_.begin() + n, 0.0f);
    rowMin_.assign(h_, stride_);
    rowMax_.assign(h_, -1);
  }

  void AddLine(Vec2 a, Vec2 b) {
    float ax = a.x - bx_, ay = a.y - by_, bx = b.x - bx_, by = b.y - by_;
    float W = static_cast<float>(w_), H = static_cast<float>(h_);
    if (ay == by) return;
    // Clip to the rows of the box.
    if ((ay <= 0 && by <= 0) || (ay >= H && by >= H)) return;
    auto cutY = [&](float yc) {
      float t = (yc - ay) / (by - ay);
      return ax + (bx - ax) * t;
    };
    if (ay < 0) { ax = cutY(0); ay = 0; }
    else if (ay > H) { ax = cutY(H); ay = H; }
    if (by < 0) { bx = cutY(0); by = 0; }
    else if (by > H) { bx = cutY(H); by = H; }
    if (ay == by) return;
    // Split at the box's left and right sides: left of it an edge still covers the whole
    // row to its right (a vertical edge at 0); right of it an edge covers nothing shown.
    auto cutX = [&](float xc) { return ay + (by - ay) * (xc - ax) / (bx - ax); };
    float xs[2] = {0, W};
    Vec2 pts[4];
    int n = 0;
    pts[n++] = {ax, ay};
    float lo = std::min(ax, bx), hi = std::max(ax, bx);
    if (ax < bx) {
      for (float xc : xs)
        if (xc > lo && xc < hi) pts[n++] = {xc, cutX(xc)};
    } else {
      for (int i = 1; i >= 0; --i)
        if (xs[i] > lo && xs[i] < hi) pts[n++] = {xs[i], cutX(xs[i])};
    }
    pts[n++] = {bx, by};
    for (int i = 0; i + 1 < n; ++i) {
      Vec2 p = pts[i], q = pts[i + 1];
      float mx = 0.5f * (p.x + q.x);
      if (mx >= W) continue;
      if (mx <= 0) { p.x = 0; q.x = 0; }
      p.x = std::clamp(p.x, 0.0f, W);
      q.x = std::clamp(q.x, 0.0f, W);
      Line(p, q);
    }
  }

  void AddPolygon(std::span<const Vec2> pts, bool forceCcw = false) {
    size_t n = pts.size();
    if (n < 3) return;
    bool flip = forceCcw && SignedArea(pts) < 0;
    for (size_t i = 0; i < n; ++i) {
      Vec2 a = pts[i], b = pts[(i + 1) % n];
      if (flip) AddLine(b, a); else AddLine(a, b);
    }
  }

  // Calls span(y, x, count, coverage) for runs of each row; coverage values in 0..1. A run
  // of constant coverage is passed with count > 1 and a single value (constRun = true).
  template <class Span>
  void Sweep(Span&& span) {
    for (int y = 0; y < h_; ++y) {
      int lo = rowMin_[y], hi = rowMax_[y];
      if (hi < 0) continue;
      float* row = &acc_[static_cast<size_t>(y) * stride_];
      float acc = 0;
      int end = std::min(hi + 1, w_);
      int from = lo;  // start of the run of single pixels not yet passed on
      for (int x = lo; x < end;) {
        if (row[x] == 0) {
          // Cells no edge touched (the inside of a shape) keep the sum: a long stretch of
          // them goes out as one constant run.
          int j = NextTouched(row, x + 1, end);
          float c = std::min(1.0f, std::fabs(acc));
          if (j - x >= 8) {
            if (x > from) span(by_ + y, bx_ + from, x - from, cov_.data() + (from - lo), false);
            span(by_ + y, bx_ + x, j - x, &c, true);
            from = j;
          } else {
            std::fill(cov_.begin() + (x - lo), cov_.begin() + (j - lo), c);
          }
          x = j;
          continue;
        }
        acc += row[x];
        cov_[x - lo] = std::min(1.0f, std::fabs(acc));
        ++x;
      }
      if (end > from) span(by_ + y, bx_ + from, end - from, cov_.data() + (from - lo), false);
      float rest = std::min(1.0f, std::fabs(acc));
      // Coverage carried past the last edge (cut by the box's right side) is passed on as
      // any other: the painter rounds it, so the faintest row still gets what each pixel would.
      if (end < w_ && rest > 0) span(by_ + y, bx_ + end, w_ - end, &rest, true);
    }
  }

  void Reserve() { if (cov_.size() < static_cast<size_t>(stride_)) cov_.resize(stride_); }

 private:
  // The first cell in [x, end) an edge touched (end when none).
  static int NextTouched(const float* row, int x, int end) {
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    for (; x + 4 <= end; x += 4) {
      int m = _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(row + x), zero));
      if (m) return x + __builtin_ctz(static_cast<unsigned>(m));
    }
#endif
    while (x < end && row[x] == 0) ++x;
    return x;
  }

  void Touch(int y, int x0, int x1) {
    rowMin_[y] = std::min(rowMin_[y], x0);
    rowMax_[y] = std::max(rowMax_[y], x1);
  }

  // p, q inside [0,W] x [0,H].
  void Line(Vec2 p, Vec2 q) {
    if (p.y == q.y) return;
    float dir = 1;
    if (p.y > q.y) { std::swap(p, q); dir = -1; }
    float dxdy = (q.x - p.x) / (q.y - p.y);
    float x = p.x;
    int yStart = std::max(0, static_cast<int>(p.y));
    int yEnd = std::min(h_, PixelCeil(q.y));
    for (int y = yStart; y < yEnd; ++y) {
      float* row = &acc_[static_cast<size_t>(y) * stride_];
      float dy = std::min(static_cast<float>(y + 1), q.y) - std::max(static_cast<float>(y), p.y);
      if (dy <= 0) continue;
      float xnext = x + dxdy * dy;
      float d = dy * dir;
      float x0 = std::min(x, xnext), x1 = std::max(x, xnext);
      x0 = std::clamp(x0, 0.0f, static_cast<float>(w_));
      x1 = std::clamp(x1, 0.0f, static_cast<float>(w_));
      float x0floor = std::floor(x0);
      int x0i = static_cast<int>(x0floor);
      float x1ceil = std::ceil(x1);
      int x1i = static_cast<int>(x1ceil);
      if (x1i <= x0i + 1) {
        float xmf = 0.5f * (x0 + x1) - x0floor;
        row[x0i] += d - d * xmf;
        row[x0i + 1] += d * xmf;
        Touch(y, x0i, x0i + 1);
      } else {
        float s = 1.0f / (x1 - x0);
        float x0f = x0 - x0floor;
        float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
        float x1f = x1 - x1ceil + 1;
        float am = 0.5f * s * x1f * x1f;
        row[x0i] += d * a0;
        if (x1i == x0i + 2) {
          row[x0i + 1] += d * (1 - a0 - am);
        } else {
          float a1 = s * (1.5f - x0f);
          row[x0i + 1] += d * (a1 - a0);
          for (int xi = x0i + 2; xi < x1i - 1; ++xi) row[xi] += d * s;
          float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
          row[x1i - 1] += d * (1 - a2 - am);
        }
        row[x1i] += d * am;
        Touch(y, x0i, x1i);
      }
      x = xnext;
    }
  }

  int bx_ = 0, by_ = 0, w_ = 0, h_ = 0, stride_ = 0;
  std::vector<float> acc_;
  std::vector<float> cov_;
  std::vector<int> rowMin_, rowMax_;
};

CoverageRaster& SharedRaster() {
  static thread_local CoverageRaster r;
  return r;
}

std::vector<uint32_t>& ColumnColours() {
  static thread_local std::vector<uint32_t> cols;
  return cols;
}

// Colour of a paint at a pixel centre, premultiplied.
struct PaintSampler {
  const Paint& p;
  uint32_t solid;
  Color c0, c1;
  Vec2 dir;
  float invLen2 = 0;
  explicit PaintSampler(const Paint& paint) : p(paint), solid(PackPremultiplied(paint.c0)) {
    c0 = paint.c0;
    c1 = paint.c1;
    dir = paint.p1 - paint.p0;
    float l2 = dir.LengthSquared();
    invLen2 = l2 > 1e-12f ? 1.0f / l2 : 0;
  }
  uint32_t At(float x, float y) const {
    if (p.kind == Paint::Solid) return solid;
    Vec2 d{x - p.p0.x, y - p.p0.y};
    float t = p.kind == Paint::Linear ? Dot(d, dir) * invLen2 : d.Length() / std::max(p.radius, 1e-6f);
    return PackPremultiplied(Lerp(c0, c1, Clamp01(t)));
  }
};

bool InitImageLib() {
  static bool done = [] {
    IMG_Init(IMG_INIT_PNG);
    return true;
  }();
  return done;
}

}  // namespace

void BlendRow(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xFFFF) continue;  // clear: the canvas stays
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, alphaMask), alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), src);  // opaque: the picture's pixels
      continue;
    }
    __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    auto half = [&](__m128i sp, __m128i dp) {
      __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sp, 0xFF), 0xFF);
      __m128i m = _mm_add_epi16(_mm_mullo_epi16(dp, _mm_sub_epi16(c255, alpha)), c128);
      return _mm_add_epi16(sp, _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), 8));
    };
    __m128i lo = half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
    __m128i hi = half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) d[i] = BlendOver(d[i], s[i]);
}

void BlendSolidRow(uint32_t* d, uint32_t src, int n) {
  if (n <= 0 || src == 0) return;
  if ((src >> 24) == 255) {
    std::fill(d, d + n, src);
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
  const __m128i sp = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), zero);
  const __m128i inv = _mm_set1_epi16(static_cast<int16_t>(255 - (src >> 24)));
  auto half = [&](__m128i dp) {
    __m128i m = _mm_add_epi16(_mm_mullo_epi16(dp, inv), c128);
    return _mm_add_epi16(sp, _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), 8));
  };
  for (; i + 4 <= n; i += 4) {
    __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(dst, zero)), half(_mm_unpackhi_epi8(dst, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
  }
#endif
  for (; i < n; ++i) d[i] = BlendOver(d[i], src);
}

void BlendRow(uint32_t* d, const uint32_t* s, int n, Color tint) {
  const Tint t(tint);
  if (t.white) return BlendRow(d, s, n);
  if (t.a == 0) return;
  uint32_t buf[256];
  for (int i = 0; i < n; i += 256) {
    const int m = std::min(256, n - i);
    int j = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i tv = _mm_setr_epi16(static_cast<int16_t>(t.r), static_cast<int16_t>(t.g), static_cast<int16_t>(t.b),
                                      static_cast<int16_t>(t.a), static_cast<int16_t>(t.r), static_cast<int16_t>(t.g),
                                      static_cast<int16_t>(t.b), static_cast<int16_t>(t.a));
    for (; j + 4 <= m; j += 4) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + j));
      __m128i lo = sse::Tinted(_mm_unpacklo_epi8(p, zero), tv), hi = sse::Tinted(_mm_unpackhi_epi8(p, zero), tv);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(buf + j), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; j < m; ++j) buf[j] = t.Apply(s[i + j]);
    BlendRow(d + i, buf, m);
  }
}

void OpenRuns(int x0, int x1, std::vector<std::pair<int, int>>& covered, std::vector<std::pair<int, int>>& open) {
  open.clear();
  if (covered.empty()) {
    open.emplace_back(x0, x1);
    return;
  }
  std::sort(covered.begin(), covered.end());
  int at = x0;
  for (const auto& [a, b] : covered) {
    if (a > at) open.emplace_back(at, std::min(a, x1));
    at = std::max(at, b);
    if (at >= x1) return;
  }
  open.emplace_back(at, x1);
}

size_t PixelsApart(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return std::max(a.pixels.size(), b.pixels.size());
  size_t apart = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) apart += a.pixels[i] != b.pixels[i];
  return apart;
}

float SignedArea(std::span<const Vec2> pts) {
  float a = 0;
  for (size_t i = 0; i < pts.size(); ++i) a += Cross(pts[i], pts[(i + 1) % pts.size()]);
  return 0.5f * a;
}

std::vector<Vec2> CirclePolygon(Vec2 c, float r, int segments) {
  int n = segments > 2 ? segments : std::clamp(PixelCeil(r * 1.2f), 16, 256);
  std::vector<Vec2> pts(n);
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    pts[i] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
  return pts;
}

Rect BoundsOf(std::span<const Vec2> points) {
  if (points.empty()) return {};
  float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (Vec2 p : points) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Image MakeImage(int w, int h, uint32_t fill) {
  Image img;
  img.width = std::max(0, w);
  img.height = std::max(0, h);
  img.pixels.assign(static_cast<size_t>(img.width) * img.height, fill);
  return img;
}

uint32_t PackPremultiplied(Color c) {
  float a = Clamp01(c.a);
  uint32_t r = ToByte(Clamp01(c.r) * a), g = ToByte(Clamp01(c.g) * a), b = ToByte(Clamp01(c.b) * a);
  return r | (g << 8) | (b << 16) | (ToByte(a) << 24);
}

uint32_t PremultiplyPixel(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  return ScalePixel(p & 0x00FFFFFFu, a + (a >> 7)) | (a << 24);
}

uint32_t UnpremultiplyPixel(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255 || a == 0) return a == 0 ? 0 : p;
  auto un = [a](uint32_t v) { return std::min(255u, (v * 255 + a / 2) / a); };
  return un(p & 0xFF) | (un((p >> 8) & 0xFF) << 8) | (un((p >> 16) & 0xFF) << 16) | (a << 24);
}

Color UnpackPremultiplied(uint32_t px) {
  uint32_t a = px >> 24;
  if (a == 0) return Color::Clear();
  float fa = static_cast<float>(a);
  return {std::min(1.0f, static_cast<float>(px & 0xFF) / fa),
          std::min(1.0f, static_cast<float>((px >> 8) & 0xFF) / fa),
          std::min(1.0f, static_cast<float>((px >> 16) & 0xFF) / fa), fa / 255.0f};
}

void RowDamage::Reset(int height) {
  rows_.assign(static_cast<size_t>(std::max(0, height)), {0, 0});
  top_ = bottom_ = 0;
  all_ = false;
}

void RowDamage::AddAll(int width) {
  if (all_) return;
  rows_.assign(rows_.size(), {0, std::max(0, width)});
  top_ = 0;
  bottom_ = static_cast<int>(rows_.size());
  all_ = width > 0 && !rows_.empty();
}

void RowDamage::Add(int x0, int y0, int x1, int y1) {
  y0 = std::max(y0, 0);
  y1 = std::min(y1, static_cast<int>(rows_.size()));
  if (all_ || x1 <= x0 || y1 <= y0) return;
  if (clean()) {
    top_ = y0;
    bottom_ = y1;
  } else {
    top_ = std::min(top_, y0);
    bottom_ = std::max(bottom_, y1);
  }
  for (int y = y0; y < y1; ++y) {
    auto& r = rows_[static_cast<size_t>(y)];
    if (r.second <= r.first) r = {x0, x1};
    else r = {std::min(r.first, x0), std::max(r.second, x1)};
  }
}

int64_t RowDamage::pixels() const {
  int64_t n = 0;
  for (int y = top_; y < bottom_; ++y) n += std::max(0, rows_[static_cast<size_t>(y)].second - rows_[static_cast<size_t>(y)].first);
  return n;
}

Canvas::Canvas(int width, int height) { Resize(width, height); }

void Canvas::Resize(int width, int height) {
  image_ = MakeImage(width, height);
  clips_.clear();
  AllWritten();
}

void Canvas::AllWritten() {
  for (RowDamage& d : damage_) d.Reset(image_.height);
  TouchAll();
}

void Canvas::Touch(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, image_.width);
  const bool whole = x0 == 0 && x1 == image_.width && y0 <= 0 && y1 >= image_.height;
  for (RowDamage& d : damage_) {
    if (whole) d.AddAll(image_.width);
    else d.Add(x0, y0, x1, y1);
  }
}

void Canvas::Touch(Rect r) {
  if (r.w < 0) { r.x += r.w; r.w = -r.w; }
  if (r.h < 0) { r.y += r.h; r.h = -r.h; }
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) {
    TouchAll();
    return;
  }
  auto at = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
  Touch(at(std::floor(r.x)) - 1, at(std::floor(r.y)) - 1, at(std::ceil(r.x + r.w)) + 1, at(std::ceil(r.y + r.h)) + 1);
}

Canvas::PixelBox Canvas::ClipBox() const {
  PixelBox b{0, 0, image_.width, image_.height};
  if (!clips_.empty()) {
    const Rect& r = clips_.back();
    // Pixels whose centres lie inside the clip.
    auto edge = [](float v) { return PixelCeil(v - 0.5f); };
    b.x0 = std::max(b.x0, edge(r.x));
    b.y0 = std::max(b.y0, edge(r.y));
    b.x1 = std::min(b.x1, edge(r.x + r.w));
    b.y1 = std::min(b.y1, edge(r.y + r.h));
  }
  return b;
}

Rect Canvas::clip() const {
  PixelBox b = ClipBox();
  if (b.Empty()) return {static_cast<float>(b.x0), static_cast<float>(b.y0), 0, 0};
  return {static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1 - b.x0),
          static_cast<float>(b.y1 - b.y0)};
}

void Canvas::PushClip(Rect r) {
  if (r.w < 0) { r.x += r.w; r.w = -r.w; }
  if (r.h < 0) { r.y += r.h; r.h = -r.h; }
  if (!clips_.empty()) {
    const Rect& c = clips_.back();
    float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
    float x1 = std::min(r.x + r.w, c.x + c.w), y1 = std::min(r.y + r.h, c.y + c.h);
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_.push_back(r);
}

void Canvas::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

void Canvas::Clear(Color c) {
  uint32_t px = PackPremultiplied(c);
  PixelBox b = ClipBox();
  Touch(b.x0, b.y0, b.x1, b.y1);
  if (b.x0 == 0 && b.y0 == 0 && b.x1 == image_.width && b.y1 == image_.height) {
    std::fill(image_.pixels.begin(), image_.pixels.end(), px);
    return;
  }
  for (int y = b.y0; y < b.y1; ++y)
    std::fill_n(&image_.pixels[static_cast<size_t>(y) * image_.width + b.x0], b.x1 - b.x0, px);
}

void Canvas::FillRect(Rect r, Color c) { FillRect(r, c, nullptr); }

void Canvas::FillRect(Rect r, Color c, const RowCover* later) {
  if (r.w < 0) { r.x += r.w; r.w = -r.w; }
  if (r.h < 0) { r.y += r.h; r.h = -r.h; }
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return;
  uint32_t src = PackPremultiplied(c);
  if (src == 0) return;
  PixelBox b = ClipBox();
  float fx0 = r.x, fy0 = r.y, fx1 = r.x + r.w, fy1 = r.y + r.h;
  int x0 = std::max(b.x0, PixelFloor(fx0));
  int y0 = std::max(b.y0, PixelFloor(fy0));
  int x1 = std::min(b.x1, PixelCeil(fx1));
  int y1 = std::min(b.y1, PixelCeil(fy1));
  if (x1 <= x0 || y1 <= y0) return;
  auto overlap = [](float a0, float a1, int p) {
    return std::max(0.0f, std::min(a1, static_cast<float>(p + 1)) - std::max(a0, static_cast<float>(p)));
  };
  // Columns wholly inside the rect horizontally; the one or two columns beside them are partial.
  Touch(x0, y0, x1, y1);
  int in0 = std::max(x0, PixelCeil(fx0));
  int in1 = std::min(x1, PixelFloor(fx1));
  if (in1 <= in0) in0 = in1 = x1;
  bool opaque = (src >> 24) == 255;
  uint32_t* px = image_.pixels.data();
  static std::vector<std::pair<int, int>> runs;
  for (int y = y0; y < y1; ++y) {
    float cy = overlap(fy0, fy1, y);
    if (cy <= 0) continue;
    uint32_t* row = px + static_cast<size_t>(y) * image_.width;
    auto partial = [&](int x) {
      uint32_t k = static_cast<uint32_t>(overlap(fx0, fx1, x) * cy * 256.0f + 0.5f);
      if (k) row[x] = BlendOver(row[x], k >= 256 ? src : ScalePixel(src, k));
    };
    for (int x = x0; x < std::min(in0, x1); ++x) partial(x);
    uint32_t k = static_cast<uint32_t>(cy * 256.0f + 0.5f);
    const uint32_t s = k >= 256 ? src : ScalePixel(src, k);
    auto fill = [&](int a, int b) {
      if (b <= a) return;
      if (k >= 256 && opaque) std::fill(row + a, row + b, src);
      else if (k) BlendSolidRow(row + a, s, b - a);
    };
    if (!later || in1 <= in0) {
      fill(in0, in1);
    } else {
      // Between the runs that will be covered (a dim under a card dims only around it).
      runs.clear();
      later->Covered(y, runs);
      std::sort(runs.begin(), runs.end());
      int at = in0;
      for (const auto& [a, b] : runs) {
        if (b <= at) continue;
        if (a >= in1) break;
        fill(at, std::min(a, in1));
        at = std::max(at, b);
      }
      fill(at, in1);
    }
    for (int x = in1; x < x1; ++x) partial(x);
  }
}

void Canvas::FillCircle(Vec2 c, float radius, Color color) {
  if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(c.x) || !std::isfinite(c.y)) return;
  if (radius < 1.5f) {  // tiny dots: the exact-area path keeps their weight right
    auto pts = CirclePolygon(c, radius);
    FillPolygon(pts, color);
    return;
  }
  uint32_t src = PackPremultiplied(color);
  if (src == 0) return;
  PixelBox b = ClipBox();
  int y0 = std::max(b.y0, PixelFloor(c.y - radius));
  int y1 = std::min(b.y1, PixelCeil(c.y + radius));
  Touch(std::max(b.x0, PixelFloor(c.x - radius) - 1), y0, std::min(b.x1, PixelCeil(c.x + radius) + 1), y1);
  float rin = radius - 0.5f, rout = radius + 0.5f;
  uint32_t* px = image_.pixels.data();
  bool opaque = (src >> 24) == 255;
  for (int y = y0; y < y1; ++y) {
    float dy = static_cast<float>(y) + 0.5f - c.y;
    float dy2 = dy * dy;
    if (dy2 >= rout * rout) continue;
    float outer = std::sqrt(rout * rout - dy2);
    int xa = std::max(b.x0, PixelFloor(c.x - outer));
    int xb = std::min(b.x1, PixelCeil(c.x + outer));
    float inner = dy2 < rin * rin ? std::sqrt(rin * rin - dy2) : -1.0f;
    int ia = inner >= 0 ? PixelCeil(c.x - inner - 0.5f) : xb;
    int ib = inner >= 0 ? PixelFloor(c.x + inner - 0.5f) + 1 : xb;
    ia = std::clamp(ia, xa, xb);
    ib = std::clamp(ib, ia, xb);
    uint32_t* row = px + static_cast<size_t>(y) * image_.width;
    auto edgePixel = [&](int x) {
      float dx = static_cast<float>(x) + 0.5f - c.x;
      float d = std::sqrt(dx * dx + dy2);
      float cov = Clamp01(radius + 0.5f - d);
      uint32_t k = static_cast<uint32_t>(cov * 256.0f + 0.5f);
      if (k) row[x] = BlendOver(row[x], k >= 256 ? src : ScalePixel(src, k));
    };
    for (int x = xa; x < ia; ++x) edgePixel(x);
    if (opaque) std::fill(row + ia, row + ib, src);
    else BlendSolidRow(row + ia, src, ib - ia);
    for (int x = ib; x < xb; ++x) edgePixel(x);
  }
}

void Canvas::FillPolygon(std::span<const Vec2> points, Color c) { FillPolygon(points, Paint::Of(c)); }

void Canvas::FillPolygon(std::span<const Vec2> points, const Paint& paint) {
  if (points.size() < 3) return;
  std::vector<Vec2> one(points.begin(), points.end());
  FillPath(std::span<const std::vector<Vec2>>(&one, 1), paint);
}

void Canvas::FillPath(std::span<const std::vector<Vec2>> contours, const Paint& paint) {
  PixelBox b = ClipBox();
  if (b.Empty()) return;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  bool any = false;
  for (const auto& ctr : contours) {
    if (ctr.size() < 3) continue;
    for (Vec2 p : ctr) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // a broken shape draws nothing
      minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    any = true;
  }
  if (!any) return;
  // The box reaches left to the clip's edge only where edges lie left of it (they still
  // cover pixels to their right); the right side stops at the shape.
  int x0 = std::max(b.x0, PixelFloor(minX));
  int y0 = std::max(b.y0, PixelFloor(minY));
  int x1 = std::min(b.x1, PixelCeil(maxX) + 1);
  int y1 = std::min(b.y1, PixelCeil(maxY) + 1);
  if (x1 <= x0 || y1 <= y0) return;
  if (paint.kind == Paint::Solid && PackPremultiplied(paint.c0) == 0) return;
  Touch(x0, y0, x1, y1);
  CoverageRaster& r = SharedRaster();
  r.Begin(x0, y0, x1, y1);
  r.Reserve();
  for (const auto& ctr : contours) r.AddPolygon(ctr);
  PaintSampler ps(paint);
  uint32_t* px = image_.pixels.data();
  int stride = image_.width;
  // Where the colour stays put along a row (one colour, or a gradient running straight down)
  // it is packed once per row; a gradient running straight across is packed once per column.
  const bool rowConst = paint.kind == Paint::Solid || (paint.kind == Paint::Linear && ps.dir.x == 0);
  const bool colConst = !rowConst && paint.kind == Paint::Linear && ps.dir.y == 0;
  std::vector<uint32_t>& cols = ColumnColours();
  if (colConst) {
    cols.resize(static_cast<size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) cols[x - x0] = ps.At(static_cast<float>(x) + 0.5f, 0.5f);
  }
  auto toK = [](float cv) { return static_cast<uint32_t>(cv * 256.0f + 0.5f); };
  int rowY = y0 - 1;
  uint32_t rowSrc = 0;
  r.Sweep([&](int y, int x, int n, const float* cov, bool constRun) {
    uint32_t* row = px + static_cast<size_t>(y) * stride + x;
    const float py = static_cast<float>(y) + 0.5f;
    auto colour = [&](int i) {
      if (colConst) return cols[x + i - x0];
      return ps.At(static_cast<float>(x + i) + 0.5f, py);
    };
    if (rowConst && y != rowY) {
      rowY = y;
      rowSrc = ps.At(static_cast<float>(x) + 0.5f, py);
    }
    if (rowConst && (constRun || n == 1)) {
      uint32_t k = toK(cov[0]);
      if (!k) return;
      if (k >= 256 && (rowSrc >> 24) == 255) {
        std::fill(row, row + n, rowSrc);
      } else {
        uint32_t s = k >= 256 ? rowSrc : ScalePixel(rowSrc, k);
        BlendSolidRow(row, s, n);
      }
      return;
    }
    for (int i = 0; i < n;) {
      uint32_t k = toK(constRun ? cov[0] : cov[i]);
      if (!k) { ++i; continue; }
      if (k >= 256 && rowConst) {
        // A run wholly inside the shape: one colour, a plain fill when opaque.
        int j = i + 1;
        while (j < n && toK(cov[j]) >= 256) ++j;
        if ((rowSrc >> 24) == 255) std::fill(row + i, row + j, rowSrc);
        else BlendSolidRow(row + i, rowSrc, j - i);
        i = j;
        continue;
      }
      uint32_t src = rowConst ? rowSrc : colour(i);
      row[i] = BlendOver(row[i], k >= 256 ? src : ScalePixel(src, k));
      ++i;
    }
  });
}

void Canvas::StrokePolyline(std::span<const Vec2> points, float width, Color c, bool closed) {
  std::vector<float> widths(points.size(), width);
  StrokePolyline(points, widths, c, closed);
}

void Canvas::StrokePolyline(std::span<const Vec2> points, std::span<const float> widths, Color c,
                            bool closed) {
  size_t n = std::min(points.size(), widths.size());
  if (n < 2) return;
  // Drop repeated points: they have no direction.
  std::vector<Vec2> pts;
  std::vector<float> ws;
  for (size_t i = 0; i < n; ++i) {
    if (!pts.empty() && (points[i] - pts.back()).LengthSquared() < 1e-8f) continue;
    pts.push_back(points[i]);
    ws.push_back(std::max(0.0f, widths[i]));
  }
  if (closed && pts.size() > 2 && (pts.front() - pts.back()).LengthSquared() < 1e-8f) {
    pts.pop_back();
    ws.pop_back();
  }
  size_t m = pts.size();
  if (m < 2) return;
  // One outline per segment and a round join at each inner corner, all wound alike so
  // the raster joins them into one shape without double blending.
  std::vector<std::vector<Vec2>> pieces;
  size_t segs = closed && m > 2 ? m : m - 1;
  for (size_t i = 0; i < segs; ++i) {
    size_t j = (i + 1) % m;
    Vec2 d = (pts[j] - pts[i]).Normalized();
    Vec2 nrm{-d.y, d.x};
    float h0 = ws[i] * 0.5f, h1 = ws[j] * 0.5f;
    if (h0 <= 0 && h1 <= 0) continue;
    std::vector<Vec2> q{pts[i] + nrm * h0, pts[j] + nrm * h1, pts[j] - nrm * h1, pts[i] - nrm * h0};
    if (SignedArea(q) < 0) std::reverse(q.begin(), q.end());
    pieces.push_back(std::move(q));
  }
  for (size_t i = 0; i < m; ++i) {
    bool inner = closed ? m > 2 : (i > 0 && i + 1 < m);
    if (!inner || ws[i] <= 0) continue;
    auto circ = CirclePolygon(pts[i], ws[i] * 0.5f);
    if (SignedArea(circ) < 0) std::reverse(circ.begin(), circ.end());
    pieces.push_back(std::move(circ));
  }
  FillPath(pieces, Paint::Of(c));
}

void Canvas::StrokeCircle(Vec2 center, float radius, float width, Color c) {
  if (width <= 0 || radius <= 0) return;
  float ro = radius + width * 0.5f, ri = std::max(0.0f, radius - width * 0.5f);
  std::vector<std::vector<Vec2>> ring{CirclePolygon(center, ro)};
  if (ri > 0) {
    auto in = CirclePolygon(center, ri);
    std::reverse(in.begin(), in.end());
    ring.push_back(std::move(in));
  }
  FillPath(ring, Paint::Of(c));
}

void Canvas::DrawImage(const Image& img, Rect dst, Color tint) {
  if (img.Empty()) return;
  Affine2 m{{dst.w / static_cast<float>(img.width), 0}, {0, dst.h / static_cast<float>(img.height)}, {dst.x, dst.y}};
  DrawImage(img, m, tint);
}

Affine2 SnapToPixels(const Affine2& m, float e) {
  if (std::fabs(m.a.x - 1) < e && std::fabs(m.a.y) < 1e-4f && std::fabs(m.b.x) < 1e-4f &&
      std::fabs(m.b.y - 1) < e)
    return {{1, 0}, {0, 1}, {std::round(m.t.x), std::round(m.t.y)}};
  return m;
}

void Canvas::DrawImage(const Image& img, const Affine2& pixelFromImage, Color tint) {
  DrawImageRegion(img, {0, 0, static_cast<float>(img.width), static_cast<float>(img.height)},
                  pixelFromImage, tint);
}

void Canvas::DrawImageRegion(const Image& img, Rect source, const Affine2& pixelFromImage, Color tint) {
  if (img.Empty() || img.pixels.size() < static_cast<size_t>(img.width) * img.height) return;
  // Whole texels of the region, inside the image.
  int rx0 = std::clamp(static_cast<int>(std::round(source.x)), 0, img.width);
  int ry0 = std::clamp(static_cast<int>(std::round(source.y)), 0, img.height);
  int rx1 = std::clamp(static_cast<int>(std::round(source.x + source.w)), rx0, img.width);
  int ry1 = std::clamp(static_cast<int>(std::round(source.y + source.h)), ry0, img.height);
  if (rx1 <= rx0 || ry1 <= ry0) return;
  Tint t(tint);
  if (t.a == 0) return;
  PixelBox box = ClipBox();
  if (box.Empty()) return;
  const Affine2& M = pixelFromImage;
  float det = Cross(M.a, M.b);
  if (!(std::fabs(det) > 1e-12f)) return;
  const float W = static_cast<float>(rx1 - rx0), H = static_cast<float>(ry1 - ry0);
  // Destination bounds of the image quad.
  Vec2 corners[4] = {M.Apply({0, 0}), M.Apply({W, 0}), M.Apply({W, H}), M.Apply({0, H})};
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (Vec2 p : corners) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
  }
  int x0 = std::max(box.x0, PixelFloor(minX));
  int x1 = std::min(box.x1, PixelCeil(maxX));
  int y0 = std::max(box.y0, PixelFloor(minY));
  int y1 = std::min(box.y1, PixelCeil(maxY));
  if (x1 <= x0 || y1 <= y0) return;
  Touch(x0, y0, x1, y1);
  uint32_t* dstPx = image_.pixels.data();
  const int stride = img.width, sw = rx1 - rx0, sh = ry1 - ry0, dw = image_.width;
  const uint32_t* srcPx = img.pixels.data() + static_cast<size_t>(ry0) * stride + rx0;

  // Unscaled, unrotated, on whole pixels (texts, icons): a straight copy with blending.
  auto near = [](float v, float w) { return std::fabs(v - w) < 1e-4f; };
  if (near(M.a.x, 1) && near(M.a.y, 0) && near(M.b.x, 0) && near(M.b.y, 1) &&
      near(M.t.x, std::round(M.t.x)) && near(M.t.y, std::round(M.t.y))) {
    int ox = static_cast<int>(std::round(M.t.x)), oy = static_cast<int>(std::round(M.t.y));
    for (int y = y0; y < y1; ++y) {
      const uint32_t* s = srcPx + static_cast<size_t>(y - oy) * stride + (x0 - ox);
      BlendRow(dstPx + static_cast<size_t>(y) * dw + x0, s, x1 - x0, tint);
    }
    return;
  }

  Affine2 inv = M.Inverse();
  // Rows blended across are kept through this draw only: the texels may change before the next.
  AcrossRows& kept = SharedAcrossRows();
  kept.Forget();
  // Texel coordinates change by these per destination pixel step.
  const float dudx = inv.a.x, dvdx = inv.a.y, dudy = inv.b.x, dvdy = inv.b.y;
  // Pixels per texel across the u and v edges: turns texel distance into pixel distance
  // for the anti-aliased edge of the quad.
  const float ku = 1.0f / std::max(1e-6f, std::sqrt(dudx * dudx + dudy * dudy));
  const float kv = 1.0f / std::max(1e-6f, std::sqrt(dvdx * dvdx + dvdy * dvdy));
  const float hu = 0.5f / ku, hv = 0.5f / kv;  // half a pixel in texels
  const float maxU = W - 0.5f, maxV = H - 0.5f;

  for (int y = y0; y < y1; ++y) {
    float py = static_cast<float>(y) + 0.5f;
    // u(x), v(x) at pixel centre x + 0.5 along this row.
    float u0 = inv.a.x * 0.5f + inv.b.x * py + inv.t.x;
    float v0 = inv.a.y * 0.5f + inv.b.y * py + inv.t.y;
    // The run of x where the pixel touches the quad: -hu < u < W + hu, same for v.
    float lo = static_cast<float>(x0), hi = static_cast<float>(x1);
    auto limit = [&](float base, float slope, float a, float b) {
      if (std::fabs(slope) < 1e-12f) {
        if (base <= a || base >= b) hi = lo - 1;
        return;
      }
      float ta = (a - base) / slope, tb = (b - base) / slope;
      if (ta > tb) std::swap(ta, tb);
      lo = std::max(lo, std::floor(ta));
      hi = std::min(hi, std::ceil(tb) + 1);
    };
    limit(u0, dudx, -hu, W + hu);
    limit(v0, dvdx, -hv, H + hv);
    int xa = std::clamp(PixelFloor(lo), x0, x1), xb = std::clamp(PixelFloor(hi), xa, x1);
    if (xb <= xa) continue;
    // Inside that run, the pixels wholly within the quad whose four samples are all inside
    // the texture take the fast path: fixed-point steps, no clamps, no edge coverage.
    float ilo = lo, ihi = hi;
    auto inner = [&](float base, float slope, float a, float b) {
      if (a >= b) { ihi = ilo; return; }
      if (std::fabs(slope) < 1e-12f) {
        if (base < a || base > b) ihi = ilo;
        return;
      }
      float ta = (a - base) / slope, tb = (b - base) / slope;
      if (ta > tb) std::swap(ta, tb);
      ilo = std::max(ilo, std::ceil(ta));
      ihi = std::min(ihi, std::floor(tb) + 1);
    };
    constexpr float kSafe = 1.0f / 64;  // room for the fixed-point drift along a row
    inner(u0, dudx, std::max(0.5f, hu) + kSafe, W - std::max(0.5f, hu) - kSafe);
    inner(v0, dvdx, std::max(0.5f, hv) + kSafe, H - std::max(0.5f, hv) - kSafe);
    int ia = std::clamp(PixelFloor(ilo), xa, xb), ib = std::clamp(PixelFloor(ihi), ia, xb);
    uint32_t* d = dstPx + static_cast<size_t>(y) * dw;
    auto edgePixel = [&](int x) {
      float u = u0 + dudx * static_cast<float>(x), v = v0 + dvdx * static_cast<float>(x);
      // Bilinear sample of texel centres, clamped to the edge texels.
      float su = std::clamp(u, 0.5f, maxU) - 0.5f, sv = std::clamp(v, 0.5f, maxV) - 0.5f;
      int iu = static_cast<int>(su), iv = static_cast<int>(sv);
      int iu1 = std::min(iu + 1, sw - 1), iv1 = std::min(iv + 1, sh - 1);
      const uint32_t* r0 = srcPx + static_cast<size_t>(iv) * stride;
      const uint32_t* r1 = srcPx + static_cast<size_t>(iv1) * stride;
      uint32_t p00 = r0[iu], p01 = r0[iu1], p10 = r1[iu], p11 = r1[iu1];
      if ((p00 | p01 | p10 | p11) == 0) return;  // clear margins of sprites end here
      float eu = std::min(u, W - u) * ku + 0.5f;
      float ev = std::min(v, H - v) * kv + 0.5f;
      if (eu <= 0 || ev <= 0) return;
      float cov = std::min(eu, 1.0f) * std::min(ev, 1.0f);
      uint32_t fu = static_cast<uint32_t>((su - static_cast<float>(iu)) * 256.0f);
      uint32_t fv = static_cast<uint32_t>((sv - static_cast<float>(iv)) * 256.0f);
      uint32_t s = LerpPixel(LerpPixel(p00, p01, fu), LerpPixel(p10, p11, fu), fv);
      if (s == 0) return;
      if (!t.white) s = t.Apply(s);
      if (cov < 0.999f) s = ScalePixel(s, static_cast<uint32_t>(cov * 256.0f + 0.5f));
      d[x] = BlendOver(d[x], s);
    };
    for (int x = xa; x < ia; ++x) edgePixel(x);
    if (ib > ia) {
      // 16.16 texel coordinates of the sample's top-left texel centre.
      int32_t U = static_cast<int32_t>((u0 + dudx * static_cast<float>(ia) - 0.5f) * 65536.0f);
      int32_t V = static_cast<int32_t>((v0 + dvdx * static_cast<float>(ia) - 0.5f) * 65536.0f);
      const int32_t dU = static_cast<int32_t>(dudx * 65536.0f), dV = static_cast<int32_t>(dvdx * 65536.0f);
      BilinearRun(d + ia, ib - ia, srcPx, stride, U, V, dU, dV, t, kept);
    }
    for (int x = ib; x < xb; ++x) edgePixel(x);
  }
}
bool SavePng(const Image& img, const std::string& path) {
  if (img.Empty() || img.pixels.size() < static_cast<size_t>(img.width) * img.height) {
    std::fprintf(stderr, "screenshot: nothing to write to %s (empty frame)\n", path.c_str());
    return false;
  }
  InitImageLib();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.width, img.height, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) {
    std::fprintf(stderr, "screenshot: cannot make a %dx%d picture: %s\n", img.width, img.height, SDL_GetError());
    return false;
  }
  // PNG stores straight alpha.
  for (int y = 0; y < img.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    for (int x = 0; x < img.width; ++x) row[x] = UnpremultiplyPixel(img.At(x, y));
  }
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    std::fprintf(stderr, "screenshot: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

std::optional<Image> LoadImageFile(const std::string& path) {
  InitImageLib();
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) {
    std::fprintf(stderr, "image: cannot read %s: %s\n", path.c_str(), IMG_GetError());
    return std::nullopt;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  if (!s) {
    std::fprintf(stderr, "image: cannot convert %s: %s\n", path.c_str(), SDL_GetError());
    return std::nullopt;
  }
  Image img = MakeImage(s->w, s->h);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) img.At(x, y) = PremultiplyPixel(row[x]);
  }
  SDL_FreeSurface(s);
  return img;
}

}  // namespace bf
