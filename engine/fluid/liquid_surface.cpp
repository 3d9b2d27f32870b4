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

namespace {
constexpr int kTile = 16;
}

void DrawLiquidSurface(Image& img, const Affine2& worldToPixel, std::span<const Vec2> points, const LiquidLook& look,
                       LiquidScratch& scratch) {
  if (img.Empty() || points.empty() || look.color.a <= 0) return;
  const float ppm = PixelScale(worldToPixel);
  const float rk = look.reach * ppm;
  if (rk < 0.5f) return;
  const int W = img.width, H = img.height;
  const int tw = (W + kTile - 1) / kTile, th = (H + kTile - 1) / kTile;
  if (scratch.width != W || scratch.height != H) {
    scratch.width = W;
    scratch.height = H;
    scratch.field.assign(static_cast<size_t>(W) * H, 0.0f);
    scratch.marked.assign(static_cast<size_t>(tw) * th, 0);
    scratch.tiles.clear();
  }
  float* f = scratch.field.data();

  // Each particle's bump: (1 - d^2/rk^2)^3, smooth to zero at its reach. Its tiles, with
  // one pixel around for the surface's gradient, are marked for shading.
  const float inv = 1.0f / (rk * rk);
  for (Vec2 w : points) {
    Vec2 p = worldToPixel.Apply(w);
    if (!(p.x > -rk && p.x < W + rk && p.y > -rk && p.y < H + rk)) continue;  // also drops NaN
    int ix0 = std::max(0, static_cast<int>(std::floor(p.x - rk)));
    int ix1 = std::min(W - 1, static_cast<int>(std::ceil(p.x + rk)));
    int iy0 = std::max(0, static_cast<int>(std::floor(p.y - rk)));
    int iy1 = std::min(H - 1, static_cast<int>(std::ceil(p.y + rk)));
    for (int ty = std::max(0, iy0 - 1) / kTile; ty <= std::min(H - 1, iy1 + 1) / kTile; ++ty)
      for (int tx = std::max(0, ix0 - 1) / kTile; tx <= std::min(W - 1, ix1 + 1) / kTile; ++tx) {
        uint8_t& m = scratch.marked[static_cast<size_t>(ty) * tw + tx];
        if (!m) {
          m = 1;
          scratch.tiles.push_back(ty * tw + tx);
        }
      }
    for (int y = iy0; y <= iy1; ++y) {
      float dy = y + 0.5f - p.y;
      float dy2 = dy * dy * inv;
      if (dy2 >= 1) continue;
      float* row = f + static_cast<size_t>(y) * W;
      // Only the pixels of this row the bump reaches (a pixel to spare each side; those
      // beyond add nothing anyway).
      const float half = rk * std::sqrt(1 - dy2) + 1;
      const int xa = std::max(ix0, static_cast<int>(std::floor(p.x - 0.5f - half)));
      const int xb = std::min(ix1, static_cast<int>(std::ceil(p.x - 0.5f + half)));
      float dx = ix0 + 0.5f - p.x;
      for (int x = ix0; x < xa; ++x) dx += 1;  // the same steps as from the bump's left edge
      for (int x = xa; x <= xb; ++x, dx += 1) {
        float t = 1 - (dx * dx * inv + dy2);
        if (t > 0) row[x] += t * t * t;
      }
    }
  }

  // The surface: where the field crosses the threshold, with a one-pixel soft edge.
  const float T = look.threshold;
  const Color c = look.color;
  const float lineW = std::max(1.0f, look.line * ppm);
  const float hiW = std::max(1.0f, look.highlight * ppm);
  for (int tile : scratch.tiles) {
    const int x0 = std::max(1, (tile % tw) * kTile), x1 = std::min(W - 1, (tile % tw + 1) * kTile);
    const int y0 = std::max(1, (tile / tw) * kTile), y1 = std::min(H - 1, (tile / tw + 1) * kTile);
    for (int y = y0; y < y1; ++y) {
      const float* row = f + static_cast<size_t>(y) * W;
      uint32_t* out = img.pixels.data() + static_cast<size_t>(y) * W;
      for (int x = x0; x < x1; ++x) {
        float v = row[x];
        if (v < T * 0.25f) continue;
        float gx = 0.5f * (row[x + 1] - row[x - 1]);
        float gy = 0.5f * (row[x + W] - row[x - W]);
        float g = std::sqrt(gx * gx + gy * gy);
        float sd = g > 1e-6f ? (v - T) / g : (v >= T ? 1e6f : -1e6f);  // pixels inside the surface
        float a = std::clamp(sd + 0.5f, 0.0f, 1.0f);
        if (a <= 0) continue;
        // Lighter along the surface line, then a highlight where the surface faces up
        // (the field grows downwards there), then the body, deeper further in.
        // Deep inside, the field dips between particles: no surface there.
        const bool rim = v < 3 * T;
        float onLine = rim ? std::clamp(lineW + 0.5f - sd, 0.0f, 1.0f) : 0.0f;
        float up = g > 1e-6f ? std::max(0.0f, gy / g) : 0.0f;
        float hi = rim && sd > lineW ? std::clamp(1 - (sd - lineW) / hiW, 0.0f, 1.0f) * up * up : 0.0f;
        float light = onLine * look.lineLight + (1 - onLine) * hi * look.highlightLight;
        float deep = std::clamp((v - T) / (4 * T), 0.0f, 1.0f) * look.depthShade * (1 - onLine);
        float k = 1 - deep;
        float r = (c.r * k) + (1 - c.r * k) * light;
        float gg = (c.g * k) + (1 - c.g * k) * light;
        float b = (c.b * k) + (1 - c.b * k) * light;
        float alpha = onLine * look.lineAlpha + (1 - onLine) * (look.bodyAlpha + (1 - look.bodyAlpha) * 0.5f * hi);
        Blend(out[x], r, gg, b, a * alpha * c.a);
      }
    }
  }
  // Leave the field clean for the next drawing.
  for (int tile : scratch.tiles) {
    scratch.marked[tile] = 0;
    const int x0 = (tile % tw) * kTile, x1 = std::min(W, x0 + kTile);
    const int y0 = (tile / tw) * kTile, y1 = std::min(H, y0 + kTile);
    for (int y = y0; y < y1; ++y) std::fill(f + static_cast<size_t>(y) * W + x0, f + static_cast<size_t>(y) * W + x1, 0.0f);
  }
  scratch.tiles.clear();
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
