/*
 * Paints cups as images from a shape, a paint and a liquid colour. DrawCupPicture makes the square
 * menu picture and DrawCupLayers a tightly fitted one with selected layers; both set up a View and
 * hand the work to DrawInto. Shapes are computed in metres with y up, and View turns them into
 * pixels with y down. Patterns and the liquid's surface line are drawn oversized on a canvas of
 * their own, then cut to the cup's inside by MaskToInside. DrawCupSilhouette works on a finished
 * picture.
 */
#include "data/cup_art.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/art.h"

namespace bf {

namespace {

struct PatternName {
  std::string_view name;
  CupPattern value;
};
constexpr PatternName kPatterns[] = {
    {"none", CupPattern::None},     {"stripes", CupPattern::Stripes}, {"dots", CupPattern::Dots},
    {"stars", CupPattern::Stars},   {"hearts", CupPattern::Hearts},   {"waves", CupPattern::Waves},
    {"facets", CupPattern::Facets}, {"checks", CupPattern::Checks},   {"flames", CupPattern::Flames},
    {"bubbles", CupPattern::Bubbles},
};

// The resting liquid of the menu picture: the 100 drops at their packed spacing.
constexpr float kRestingLiquidArea = kCupParticles * kCupFillSpacing * kCupFillSpacing * 0.8660254f;

// Cup frame (metres, y up) to canvas pixels (y down).
struct View {
  // With 100 pixels per metre and an origin of (-0.5, 1), the cup point (0, 0) lands on pixel (50,
  // 100).
  float k;      // pixels per metre
  Vec2 origin;  // cup-frame point at the canvas' top left
  Vec2 P(Vec2 p) const { return {(p.x - origin.x) * k, (origin.y - p.y) * k}; }
  std::vector<Vec2> P(const std::vector<Vec2>& pts) const {
    std::vector<Vec2> out;
    out.reserve(pts.size());
    for (Vec2 p : pts) out.push_back(P(p));
    return out;
  }
};

// Factors below 1 darken; alpha is left alone.
Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
// Moves towards white at the same alpha, so see-through glass stays as see-through as it was.
Color Tint(Color c, float t) { return Lerp(c, Color::White().WithAlpha(c.a), t); }

void FillOutlined(Canvas& c, const View& v, const std::vector<Vec2>& poly, Color fill, Color ink, float inkPx) {
  std::vector<Vec2> px = v.P(poly);
  c.FillPolygon(px, fill);
  // Skipped for a width of zero or less, which leaves a fill without an outline.
  if (inkPx > 0) c.StrokePolyline(px, inkPx, ink, true);
}

// The pattern over the whole inner outline's box, in the print colour.
void DrawPattern(Canvas& c, const View& v, const CupShape& s, const CupPaint& paint) {
  // Bounding box of the inner outline. The patterns are placed relative to it and may run past it,
  // as the caller masks the result.
  const Rect b = [&] {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (Vec2 p : CupInnerOutline(s)) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return Rect{x0, y0, x1 - x0, y1 - y0};
  }();
  const Color ink = paint.print;
  const float k = v.k;
  // Calls draw at grid points that cover the box. Columns sit on multiples of the step, so
  // unshifted rows have a mark on the cup's middle line x = 0. Staggered grids shift odd rows by
  // half a step and set rows 0.866 steps apart, which puts neighbours at equal distances.
  auto grid = [&](float step, bool stagger, auto&& draw) {
    int row = 0;
    for (float y = b.y + step * 0.5f; y < b.y + b.h + step; y += step * (stagger ? 0.8660254f : 1), ++row)
      for (float x = -std::ceil(b.w / step) * step + ((stagger && row % 2) ? step / 2 : 0); x < b.w; x += step)
        draw(Vec2{x, y});
  };
  switch (paint.pattern) {
    case CupPattern::None: break;
    case CupPattern::Stripes:
      for (float y = b.y + 0.12f; y < b.y + b.h; y += 0.24f)
        c.FillPolygon(v.P({{b.x - 1, y}, {b.x + b.w + 1, y}, {b.x + b.w + 1, y + 0.09f}, {b.x - 1, y + 0.09f}}), ink);
      break;
    case CupPattern::Dots:
      grid(0.22f, true, [&](Vec2 p) { c.FillCircle(v.P(p), 0.045f * k, ink); });
      break;
    case CupPattern::Stars:
      grid(0.3f, true, [&](Vec2 p) { c.FillPolygon(art::StarPoints(v.P(p), 0.08f * k, 0.035f * k, 5), ink); });
      break;
    case CupPattern::Hearts:
      grid(0.28f, true, [&](Vec2 p) {
        // A heart is two circles side by side over a triangle. Since y points up, the tip at -2.6
        // r lies below them.
        const float r = 0.032f;
        c.FillCircle(v.P(p + Vec2{-r, 0}), r * k, ink);
        c.FillCircle(v.P(p + Vec2{r, 0}), r * k, ink);
        c.FillPolygon(v.P({p + Vec2{-2 * r, -r * 0.3f}, p + Vec2{2 * r, -r * 0.3f}, p + Vec2{0, -2.6f * r}}), ink);
      });
      break;
    case CupPattern::Waves:
      for (float y = b.y + 0.15f; y < b.y + b.h; y += 0.26f) {
        std::vector<Vec2> line;
        // Sampled every 0.02 along a wave about 0.29 long (2 pi / 22), some 14 points each, enough
        // to look smooth.
        for (float x = b.x - 0.1f; x <= b.x + b.w + 0.1f; x += 0.02f) line.push_back(v.P(Vec2{x, y + 0.035f * std::sin(x * 22)}));
        c.StrokePolyline(line, 0.045f * k, ink);
      }
      break;
    case CupPattern::Facets:
      for (float x = -2; x <= 2; x += 0.26f) {
        std::vector<Vec2> a{v.P(Vec2{x, b.y}), v.P(Vec2{x + b.h * 0.6f, b.y + b.h})};
        std::vector<Vec2> d{v.P(Vec2{x, b.y}), v.P(Vec2{x - b.h * 0.6f, b.y + b.h})};
        c.StrokePolyline(a, 0.02f * k, ink);
        c.StrokePolyline(d, 0.02f * k, ink);
      }
      break;
    case CupPattern::Checks: {
      const float q = 0.16f;
      for (int i = 0; b.y + i * q < b.y + b.h; ++i)
        for (int j = -12; j < 12; ++j)
          if ((i + j) % 2 == 0) {
            float x = j * q, y = b.y + i * q;
            c.FillPolygon(v.P({{x, y}, {x + q, y}, {x + q, y + q}, {x, y + q}}), ink);
          }
      break;
    }
    case CupPattern::Flames: {
      std::vector<Vec2> flame{{b.x - 0.2f, b.y - 0.1f}};
      for (float x = b.x - 0.2f; x <= b.x + b.w + 0.2f; x += 0.09f) {
        // The product of the sines stays between -1 and 1, so flames are 0.10 to 0.34 tall.
        float tall = 0.22f + 0.12f * std::sin(x * 13) * std::sin(x * 5);
        flame.push_back({x + 0.02f, b.y + tall * 0.45f});
        flame.push_back({x + 0.045f, b.y + tall});
        flame.push_back({x + 0.07f, b.y + tall * 0.45f});
      }
      flame.push_back({b.x + b.w + 0.2f, b.y - 0.1f});
      c.FillPolygon(v.P(flame), ink);
      break;
    }
    case CupPattern::Bubbles: {
      // A fixed scatter, the same in every picture of the cup.
      uint32_t seed = 12345;
      // Drops the low 8 bits and divides the other 24 by 2 to the 24th, giving values from 0 up to
      // but not including 1. Unsigned overflow wraps by definition, so the sequence is the same on
      // every run.
      auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return (seed >> 8) / 16777216.0f; };
      for (int i = 0; i < 18; ++i) {
        Vec2 p{b.x + next() * b.w, b.y + next() * b.h};
        c.StrokeCircle(v.P(p), (0.025f + 0.035f * next()) * k, 0.014f * k, ink);
      }
      break;
    }
  }
}

// Only what lies inside the inner outline of `layer` survives.
void MaskToInside(Image& layer, const View& v, const CupShape& s) {
  // The mask must match the layer in size and use the same view, because the loop pairs pixels by
  // index.
  Canvas mask(layer.width, layer.height);
  mask.Clear(Color::Clear());
  mask.FillPolygon(v.P(CupInnerOutline(s)), Color::White());
  const Image& inside = std::as_const(mask).image();  // read only: nothing counted as written
  for (size_t i = 0; i < layer.pixels.size(); ++i) {
    const uint32_t a = inside.pixels[i] >> 24;
    if (a == 255) continue;
    uint32_t px = layer.pixels[i], out = 0;
    // Scales all four channels, alpha included, as the pixels are premultiplied. Adding 127 rounds
    // to nearest: 200 at coverage 128 gives (25600 + 127) / 255 = 100.
    for (int ch = 0; ch < 4; ++ch) out |= ((((px >> (8 * ch)) & 0xFF) * a + 127) / 255) << (8 * ch);
    layer.pixels[i] = out;
  }
}

// Layers are bit flags, painted back to front whatever combination is asked for: glass, liquid,
// then print, shine, stem, handle, wall, rim and gem. Body parts come after the print so that
// their outlines stay on top.
void DrawInto(Canvas& c, const View& v, const CupShape& s, const CupPaint& p, Color liquid, unsigned layers) {
  // Scales with the cup but never drops below 1.5 pixels: 2.8 at 100 pixels per metre, 1.5 instead
  // of 1.12 at 40.
  const float inkPx = std::max(1.5f, 0.028f * v.k);
  const std::vector<Vec2> inner = CupInnerOutline(s);
  if (layers & kCupBack) {
    const Rect bounds = CupBounds(s);
    Paint glass = Paint::LinearGradient(v.P(Vec2{bounds.x, 0}), Tint(p.glass, 0.35f),
                                        v.P(Vec2{bounds.x + bounds.w, 0}), p.glass);
    c.FillPolygon(v.P(inner), glass);
  }
  if (layers & kCupLiquid) {
    // The drawn amount is a fixed area, so the level follows from the shape: a narrow cup shows a
    // higher level than a wide one.
    const float level = CupLevelFor(s, kRestingLiquidArea);
    std::vector<Vec2> pool = CupLiquidBelow(s, level);
    c.FillPolygon(v.P(pool), liquid.WithAlpha(1));
    // A darker pool up to 0.07 below the surface, leaving a brighter band at the top.
    c.FillPolygon(v.P(CupLiquidBelow(s, level - 0.07f)), Shade(liquid, 0.88f).WithAlpha(1));
    // The line is 0.03 thick and centred 0.015 below the level, so its upper edge meets the
    // surface. It runs from -2 to 2 and the mask trims it to the walls.
    std::vector<Vec2> top{v.P(Vec2{-2, level - 0.015f}), v.P(Vec2{2, level - 0.015f})};
    Canvas surface(c.width(), c.height());
    surface.Clear(Color::Clear());
    surface.StrokePolyline(top, 0.03f * v.k, Tint(liquid, 0.55f).WithAlpha(1));
    MaskToInside(surface.image(), v, s);
    c.DrawImage(surface.image(), Affine2{}, Color::White());
  }
  if (layers & kCupFront) {
    if (p.pattern != CupPattern::None) {
      Canvas print(c.width(), c.height());
      print.Clear(Color::Clear());
      DrawPattern(print, v, s, p);
      MaskToInside(print.image(), v, s);
      c.DrawImage(print.image(), Affine2{}, Color::White());
    }
    // The shine down the left of the glass.
    const float y0 = s.lift() + 0.12f, y1 = s.rim() - 0.12f;
    // Shallow cups get no shine; otherwise the line would be shorter than 0.05 or upside down.
    if (y1 > y0 + 0.1f) {
      float x0 = -s.profile.front().x, x1 = -s.profile.back().x;
      // Finds the innermost point of the left wall, so a straight line clears all profile points.
      // Half-widths of 0.3 and 0.5 give -0.3, and the shine stands at -0.2.
      for (Vec2 q : s.profile) x0 = std::max(x0, -q.x);
      std::vector<Vec2> shine{v.P(Vec2{std::max(x0, x1) + 0.1f, y1}), v.P(Vec2{std::max(x0, x1) + 0.1f, y0 + 0.05f})};
      c.StrokePolyline(shine, 0.055f * v.k, Color::Bytes(255, 255, 255, 90));
    }
    for (const auto& part : CupStemParts(s)) FillOutlined(c, v, part, p.body, p.ink, inkPx);
    for (const auto& band : CupHandleBands(s)) FillOutlined(c, v, band, p.body, p.ink, inkPx);
    FillOutlined(c, v, CupWallBand(s), p.body, p.ink, inkPx);
    // The rim band: the top of each wall in the trim colour.
    const Vec2 rin = {s.profile.back().x, s.rim()};
    // The band is 15% of the profile's top height, at most 0.12: a height of 0.6 gives 0.09, a
    // height of 1 gives 0.12.
    const float t = std::min(0.12f, s.profile.back().y * 0.15f);
    for (float side : {1.0f, -1.0f}) {
      Vec2 a{side * rin.x, rin.y}, d = Vec2{side * (rin.x + s.wall), rin.y};
      std::vector<Vec2> cap{a, d, d + Vec2{0, -t}, a + Vec2{0, -t}};
      FillOutlined(c, v, cap, p.trim, p.ink, inkPx * 0.8f);
    }
    if (p.gem) {
      // On the floor band, clear of the face.
      const Vec2 g{0, s.lift() - kCupBase * 0.45f};
      const float r = 0.085f;
      std::vector<Vec2> gem{g + Vec2{0, -r * 1.2f}, g + Vec2{r, 0}, g + Vec2{r * 0.6f, r * 0.6f},
                            g + Vec2{-r * 0.6f, r * 0.6f}, g + Vec2{-r, 0}};
      FillOutlined(c, v, gem, p.trim, p.ink, inkPx * 0.8f);
      c.FillPolygon(v.P({g + Vec2{-r * 0.55f, r * 0.45f}, g + Vec2{-r * 0.1f, r * 0.45f}, g + Vec2{-r * 0.35f, 0}}),
                    Color::Bytes(255, 255, 255, 170));
    }
  }
}

}  // namespace

