/*
 * Paints a stage piece in two passes: the base ShapeRenderer draws the filled, outlined shape,
 * then marks go on top. Marks are laid out in the piece's own units from the circle's radius or
 * the first polygon's bounds, and the Marks helper turns them into pixels and tints them with the
 * renderer's color. AddStageLook copies a style from StyleOf into a new renderer. Its caller still
 * has to set the shape, and floats or rises where they apply, before Draw can show them.
 */
#include "game/stage_looks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/canvas.h"

namespace bf {

namespace {

const Color kInk = Color::Bytes(43, 52, 64);
const Color kWhite = Color::White();

// Draws marks in the piece's own frame, faded with it.
struct Marks {
  // Held by reference, so a Marks must not outlive the Draw call that made it.
  Canvas& canvas;
  Affine2 m;
  Color fade;
  float scale;  // pixels per local unit

  std::vector<Vec2> Map(std::initializer_list<Vec2> pts) const {
    std::vector<Vec2> out;
    for (Vec2 p : pts) out.push_back(m.Apply(p));
    return out;
  }
  // Multiplying by fade carries the piece's alpha and any darkening into the mark, so shape and
  // marks change together.
  void Fill(std::initializer_list<Vec2> pts, Color c) const { canvas.FillPolygon(Map(pts), Multiply(c, fade)); }
  void Line(std::initializer_list<Vec2> pts, float width, Color c) const {
    canvas.StrokePolyline(Map(pts), width * scale, Multiply(c, fade));
  }
  void Dot(Vec2 p, float r, Color c) const { canvas.FillCircle(m.Apply(p), r * scale, Multiply(c, fade)); }
};

struct Box {
  Vec2 lo, hi;
  float w() const { return hi.x - lo.x; }
  float h() const { return hi.y - lo.y; }
  Vec2 mid() const { return (lo + hi) * 0.5f; }
};

// The box starts inside out, so an empty list gives lo above hi; Draw turns away polygons of fewer
// than three points before calling this.
Box Bounds(const std::vector<Vec2>& pts) {
  Box b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (Vec2 p : pts) b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)}, b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
  return b;
}

// A zigzag crack across the middle: this one breaks.
void Crack(const Marks& k, Vec2 c, float size) {
  const float s = size;
  // The same path is stroked twice, wide and pale first, then dark at half the width. The order
  // leaves a pale rim of 0.04 * size on each side of the dark line.
  k.Line({c + Vec2{-0.5f * s, 0.25f * s}, c + Vec2{-0.15f * s, -0.05f * s}, c + Vec2{0.05f * s, 0.2f * s},
          c + Vec2{0.5f * s, -0.25f * s}},
         s * 0.16f, Color::Bytes(255, 236, 200, 200));
  k.Line({c + Vec2{-0.5f * s, 0.25f * s}, c + Vec2{-0.15f * s, -0.05f * s}, c + Vec2{0.05f * s, 0.2f * s},
          c + Vec2{0.5f * s, -0.25f * s}},
         s * 0.08f, Color::Bytes(120, 60, 20, 230));
}

// Rivets near the ends and a brushed line: this one stays.
void Rivets(const Marks& k, const Box& b) {
  const float r = std::min(0.045f, b.h() * 0.16f);
  // A 2 by 0.3 plank gets r = 0.045 and inset = 0.066 + 0.045 = 0.111, so its rivets sit 0.111
  // from either end.
  const float inset = std::min(b.w(), b.h()) * 0.22f + r;
  // Below four insets the brushed line, which runs from 2 * inset to 2 * inset short of the far
  // end, would turn back on itself. A 0.3 by 0.3 block (limit 0.444) gets a single middle rivet
  // instead.
  if (b.w() < 4 * inset) {
    k.Dot(b.mid(), r, Color::Bytes(190, 198, 210));
    return;
  }
  for (float x : {b.lo.x + inset, b.hi.x - inset}) {
    k.Dot({x, b.mid().y}, r, Color::Bytes(190, 198, 210));
    k.Dot({x + r * 0.3f, b.mid().y - r * 0.3f}, r * 0.45f, Color::Bytes(80, 86, 98));
  }
  k.Line({{b.lo.x + inset * 2, b.mid().y + b.h() * 0.18f}, {b.hi.x - inset * 2, b.mid().y + b.h() * 0.18f}},
         std::min(0.02f, b.h() * 0.08f), Color::Bytes(255, 255, 255, 50));
}

