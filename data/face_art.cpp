/*
 * Paints one face frame as vector shapes on a square canvas, and maps catalogue names to shapes.
 * DrawFace builds a painter for each call, Paint lays the features down back to front, and Take
 * moves the finished image out. Positions are frame shares that P turns into pixels, so a face
 * keeps its proportions at any size. The name tables serve both the lookups and the lists of
 * accepted names. Silhouette works apart from the painter, on any finished image.
 */
#include "data/face_art.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace bf {
namespace {

template <class E>
struct Named {
  std::string_view name;
  E value;
};

// A shape missing from its table can still be drawn but cannot be named by a catalogue. Names
// match exactly, case included.
constexpr Named<EyeShape> kEyes[] = {
    {"open", EyeShape::Open},     {"wide", EyeShape::Wide},     {"closed", EyeShape::Closed},
    {"happy", EyeShape::Happy},   {"squint", EyeShape::Squint}, {"cross", EyeShape::Cross},
    {"angry", EyeShape::Angry},   {"worried", EyeShape::Worried}, {"star", EyeShape::Star},
    {"heart", EyeShape::Heart},   {"spiral", EyeShape::Spiral},
};
constexpr Named<MouthShape> kMouths[] = {
    {"smile", MouthShape::Smile}, {"grin", MouthShape::Grin},   {"flat", MouthShape::Flat},
    {"o", MouthShape::O},         {"open", MouthShape::Open},   {"frown", MouthShape::Frown},
    {"wavy", MouthShape::Wavy},   {"teeth", MouthShape::Teeth}, {"tongue", MouthShape::Tongue},
    {"cat", MouthShape::Cat},
};
constexpr Named<BrowStyle> kBrows[] = {
    {"none", BrowStyle::None}, {"thin", BrowStyle::Thin}, {"thick", BrowStyle::Thick}};

template <class E, size_t N>
std::optional<E> Find(const Named<E> (&table)[N], std::string_view name) {
  for (const auto& n : table)
    if (n.name == name) return n.value;
  return std::nullopt;
}

// Quotes each name and separates them with commas, in table order: "none", "thin", "thick" for the
// brows.
template <class E, size_t N>
std::string Join(const Named<E> (&table)[N]) {
  std::string out;
  for (const auto& n : table) {
    if (!out.empty()) out += ", ";
    out += '"';
    out += n.name;
    out += '"';
  }
  return out;
}

constexpr float kMouthY = 0.68f;
constexpr float kEyeY = 0.42f;
const Color kDrop = Color::Bytes(130, 200, 255, 230);
const Color kStarEye = Color::Bytes(255, 214, 64);
const Color kHeartEye = Color::Bytes(255, 84, 120);
Color Shade(Color c) { return {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a}; }

// Draws in frame shares (0..1, y down); the canvas is size x size pixels.
class FacePainter {
 public:
  // The style is held by reference, so it must outlive the painter; DrawFace keeps both within one
  // call.
  FacePainter(const FaceStyle& style, int size) : style_(style), s_(static_cast<float>(size)), canvas_(size, size) {
    canvas_.Clear(Color::Clear());
  }
  // Leaves the canvas without its image, so this comes last and once.
  Image Take() { return std::move(canvas_.image()); }

  Vec2 P(float x, float y) const { return {x * s_, y * s_}; }

