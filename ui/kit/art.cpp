/*
 * Draws rounded panels from plain shapes and makes the sprites for icons, texts, pills, rings and
 * dots. A RoundedImage is filled afresh from its fields on each draw, unless it has a valid
 * sprite, in which case UIImage takes over the drawing and the look key. The sprite makers mostly
 * hand the art library a name and a size, or a drawing function to run later, while TextPicture
 * renders and tints at once. Whatever changes a look has to show in its key or name, which is the
 * rule to keep when adding a parameter.
 */
#include "ui/kit/art.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/art.h"
#include "engine/ui/rect_transform.h"

namespace bf {

// Paints from back to front: shadow, darker base, face, outline. Each layer takes in the alpha of
// the draw colour, so the panel fades as one, and at zero nothing is drawn.
void RoundedImage::DrawUI(Canvas& canvas, const UIDrawContext& ctx) {
  if (sprite.valid()) {
    UIImage::DrawUI(canvas, ctx);
    return;
  }
  Color c = DrawColor(ctx);
  if (c.a <= 0) return;
  Rect r = DrawRect();
  if (r.w <= 0 || r.h <= 0) return;
  const Affine2& M = ctx.pixelFromLocal;
  // Capped at half the shorter side so that corners cannot overlap: a 100 by 40 box asked for 50
  // gets 20.
  const float radius = std::min(cornerRadius, 0.5f * std::min(r.w, r.h));
  // Corners are built in local units and then mapped to pixels, so rotation and scale reach the
  // curve too. A stroke width does not pass through here and is scaled by pixelsPerUnit below.
  auto outlineOf = [&](Rect box, float rad) {
    std::vector<Vec2> pts = art::RoundedRectPoints(box, rad);
    for (Vec2& p : pts) p = M.Apply(p);
    return pts;
  };
  if (shadow.a > 0) {
    Rect s = r;
    s.x += shadowOffset.x;
    s.y += shadowOffset.y;
    Color sc = shadow;
    sc.a *= c.a;
    canvas.FillPolygon(outlineOf(s, radius), sc);
  }
  const Color t = Multiply(top, c), b = Multiply(bottom, c);
  Rect face = r;
  // Local y grows upwards, so raising face.y uncovers the base at the lower edge: height 100 with
  // a lip of 10 leaves a face from 10 to 100. A lip of half the height or more is ignored.
  if (lip > 0 && lip < r.h * 0.5f) {
    // The whole shape in a darker tone, then the face above the lip: a raised candy button.
    canvas.FillPolygon(outlineOf(r, radius), Multiply(b, {0.74f, 0.74f, 0.8f, 1}));
    face.y += lip;
    face.h -= lip;
  }
  // One colour where there is no gradient: far cheaper to fill.
  canvas.FillPolygon(outlineOf(face, radius),
                     t == b ? Paint::Of(t)
                            : Paint::LinearGradient(M.Apply({face.x, face.y + face.h}), t, M.Apply({face.x, face.y}), b));
  if (outline.a > 0 && outlineWidth > 0) {
    const float w = outlineWidth;
    // A stroke spreads to both sides of its path, so the path moves in by half the width and the
    // outline stays within the box. Width 4 turns a radius of 20 into 18.
    Rect in{r.x + w * 0.5f, r.y + w * 0.5f, r.w - w, r.h - w};
    Color oc = outline;
    oc.a *= c.a;
    canvas.StrokePolyline(outlineOf(in, std::max(0.0f, radius - w * 0.5f)), w * ctx.pixelsPerUnit, oc, true);
  }
}

bool RoundedImage::LookKey(std::string& key, std::shared_ptr<const void>& keep) const {
  if (sprite.valid()) return UIImage::LookKey(key, keep);
  const Rect r = DrawRect();
  // Appends raw bytes with no separators, which works because the fields have fixed sizes and a
  // fixed order. A new field that alters the drawing must be added too.
  auto add = [&](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  add(r);
  add(cornerRadius);
  add(top);
  add(bottom);
  add(outline);
  add(outlineWidth);
  add(shadowOffset);
  add(shadow);
  add(lip);
  return true;
}

// Covers the box and its shifted shadow together: a 100 by 40 box at the origin with a shadow
// offset of (3, -5) gives 103 by 45 starting at (0, -5).
Rect RoundedImage::DrawBounds() const {
  Rect r = DrawRect();
  if (sprite.valid() || shadow.a <= 0) return r;
  const float x0 = std::min(r.x, r.x + shadowOffset.x), y0 = std::min(r.y, r.y + shadowOffset.y);
  const float x1 = std::max(r.x + r.w, r.x + r.w + shadowOffset.x), y1 = std::max(r.y + r.h, r.y + r.h + shadowOffset.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace hudart {

Sprite Icon(const std::string& name, int size) { return Picture("hud_" + name, size, size); }

// Icons and pills are drawn when first shown: a screen built but not yet open costs nothing.
Sprite Picture(const std::string& file, int width, int height) {
  Texture img = ArtLibrary::Get().SvgLater(file, width, height);
  // An empty sprite is returned when the library gives no texture.
  if (!img) return {};
  return Sprite::Create(img, 100, {0.5f, 0.5f}, file);
}

Sprite TextPicture(const std::string& text, int pixelSize, Color tint, FontStyle style) {
  TextImage t = Fonts::Get().Render(text, pixelSize, style);
  if (t.Empty()) return {};
  // Tints a copy, leaving the image that the font renderer returned unchanged.
  auto img = std::make_shared<Image>(*t.image);
  const uint32_t tintPx = PackPremultiplied(tint);
  // The packed colour channels already contain the tint's alpha, so multiplying by coverage alone
  // keeps them premultiplied. White at alpha 0.5 over half coverage ends near 64 in all four
  // channels.
  const float k[4] = {static_cast<float>(tintPx & 0xFF) / 255.0f, static_cast<float>((tintPx >> 8) & 0xFF) / 255.0f,
                      static_cast<float>((tintPx >> 16) & 0xFF) / 255.0f, tint.a};
  for (uint32_t& px : img->pixels) {
    // White premultiplied coverage a (a, a, a, a) becomes the tint at that coverage.
    float a = static_cast<float>(px >> 24) / 255.0f;
    auto ch = [&](int i) { return static_cast<uint32_t>(std::lround(std::clamp(k[i] * a, 0.0f, 1.0f) * 255)); };
    px = ch(0) | (ch(1) << 8) | (ch(2) << 16) | (ch(3) << 24);
  }
  return Sprite::Create(img, 100, {0.5f, 0.5f}, "text:" + text);
}

Sprite Pill(const std::string& name, int width, int height, Color top, Color bottom, float radius) {
  // The key holds the name but not the colours or radius, so each look needs its own name. The
  // function captures by value because it may run after this call has returned.
  Texture img = ArtLibrary::Get().ShapeLater("hud-pill-" + name, width, height, [=] {
    Canvas canvas(width, height);
    canvas.Clear(Color::Clear());
    const float lip = height * 0.12f;
    Rect body{0, 0, static_cast<float>(width), static_cast<float>(height)};
    canvas.FillPolygon(art::RoundedRectPoints(body, radius), Multiply(bottom, {0.78f, 0.78f, 0.82f, 1}));
    // Canvas y grows downwards, unlike in DrawUI, so a face starting at 0 leaves the lip at the
    // bottom: 12 of 100 pixels.
    Rect face{0, 0, body.w, body.h - lip};
    canvas.FillPolygon(art::RoundedRectPoints(face, radius),
                       Paint::LinearGradient({0, 0}, top, {0, face.h}, bottom));
    // A soft gloss along the top.
    Rect gloss{radius * 0.5f, face.h * 0.08f, body.w - radius, face.h * 0.32f};
    canvas.FillPolygon(art::RoundedRectPoints(gloss, gloss.h * 0.5f),
                       Paint::LinearGradient({0, gloss.y}, {1, 1, 1, 0.35f}, {0, gloss.y + gloss.h}, {1, 1, 1, 0}));
    return canvas.image();
  });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, "pill:" + name);
}

Sprite Ring(int size, float radius, float width, Color color) {
  // Radius and width enter the name cut to whole numbers.
  const std::string name = "hud-ring-" + std::to_string(size) + "-" + std::to_string(static_cast<int>(radius)) + "-" +
                           std::to_string(static_cast<int>(width)) + "-" + std::to_string(PackPremultiplied(color));
  Texture img = ArtLibrary::Get().ShapeLater(name, size, size, [=] {
    Canvas canvas(size, size);
    canvas.Clear(Color::Clear());
    // Inset by half the stroke so the ring fills the picture without being clipped: size 64 and
    // width 4 give a path from 2 to 62.
    Rect r{width * 0.5f, width * 0.5f, size - width, size - width};
    canvas.StrokePolyline(art::RoundedRectPoints(r, radius), width, color, true);
    return canvas.image();
  });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, "ring");
}

Sprite Dot(Color c) {
  // Size is fixed at 40, so the colour alone tells dots apart.
  const std::string name = "hud-dot-" + std::to_string(PackPremultiplied(c));
  Texture img = ArtLibrary::Get().ShapeLater(name, 40, 40, [c] { return art::Circle(40, ShapeStyle::Filled(c)); });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, name);
}

}  // namespace hudart

}  // namespace bf