// A checked finish band along the top.
void FinishBand(const Marks& k, const Box& b) {
  const float band = std::min(0.12f, b.h() * 0.45f), sq = band / 2;
  const float top = b.hi.y - 0.02f;
  int i = 0;
  // Squares start 0.04 in from the left, and one that would cross the right margin is left out, so
  // the band can end a little short. The parity of i + row makes the two rows alternate.
  for (float x = b.lo.x + 0.04f; x + sq <= b.hi.x - 0.04f; x += sq, ++i)
    for (int row = 0; row < 2; ++row)
      if ((i + row) % 2 == 0) {
        float y1 = top - row * sq, y0 = y1 - sq;
        k.Fill({{x, y0}, {x + sq, y0}, {x + sq, y1}, {x, y1}}, Color::Bytes(255, 255, 255, 210));
      }
}

// Small wings at both ends: it floats.
void Wings(const Marks& k, const Box& b) {
  const float h = std::min(0.16f, b.h() * 0.6f);
  for (float side : {-1.0f, 1.0f}) {
    Vec2 root{side < 0 ? b.lo.x + 0.03f : b.hi.x - 0.03f, b.mid().y + h * 0.1f};
    // side mirrors the x offsets only. With h at its 0.16 cap the tip lies 0.192 out from a root
    // set 0.03 inside the edge, about 0.16 beyond the piece.
    const Vec2 tip = root + Vec2{side * h * 1.2f, h * 0.9f}, mid = root + Vec2{side * h * 0.9f, h * 0.2f},
               low = root + Vec2{side * h * 0.7f, -h * 0.35f};
    k.Fill({root, tip, mid}, kWhite);
    k.Fill({root, mid, low}, Color::Bytes(235, 245, 255));
    // Inked, so the wings read on a pale sky too.
    k.Line({root, tip, mid, low, root}, 0.018f, kInk);
  }
}

// Arrows pointing up: it rises.
void UpArrows(const Marks& k, const Box& b) {
  const float s = std::min(0.14f, std::min(b.w(), b.h()) * 0.35f);
  // Roughly one arrow per three half-widths, from 1 to 4. A 1 by 0.5 piece has s = 0.14, and 1 /
  // 0.42 truncates to 2, with arrows centred at 0.25 and 0.75 of the width.
  const int n = std::clamp(static_cast<int>(b.w() / (s * 3)), 1, 4);
  for (int i = 0; i < n; ++i) {
    const float x = b.lo.x + b.w() * (i + 0.5f) / static_cast<float>(n);
    const Vec2 c{x, b.mid().y};
    k.Line({c + Vec2{-s, -s * 0.45f}, c + Vec2{0, s * 0.45f}, c + Vec2{s, -s * 0.45f}}, s * 0.3f, kWhite);
  }
}

}  // namespace

// The styles are function statics, so the returned reference stays valid after the call. A value
// outside the enumerators falls through the switch to the breakable style.
const StageStyle& StyleOf(StageLook look) {
  // Breakable pieces are warm and bright; what stays is cool and dark.
  static const StageStyle breakable{Color::Bytes(247, 168, 72), Color::Bytes(160, 88, 30), 0.05f, 0};
  static const StageStyle unbreakable{Color::Bytes(104, 112, 128), Color::Bytes(52, 56, 66), 0.05f, 0};
  static const StageStyle goal{Color::Bytes(96, 206, 112), Color::Bytes(36, 120, 56), 0.06f, 0};
  static const StageStyle floating{Color::Bytes(92, 190, 240), Color::Bytes(30, 104, 160), 0.05f, 0};
  static const StageStyle balloon{Color::Bytes(240, 80, 96), Color::Bytes(255, 236, 240), 0.04f, 1};
  static const StageStyle antigravity{Color::Bytes(176, 112, 240), Color::Bytes(250, 236, 255), 0.05f, 0};
  switch (look) {
    case StageLook::Breakable: return breakable;
    case StageLook::Unbreakable: return unbreakable;
    case StageLook::Goal: return goal;
    case StageLook::Floating: return floating;
    case StageLook::Balloon: return balloon;
    case StageLook::AntiGravity: return antigravity;
  }
  return breakable;
}