  // Points on an ellipse from angle a0 to a1 (radians; y down, so 0..pi is the lower half).
  std::vector<Vec2> Arc(Vec2 c, float rx, float ry, float a0, float a1, int n = 16) const {
    std::vector<Vec2> pts;
    // Both ends are included, giving n + 1 points. Angles from pi to 2 pi trace the upper half,
    // since y grows downward.
    for (int i = 0; i <= n; ++i) {
      const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
      pts.push_back(P(c.x + rx * std::cos(a), c.y + ry * std::sin(a)));
    }
    return pts;
  }
  // Points must already be in pixels, through P or Arc, while the width is still a frame share.
  // Line differs: it takes its ends as shares and converts them itself.
  void Stroke(std::span<const Vec2> pts, float width, Color c, bool closed = false) {
    canvas_.StrokePolyline(pts, width * s_, c, closed);
  }
  void Line(Vec2 a, Vec2 b, float width, Color c) {
    const Vec2 pts[2] = {P(a.x, a.y), P(b.x, b.y)};
    Stroke(pts, width, c);
  }
  void Ellipse(Vec2 c, float rx, float ry, Color col) {
    auto pts = Arc(c, rx, ry, 0, 2 * kPi, 32);
    // A full turn ends where it began, so the repeated last point is dropped and 32 distinct
    // corners remain.
    pts.pop_back();
    canvas_.FillPolygon(pts, col);
  }
  void Dot(Vec2 c, float r, Color col) { canvas_.FillCircle(P(c.x, c.y), r * s_, col); }
  void Ring(Vec2 c, float r, float width, Color col) { canvas_.StrokeCircle(P(c.x, c.y), r * s_, width * s_, col); }
  // A circle with a pointed cap. The cap's lower corners lie about 0.996 r from the circle's
  // centre, just inside its edge, so no gap shows between the two.
  void Drop(Vec2 tip, float r) {
    const Vec2 body{tip.x, tip.y + r * 1.8f};
    Dot(body, r, kDrop);
    const Vec2 tri[3] = {P(tip.x, tip.y), P(body.x - r * 0.95f, body.y - r * 0.3f),
                         P(body.x + r * 0.95f, body.y - r * 0.3f)};
    canvas_.FillPolygon(tri, kDrop);
  }

  // The side is -1 for the left eye and 1 for the right; multiplying x offsets by it mirrors a
  // shape about the nose. All sizes follow r, 0.055 of the frame at eyeSize 1.
  void Eye(Vec2 c, float side, const FaceFrame& f) {
    const float r = 0.055f * style_.eyeSize;
    const Color ink = style_.ink;
    // Limits each axis before the shapes scale it: an open eye moves by half of this, at most 0.05
    // of the frame, and a wide one by at most 0.06.
    const Vec2 look{std::clamp(f.look.x, -0.1f, 0.1f), std::clamp(f.look.y, -0.1f, 0.1f)};
    switch (f.eyes) {
      case EyeShape::Open:
      case EyeShape::Angry:
      case EyeShape::Worried:
        // Angry and worried eyes are plain open ones here; the slant that tells them apart comes
        // from Brow.
        if (style_.pupils) {
          Dot(c, r * 1.5f, style_.eyeWhite);
          Ring(c, r * 1.5f, r * 0.35f, ink);
          Dot(c + look * 0.5f, r * 0.75f, ink);
        } else {
          Dot(c + look * 0.5f, r, ink);
        }
        break;
      case EyeShape::Wide:
        Dot(c, r * 1.9f, style_.eyeWhite);
        Ring(c, r * 1.9f, r * 0.35f, ink);
        Dot(c + look * 0.6f, r * 0.7f, ink);
        // The highlight takes the same shift as the pupil, so it stays on it wherever the eye
        // looks.
        Dot(c + look * 0.6f + Vec2{-r * 0.25f, -r * 0.25f}, r * 0.22f, style_.eyeWhite);
        break;
      case EyeShape::Closed:
        Stroke(Arc(c, r * 1.3f, r * 0.8f, 0, kPi), r * 0.5f, ink);
        break;
      case EyeShape::Happy:
        // The upper half of an ellipse, arching where the closed eye sags. Its centre sits lower
        // to keep the arch near the eye's middle.
        Stroke(Arc(c + Vec2{0, r * 0.4f}, r * 1.3f, r * 1.1f, kPi, 2 * kPi), r * 0.5f, ink);
        break;
      case EyeShape::Squint: {
        // ">" on the left, "<" on the right: both point at the nose.
        const Vec2 pts[3] = {P(c.x + side * r, c.y - r), P(c.x - side * r, c.y), P(c.x + side * r, c.y + r)};
        Stroke(pts, r * 0.5f, ink);
        break;
      }
      case EyeShape::Cross:
        Line(c + Vec2{-r, -r}, c + Vec2{r, r}, r * 0.5f, ink);
        Line(c + Vec2{-r, r}, c + Vec2{r, -r}, r * 0.5f, ink);
        break;
      case EyeShape::Star: {
        std::vector<Vec2> pts;
        for (int k = 0; k < 10; ++k) {
          // Ten corners 36 degrees apart, starting straight up. Even ones reach 1.625 r and odd
          // ones 0.585 r, which makes five points.
          const float a = -kPi / 2 + kPi * k / 5, rr = (k % 2 ? 0.45f : 1.25f) * r * 1.3f;
          pts.push_back(P(c.x + rr * std::cos(a), c.y + rr * std::sin(a)));
        }
        canvas_.FillPolygon(pts, kStarEye);
        canvas_.StrokePolyline(pts, r * 0.25f * s_, ink, true);
        break;
      }
      case EyeShape::Heart: {
        const float h = r * 0.8f;
        // Two round lobes overlap at the middle, and a triangle almost as wide as both together
        // runs down to the tip.
        Dot(c + Vec2{-h * 0.75f, -h * 0.3f}, h, kHeartEye);
        Dot(c + Vec2{h * 0.75f, -h * 0.3f}, h, kHeartEye);
        const Vec2 tri[3] = {P(c.x - h * 1.7f, c.y), P(c.x + h * 1.7f, c.y), P(c.x, c.y + h * 1.9f)};
        canvas_.FillPolygon(tri, kHeartEye);
        break;
      }
      case EyeShape::Spiral: {
        std::vector<Vec2> pts;
        for (int k = 0; k <= 40; ++k) {
          // The radius grows evenly to 1.5 r over 2.1 turns. The sign of side makes the two eyes
          // wind in opposite directions.
          const float t = static_cast<float>(k) / 40, a = side * t * 4.2f * kPi;
          pts.push_back(P(c.x + r * 1.5f * t * std::cos(a), c.y + r * 1.5f * t * std::sin(a)));
        }
        Stroke(pts, r * 0.32f, ink);
        break;
      }
    }
    if (style_.lashes && (f.eyes == EyeShape::Open || f.eyes == EyeShape::Wide || f.eyes == EyeShape::Worried)) {
      // Lashes start at the rim of a wide eye's white, 1.9 r, or at 1.2 r for the others. They
      // lean outward from straight up by about 20, 40 and 60 degrees.
      const float rr = f.eyes == EyeShape::Wide ? r * 1.9f : r * 1.2f;
      for (float k : {0.0f, 1.0f, 2.0f}) {
        const float a = -kPi / 2 + side * (0.35f + 0.35f * k);
        Line(c + Vec2{rr * std::cos(a), rr * std::sin(a)}, c + Vec2{(rr + r * 0.8f) * std::cos(a), (rr + r * 0.8f) * std::sin(a)},
             r * 0.28f, ink);
      }
    }
    Brow(c, side, r, f.eyes);
  }