// Names must match exactly, including case. An unknown name gives nullopt and leaves the error to
// the caller.
std::optional<CupPattern> CupPatternNamed(std::string_view name) {
  for (const auto& n : kPatterns)
    if (n.name == name) return n.value;
  return std::nullopt;
}

std::string CupPatternNames() {
  std::string out;
  for (const auto& n : kPatterns) out += (out.empty() ? "\"" : ", \"") + std::string(n.name) + "\"";
  return out;
}

// Sizes the canvas to the cup's bounds plus the margin on all sides, and returns with the image
// the place of the cup-frame origin as fractions from the left and bottom edges.
CupPicture DrawCupLayers(const CupShape& shape, const CupPaint& paint, Color liquid, unsigned layers,
                         float pixelsPerUnit, float margin) {
  const Rect b = CupBounds(shape);
  // Rounded up so that no part is cut off, and at least one pixel.
  const int w = std::max(1, static_cast<int>(std::ceil((b.w + 2 * margin) * pixelsPerUnit)));
  const int h = std::max(1, static_cast<int>(std::ceil((b.h + 2 * margin) * pixelsPerUnit)));
  const View v{pixelsPerUnit, {b.x - margin, b.y + b.h + margin}};
  Canvas c(w, h);
  c.Clear(Color::Clear());
  DrawInto(c, v, shape, paint, liquid, layers);
  const float fw = w / pixelsPerUnit, fh = h / pixelsPerUnit;
  // Uses the size after rounding, so the origin stays exact. Bounds from (-0.5, 0) to (0.5, 1),
  // margin 0.125 and 64 pixels per unit give 80 pixels or 1.25 units, and the origin at (0.5,
  // 0.1).
  return {std::move(c.image()), {(0 - v.origin.x) / fw, (0 - (v.origin.y - fh)) / fh}};
}