void StageLookRenderer::Draw(Canvas& canvas, const Affine2& worldToPixel) {
  // The base shape has to come first, or its fill would cover the marks.
  ShapeRenderer::Draw(canvas, worldToPixel);
  if (color.a <= 0.01f) return;
  const Affine2 m = worldToPixel * gameObject().transform.WorldMatrix();
  // The root of the area factor gives one length scale for line widths and dot radii: a uniform
  // 100 pixels per unit gives sqrt(10000) = 100. The absolute value is needed because a flipped y
  // axis makes the cross product negative.
  const float scale = std::sqrt(std::fabs(Cross(m.a, m.b)));
  if (scale <= 0) return;
  const Marks k{canvas, m, color, scale};

  // Round pieces are finished in this branch and return, so the polygon marks below, wings and
  // arrows included, do not apply to them.
  if (kind == Kind::Circle) {
    // A balloon's shine and knot; anything round else keeps a plain shine.
    k.Dot(center + Vec2{-radius * 0.35f, radius * 0.35f}, radius * 0.22f, Color::Bytes(255, 255, 255, 150));
    if (look == StageLook::Balloon)
      k.Fill({center + Vec2{0, -radius * 0.92f}, center + Vec2{-radius * 0.16f, -radius * 1.12f},
              center + Vec2{radius * 0.16f, -radius * 1.12f}},
             fillColor);
    if (breakable && look != StageLook::Balloon) Crack(k, center, radius * 0.8f);
    return;
  }
  if (polygons.empty() || polygons.front().size() < 3) return;
  const Box b = Bounds(polygons.front());
  // Boxy is judged by corner count alone. Edge strips, finish band, rivets and wings are placed
  // along the bounding box, which would miss the outline of a triangle or a many-sided piece.
  const bool boxy = polygons.front().size() == 4;
  if (boxy) {
    // A light top edge and a darker bottom edge give every plank some depth.
    const float e = std::min(0.05f, b.h() * 0.18f);
    k.Fill({{b.lo.x, b.hi.y - e}, {b.hi.x, b.hi.y - e}, {b.hi.x, b.hi.y}, {b.lo.x, b.hi.y}}, Color::Bytes(255, 255, 255, 60));
    k.Fill({{b.lo.x, b.lo.y}, {b.hi.x, b.lo.y}, {b.hi.x, b.lo.y + e}, {b.lo.x, b.lo.y + e}}, Color::Bytes(0, 0, 0, 36));
  }
  if (look == StageLook::Goal && boxy) FinishBand(k, b);
  if (look == StageLook::Unbreakable && boxy) Rivets(k, b);
  if ((floats || look == StageLook::Floating) && boxy) Wings(k, b);
  if (rises || look == StageLook::AntiGravity) UpArrows(k, b);
  // Cracks follow the breakable flag, not the look, so a floating piece can have both wings and
  // cracks. In the other branch Unbreakable is left out because it already got its rivets above,
  // and a goal keeps just its band.
  if (breakable) {
    // One crack per metre or so along a long plank, big enough to see from across the stage.
    const float size = std::min({0.5f, b.h() * 1.7f, b.w() * 0.5f});
    // A 2.6 by 0.3 plank gives size 0.5 and n = 2, with cracks centred 0.65 and 1.95 from its left
    // end.
    const int n = boxy ? std::clamp(static_cast<int>(std::lround(b.w() / 1.3f)), 1, 3) : 1;
    for (int i = 0; i < n; ++i) Crack(k, {b.lo.x + b.w() * (i + 0.5f) / static_cast<float>(n), b.mid().y}, size);
  }
  else if (look != StageLook::Unbreakable && look != StageLook::Goal && boxy) Rivets(k, b);
}

// These fields choose the marks but are unknown to the base class. A new field that affects Draw
// must be added here too, or changing it alone would leave the hash the same.
bool StageLookRenderer::HashFrame(DrawHash& hash, bool skipHidden) {
  hash.Add(look);
  hash.Add(breakable);
  hash.Add(floats);
  hash.Add(rises);
  return ShapeRenderer::HashFrame(hash, skipHidden);
}

// Style values are copied once, so changing look later alters the marks but not the colours,
// outline or sorting order.
StageLookRenderer* AddStageLook(GameObject& go, StageLook look, bool breakable) {
  auto* r = go.AddComponent<StageLookRenderer>();
  const StageStyle& style = StyleOf(look);
  r->look = look;
  r->breakable = breakable;
  r->fillColor = style.fill;
  r->outlineColor = style.outline;
  r->outlineWidth = style.outlineWidth;
  r->sortingOrder = style.sortingOrder;
  return r;
}

}  // namespace bf