  // Angry and worried eyes get brows even when the style has none, because the slant carries the
  // expression: the inner end is lower for angry, higher for worried. Other shapes follow the
  // style. Eyes with pupils are drawn larger, so their brows are lifted by 0.6 r.
  void Brow(Vec2 c, float side, float r, EyeShape eyes) {
    const float lift = style_.pupils ? r * 0.6f : 0;
    float width = style_.brows == BrowStyle::Thick ? r * 0.8f : r * 0.4f;
    Vec2 outer, inner;
    if (eyes == EyeShape::Angry) {
      outer = c + Vec2{side * r * 1.6f, -r * 2.3f - lift};
      inner = c + Vec2{-side * r * 1.1f, -r * 1.4f - lift};
    } else if (eyes == EyeShape::Worried) {
      outer = c + Vec2{side * r * 1.6f, -r * 1.6f - lift};
      inner = c + Vec2{-side * r * 1.1f, -r * 2.5f - lift};
    } else if (style_.brows != BrowStyle::None) {
      outer = c + Vec2{side * r * 1.4f, -r * 2.0f - lift};
      inner = c + Vec2{-side * r * 1.2f, -r * 2.2f - lift};
    } else {
      return;
    }
    if (style_.brows == BrowStyle::None) width = r * 0.4f;
    Line(outer, inner, width, style_.ink);
  }