namespace {
View MenuView(const CupShape& shape, int size) {
  const Rect b = CupBounds(shape);
  // The longer side fills 84% of the canvas: a cup 1 metre tall gets about 215 of 256 pixels. The
  // rest is an even border, since the bounds are centred.
  const float k = size * 0.84f / std::max(b.w, b.h);
  const Vec2 centre = b.Center();
  return {k, {centre.x - size / (2 * k), centre.y + size / (2 * k)}};
}
}  // namespace

Image DrawCupPicture(const CupShape& shape, const CupPaint& paint, Color liquid, int size) {
  Canvas c(size, size);
  c.Clear(Color::Clear());
  DrawInto(c, MenuView(shape, size), shape, paint, liquid, kCupAll);
  return std::move(c.image());
}

Image DrawCupSilhouette(const Image& picture, Color color) {
  // The see-through glass counts as cup: faint pixels are made solid.
  // Each pixel depends on its alpha alone: one packed colour per alpha.
  uint32_t byAlpha[256];
  // Alpha is tripled and capped, so 85 and above become fully covered, 40 becomes about 120, and 0
  // stays transparent.
  for (uint32_t i = 0; i < 256; ++i)
    byAlpha[i] = PackPremultiplied(color.WithAlpha(color.a * std::min(1.0f, 3.0f * static_cast<float>(i) / 255.0f)));
  Image out = picture;
  for (uint32_t& px : out.pixels) px = byAlpha[px >> 24];
  return out;
}

}  // namespace bf
