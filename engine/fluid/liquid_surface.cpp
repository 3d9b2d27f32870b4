#include "engine/fluid/liquid_surface.h"

#include <algorithm>
#include <cmath>

namespace bf {

namespace {

inline void Blend(uint32_t& dst, float r, float g, float b, float a) {
  // dst is premultiplied 0xAABBGGRR; r, g, b straight in 0..1.
  float ia = 1 - a;
  float dr = static_cast<float>(dst & 0xFF), dg = static_cast<float>((dst >> 8) & 0xFF);
  float db = static_cast<float>((dst >> 16) & 0xFF), da = static_cast<float>(dst >> 24);
  auto to8 = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  dst = to8(r * a * 255 + dr * ia) | (to8(g * a * 255 + dg * ia) << 8) | (to8(b * a * 255 + db * ia) << 16) |
        (to8(a * 255 + da * ia) << 24);
}

float PixelScale(const Affine2& m) { return std::sqrt(std::fabs(Cross(m.a, m.b))); }

}  // namespace

void DrawLiquidSurface(Image& img, const Affine2& worldToPixel, std::span<const Vec2> points, const LiquidLook& look,
                       LiquidScratch& scratch) {
  if (img.Empty() || points.empty() || look.color.a <= 0) return;
  const float rk = look.reach * PixelScale(worldToPixel);
  if (rk < 0.5f) return;
  const int W = img.width, H = img.height;
  // Bounds of the bumps that reach the image.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  int visible = 0;
  for (Vec2 w : points) {
    Vec2 p = worldToPixel.Apply(w);
    if (!(p.x > -rk && p.x < W + rk && p.y > -rk && p.y < H + rk)) continue;  // also drops NaN
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
    ++visible;
  }
  if (!visible) return;
  // One pixel of margin so the surface test has neighbours on every side.
  const int bx0 = std::max(0, static_cast<int>(std::floor(x0 - rk)) - 1);
  const int by0 = std::max(0, static_cast<int>(std::floor(y0 - rk)) - 1);
  const int bx1 = std::min(W, static_cast<int>(std::ceil(x1 + rk)) + 2);
  const int by1 = std::min(H, static_cast<int>(std::ceil(y1 + rk)) + 2);
  const int bw = bx1 - bx0, bh = by1 - by0;
  if (bw <= 0 || bh <= 0) return;
  std::vector<float>& f = scratch.field;
  f.assign(static_cast<size_t>(bw) * bh, 0.0f);

  // Each particle's bump: (1 - d^2/rk^2)^3, smooth to zero at its reach.
  const float inv = 1.0f / (rk * rk);
  for (Vec2 w : points) {
    Vec2 p = worldToPixel.Apply(w);
    if (!(p.x > -rk && p.x < W + rk && p.y > -rk && p.y < H + rk)) continue;
    int ix0 = std::max(bx0, static_cast<int>(std::floor(p.x - rk)));
    int ix1 = std::min(bx1 - 1, static_cast<int>(std::ceil(p.x + rk)));
    int iy0 = std::max(by0, static_cast<int>(std::floor(p.y - rk)));
    int iy1 = std::min(by1 - 1, static_cast<int>(std::ceil(p.y + rk)));
    for (int y = iy0; y <= iy1; ++y) {
      float dy = y + 0.5f - p.y;
      float dy2 = dy * dy * inv;
      if (dy2 >= 1) continue;
      float* row = f.data() + static_cast<size_t>(y - by0) * bw - bx0;
      for (int x = ix0; x <= ix1; ++x) {
        float dx = x + 0.5f - p.x;
        float t = 1 - (dx * dx * inv + dy2);
        if (t > 0) row[x] += t * t * t;
      }
    }
  }

  // The surface: where the field crosses the threshold, with a one-pixel soft edge.
  const float T = look.threshold;
  const Color c = look.color;
  const float rimW = std::max(look.rim, 0.01f);
  for (int y = by0 + 1; y < by1 - 1; ++y) {
    const float* row = f.data() + static_cast<size_t>(y - by0) * bw;
    uint32_t* out = img.pixels.data() + static_cast<size_t>(y) * W;
    for (int x = bx0 + 1; x < bx1 - 1; ++x) {
      float v = row[x - bx0];
      if (v < T * 0.25f) continue;
      float gx = 0.5f * (row[x - bx0 + 1] - row[x - bx0 - 1]);
      float gy = 0.5f * (row[x - bx0 + bw] - row[x - bx0 - bw]);
      float g = std::sqrt(gx * gx + gy * gy);
      float sd = g > 1e-6f ? (v - T) / g : (v >= T ? 1e6f : -1e6f);  // pixels inside the surface
      float a = std::clamp(sd + 0.5f, 0.0f, 1.0f);
      if (a <= 0) continue;
      float rim = std::clamp(1 - sd / rimW, 0.0f, 1.0f) * look.rimLight;
      float deep = std::clamp((v - T) / 2.0f, 0.0f, 1.0f) * look.depthShade;
      float k = 1 - deep;
      float r = (c.r * k) + (1 - c.r * k) * rim;
      float gg = (c.g * k) + (1 - c.g * k) * rim;
      float b = (c.b * k) + (1 - c.b * k) * rim;
      Blend(out[x], r, gg, b, a * c.a);
    }
  }
}

void DrawParticleDots(Image& img, const Affine2& worldToPixel, std::span<const Vec2> points, float radius,
                      Color color) {
  if (img.Empty()) return;
  const float rp = std::max(0.75f, radius * PixelScale(worldToPixel));
  const int W = img.width, H = img.height;
  for (Vec2 w : points) {
    Vec2 p = worldToPixel.Apply(w);
    if (!(p.x > -rp && p.x < W + rp && p.y > -rp && p.y < H + rp)) continue;
    int ix0 = std::max(0, static_cast<int>(std::floor(p.x - rp)));
    int ix1 = std::min(W - 1, static_cast<int>(std::ceil(p.x + rp)));
    int iy0 = std::max(0, static_cast<int>(std::floor(p.y - rp)));
    int iy1 = std::min(H - 1, static_cast<int>(std::ceil(p.y + rp)));
    for (int y = iy0; y <= iy1; ++y)
      for (int x = ix0; x <= ix1; ++x) {
        float d = std::hypot(x + 0.5f - p.x, y + 0.5f - p.y);
        float a = std::clamp(rp - d + 0.5f, 0.0f, 1.0f);
        if (a > 0) Blend(img.pixels[static_cast<size_t>(y) * W + x], color.r, color.g, color.b, a * color.a);
      }
  }
}

}  // namespace bf