  void Mouth(const FaceFrame& f) {
    // This is half the mouth's width. Line thickness stays fixed while mouthSize scales the shape,
    // so a small mouth keeps a visible line.
    const float w = 0.11f * f.mouthSize;
    const float line = 0.03f;
    const Color ink = style_.ink;
    switch (f.mouth) {
      case MouthShape::Smile:
        Stroke(Arc({0.5f, kMouthY - w * 0.4f}, w, w * 0.6f, 0, kPi), line, ink);
        break;
      case MouthShape::Frown:
        Stroke(Arc({0.5f, kMouthY + w * 0.5f}, w, w * 0.6f, kPi, 2 * kPi), line, ink);
        break;
      case MouthShape::Flat:
        Line({0.5f - w * 0.8f, kMouthY}, {0.5f + w * 0.8f, kMouthY}, line, ink);
        break;
      case MouthShape::Grin: {
        const Vec2 c{0.5f, kMouthY - w * 0.4f};
        // The filled lower half of an ellipse, with a straight top edge between the arc's ends.
        // The tongue ends 0.82 w below that edge, inside the lip at 0.9 w.
        auto pts = Arc(c, w, w * 0.9f, 0, kPi);
        canvas_.FillPolygon(pts, ink);
        Ellipse({0.5f, c.y + w * 0.62f}, w * 0.45f, w * 0.2f, style_.tongue);
        break;
      }
      case MouthShape::O:
        Ellipse({0.5f, kMouthY}, w * 0.35f, w * 0.45f, ink);
        break;
      case MouthShape::Open:
        Ellipse({0.5f, kMouthY}, w * 0.75f, w * 0.8f, ink);
        Ellipse({0.5f, kMouthY + w * 0.45f}, w * 0.45f, w * 0.22f, style_.tongue);
        break;
      case MouthShape::Wavy: {
        std::vector<Vec2> pts;
        for (int i = 0; i <= 24; ++i) {
          const float t = static_cast<float>(i) / 24;
          // Three full waves across the width, with eight steps to each.
          pts.push_back(P(0.5f - w + 2 * w * t, kMouthY + 0.018f * f.mouthSize * std::sin(t * 3 * 2 * kPi)));
        }
        Stroke(pts, line * 0.8f, ink);
        break;
      }
      case MouthShape::Tongue: {
        // Order matters: the tongue covers part of the smile's line, and the darker groove goes
        // over the tongue.
        Stroke(Arc({0.5f, kMouthY - w * 0.4f}, w, w * 0.6f, 0, kPi), line, ink);
        const Vec2 t{0.5f + w * 0.3f, kMouthY + w * 0.35f};
        Ellipse(t, w * 0.32f, w * 0.42f, style_.tongue);
        Line({t.x, t.y - w * 0.1f}, {t.x, t.y + w * 0.25f}, line * 0.4f, Shade(style_.tongue));
        break;
      }
      // Two lower half circles of radius 0.4 w, centred 0.4 w either side of the middle, so they
      // meet at x = 0.5.
      case MouthShape::Cat: {
        // A small "w".
        Stroke(Arc({0.5f - w * 0.4f, kMouthY - w * 0.1f}, w * 0.4f, w * 0.4f, 0, kPi), line * 0.85f, ink);
        Stroke(Arc({0.5f + w * 0.4f, kMouthY - w * 0.1f}, w * 0.4f, w * 0.4f, 0, kPi), line * 0.85f, ink);
        break;
      }
      case MouthShape::Teeth: {
        const float top = kMouthY - w * 0.35f, bottom = kMouthY + w * 0.35f;
        // FillRect works in pixels, so the corner goes through P and the extents are multiplied by
        // s_ directly.
        canvas_.FillRect({P(0.5f - w, top).x, P(0, top).y, 2 * w * s_, (bottom - top) * s_}, style_.eyeWhite);
        const Vec2 box[4] = {P(0.5f - w, top), P(0.5f + w, top), P(0.5f + w, bottom), P(0.5f - w, bottom)};
        Stroke(box, line * 0.7f, ink, true);
        Line({0.5f - w, kMouthY}, {0.5f + w, kMouthY}, line * 0.5f, ink);
        // Three uprights and the line across the middle divide the box into two rows of four
        // teeth.
        for (float x : {-0.5f, 0.0f, 0.5f}) Line({0.5f + x * w, top}, {0.5f + x * w, bottom}, line * 0.5f, ink);
        break;
      }
    }
  }

  // Later shapes cover earlier ones, so the order is part of the look: cheeks, whiskers and
  // freckles lie under the eyes, glasses over them, the mouth over the moustache, and the drops on
  // top.
  void Paint(const FaceFrame& f) {
    const float half = style_.eyeSpacing * 0.5f;
    const Vec2 left{0.5f - half, kEyeY}, right{0.5f + half, kEyeY};
    if (style_.cheeks) {
      Ellipse({left.x - 0.03f, kEyeY + 0.13f}, 0.06f, 0.035f, *style_.cheeks);
      Ellipse({right.x + 0.03f, kEyeY + 0.13f}, 0.06f, 0.035f, *style_.cheeks);
    }
    if (style_.whiskers) {
      for (float side : {-1.0f, 1.0f})
        for (float dy : {-0.04f, 0.04f})
          Line({0.5f + side * 0.22f, 0.62f}, {0.5f + side * 0.36f, 0.62f + dy}, 0.012f, style_.ink);
    }
    // Three dots a side, the middle one 0.02 lower. At the default spacing the right-hand ones sit
    // at x = 0.70, 0.665 and 0.63.
    if (style_.freckles)
      for (float side : {-1.0f, 1.0f})
        for (int k = 0; k < 3; ++k)
          Dot({0.5f + side * (half + 0.02f - 0.035f * k), kEyeY + 0.1f + 0.02f * (k % 2)}, 0.011f, *style_.freckles);
    Eye(left, -1, f);
    Eye(right, 1, f);
    if (style_.glasses) {
      // At 2.1 eye radii the frames clear even a wide eye's white. The bridge runs between their
      // inner edges.
      const float r = 0.055f * style_.eyeSize * 2.1f;
      Ring(left, r, 0.018f, *style_.glasses);
      Ring(right, r, 0.018f, *style_.glasses);
      Line(left + Vec2{r, 0}, right - Vec2{r, 0}, 0.016f, *style_.glasses);
    }
    if (style_.moustache)
      for (float side : {-1.0f, 1.0f}) {
        // Each half starts from the same point on the centre line, so the mirrored halves join
        // there.
        std::vector<Vec2> m{P(0.5f, kMouthY - 0.075f), P(0.5f + side * 0.05f, kMouthY - 0.095f),
                            P(0.5f + side * 0.12f, kMouthY - 0.06f), P(0.5f + side * 0.05f, kMouthY - 0.06f)};
        canvas_.FillPolygon(m, *style_.moustache);
      }
    Mouth(f);
    if (f.tears) {
      Drop({left.x - 0.02f, kEyeY + 0.08f}, 0.028f);
      Drop({right.x + 0.02f, kEyeY + 0.08f}, 0.028f);
    }
    if (f.sweat) Drop({0.86f, 0.16f}, 0.04f);
  }

 private:
  const FaceStyle& style_;
  float s_;
  Canvas canvas_;
};

}  // namespace

Image DrawFace(const FaceStyle& style, const FaceFrame& frame, int size) {
  FacePainter painter(style, size);
  painter.Paint(frame);
  return painter.Take();
}

std::optional<EyeShape> EyeShapeNamed(std::string_view name) { return Find(kEyes, name); }
std::optional<MouthShape> MouthShapeNamed(std::string_view name) { return Find(kMouths, name); }
std::optional<BrowStyle> BrowStyleNamed(std::string_view name) { return Find(kBrows, name); }
std::string EyeShapeNames() { return Join(kEyes); }
std::string MouthShapeNames() { return Join(kMouths); }
std::string BrowStyleNames() { return Join(kBrows); }

Image Silhouette(const Image& src, Color color) {
  // The table saves repacking a colour for every pixel. A source alpha of 128 scales the colour's
  // own alpha by 128 / 255, so soft edges stay soft, and alpha 0 stays clear.
  uint32_t byAlpha[256];  // each pixel depends on its alpha alone
  for (uint32_t i = 0; i < 256; ++i)
    byAlpha[i] = PackPremultiplied(color.WithAlpha(color.a * (static_cast<float>(i) / 255.0f)));
  Image out = src;
  for (uint32_t& px : out.pixels) px = byAlpha[px >> 24];
  return out;
}

}  // namespace bf
