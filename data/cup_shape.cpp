/*
 * Turns the right half of a cup's profile into the geometry that drawing, collision and liquid
 * share. The profile is lifted by the stem height and offset by the wall thickness, and mirroring
 * those two lines gives the outline, the wall band and the solid pieces, so they agree point for
 * point. Handles come from one centreline, widened into a band to draw or convex pieces to collide
 * with. Starting drops and the resting level are measured against the same inner line. The
 * geometry assumes a rising profile of at least two points, which CupShapeProblem checks.
 */
#include "data/cup_shape.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace bf {

namespace {

constexpr float kFillFloorGap = 0.06f;  // first row of drops above the floor
constexpr int kHandleSegments = 8;
constexpr float kFullestLevel = 0.85f;  // the resting liquid may stand this high in the bowl

Vec2 Mirror(Vec2 p) { return {-p.x, p.y}; }
// A clockwise quarter turn of the direction of travel, so it points out of the cup for a right
// wall traced upwards: (0, 1) gives (1, 0). Traced downwards it would point into the bowl.
Vec2 OutwardNormal(Vec2 from, Vec2 to) {
  Vec2 d = (to - from).Normalized();
  return {d.y, -d.x};
}

// The point `ta` off the line with normal a and `tb` off the one with normal b, both through p.
Vec2 Miter(Vec2 p, Vec2 a, float ta, Vec2 b, float tb) {
  // Solves o·a = ta and o·b = tb by Cramer's rule. Under a vertical wall, a = (0, -1), b = (1, 0)
  // and both distances 0.09 give det = 1 and o = (0.09, -0.09), the outer bottom corner.
  float det = Cross(a, b);
  // On a straight run the normals are nearly parallel and det is close to 0, so a plain step along
  // one of them replaces the division.
  if (std::fabs(det) < 1e-4f) return p + a * std::max(ta, tb);
  Vec2 o{(ta * b.y - tb * a.y) / det, (a.x * tb - b.x * ta) / det};
  // A sharp bend would throw the corner far out, so its distance is capped.
  float limit = 3 * std::max(ta, tb);
  if (o.Length() > limit) o = o.Normalized() * limit;
  return p + o;
}

// The right half of the inner outline in the cup frame.
std::vector<Vec2> RightInner(const CupShape& s) {
  std::vector<Vec2> out;
  for (Vec2 p : s.profile) out.push_back({p.x, p.y + s.lift()});
  return out;
}

// The outer edge of the right wall, point for point with RightInner.
std::vector<Vec2> RightOuter(const CupShape& s) {
  std::vector<Vec2> in = RightInner(s), out;
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    // The floor corner goes kCupBase down and a wall's thickness out: the default cup's (0.5, 0)
    // becomes about (0.584, -0.09). The rim has no next segment, so it is offset square to the
    // last one.
    if (i == 0) out.push_back(Miter(in[0], {0, -1}, kCupBase, OutwardNormal(in[0], in[1]), s.wall));
    else if (i + 1 == n) out.push_back(in[i] + OutwardNormal(in[i - 1], in[i]) * s.wall);
    else out.push_back(Miter(in[i], OutwardNormal(in[i - 1], in[i]), s.wall, OutwardNormal(in[i], in[i + 1]), s.wall));
  }
  return out;
}

// x of a rising polyline at height y (held at its ends).
float XAt(const std::vector<Vec2>& line, float y) {
  if (y <= line.front().y) return line.front().x;
  for (size_t i = 1; i < line.size(); ++i)
    if (y <= line[i].y) {
      float t = (y - line[i - 1].y) / std::max(1e-6f, line[i].y - line[i - 1].y);
      return Lerp(line[i - 1].x, line[i].x, t);
    }
  return line.back().x;
}

float Area(const std::vector<Vec2>& poly) {
  float a = 0;
  for (size_t i = 0; i < poly.size(); ++i) a += Cross(poly[i], poly[(i + 1) % poly.size()]);
  return std::fabs(a) / 2;
}

// With y up, a negative sum means clockwise. Mirroring a polygon flips its winding, so mirrored
// pieces need this too.
std::vector<Vec2> Ccw(std::vector<Vec2> poly) {
  float a = 0;
  for (size_t i = 0; i < poly.size(); ++i) a += Cross(poly[i], poly[(i + 1) % poly.size()]);
  if (a < 0) std::reverse(poly.begin(), poly.end());
  return poly;
}

// A strip `width` wide along a centreline: one band and its convex pieces.
void Strip(const std::vector<Vec2>& line, float width, std::vector<Vec2>* band,
           std::vector<std::vector<Vec2>>* pieces) {
  std::vector<Vec2> left, right;
  for (size_t i = 0; i < line.size(); ++i) {
    // Middle points take the direction between both neighbours, end points that of their one
    // segment. Adjoining pieces thus share an edge, with no gap at the bends.
    Vec2 a = line[i > 0 ? i - 1 : 0], b = line[std::min(i + 1, line.size() - 1)];
    Vec2 n = OutwardNormal(a, b) * (width / 2);
    left.push_back(line[i] - n);
    right.push_back(line[i] + n);
  }
  if (band) {
    band->assign(right.begin(), right.end());
    band->insert(band->end(), left.rbegin(), left.rend());
    *band = Ccw(*band);
  }
  if (pieces)
    for (size_t i = 0; i + 1 < line.size(); ++i) pieces->push_back(Ccw({right[i], right[i + 1], left[i + 1], left[i]}));
}

// The handle's centreline on one side (+1 right, -1 left).
std::vector<Vec2> HandleLine(const CupShape& s, float side) {
  const std::vector<Vec2> outer = RightOuter(s);
  const float ya = s.lift() + s.handle.y0, yb = s.lift() + s.handle.y1;
  const float cy = (ya + yb) / 2, ry = (yb - ya) / 2;
  std::vector<Vec2> line;
  for (int k = 0; k <= kHandleSegments; ++k) {
    // Half an ellipse from the top end down, 9 points in 8 steps. At both ends the cosine is about
    // 0 and x lies half a wall inside the outer edge; at k = 4 it is 1 and x is `reach` beyond it.
    float th = kPi / 2 - kPi * k / kHandleSegments;
    float y = cy + ry * std::sin(th);
    // Both ends sink into the wall, so handle and wall are one piece.
    float x = XAt(outer, y) - s.wall * 0.5f + (s.handle.reach + s.wall * 0.5f) * std::cos(th);
    line.push_back({side * x, y});
  }
  return line;
}

}  // namespace

// Returns the first problem found. The range checks come before the drop and level checks because
// those build geometry from the profile.
std::string CupShapeProblem(const CupShape& s) {
  std::ostringstream os;
  const auto& p = s.profile;
  if (p.size() < 2) return "profile: expected at least two points";
  if (p.size() > 24) return "profile: at most 24 points";
  if (p[0].y != 0) return "profile: the first point is the floor's edge, at y = 0";
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i].x < 0.05f || p[i].x > 1.2f) return "profile: x from 0.05 to 1.2";
    if (i > 0 && p[i].y < p[i - 1].y + 0.02f) return "profile: y must rise from point to point";
  }
  if (p.back().y > 2.0f) return "profile: the rim at most 2 m above the floor";
  if (s.wall < 0.04f || s.wall > 0.2f) return "wall: from 0.04 to 0.2";
  if (s.density < 0.5f || s.density > 10) return "density: from 0.5 to 10";
  if (s.hasHandle) {
    const CupHandle& h = s.handle;
    if (h.y0 < 0 || h.y1 > p.back().y || h.y1 < h.y0 + 0.15f) return "handle: y0 < y1 within the wall, at least 0.15 apart";
    if (h.reach < 0.08f || h.reach > 0.6f) return "handle: reach from 0.08 to 0.6";
    if (h.thickness < 0.04f || h.thickness > 0.2f) return "handle: thickness from 0.04 to 0.2";
  }
  if (s.stem.height != 0) {
    if (s.stem.height < kCupBase + 0.05f || s.stem.height > 1.0f) return "stem: height 0 or from 0.14 to 1";
    if (s.stem.width < 0.06f || s.stem.width > 0.6f) return "stem: width from 0.06 to 0.6";
    if (s.stem.foot < 0.3f || s.stem.foot > 2.0f) return "stem: foot from 0.3 to 2";
  }
  std::vector<Vec2> fill = CupFillPoints(s);
  if (fill.size() < static_cast<size_t>(kCupParticles)) {
    os << "the cup holds only " << fill.size() << " of its " << kCupParticles << " drops";
    return os.str();
  }
  // A drop's share of the triangular lattice is spacing squared times √3/2, so 100 drops cover
  // about 0.626 square metres. In the default cup that stands about 0.60 m up the 1.1 m bowl, or
  // 55%.
  const float liquid = kCupParticles * kCupFillSpacing * kCupFillSpacing * 0.8660254f;
  const float level = CupLevelFor(s, liquid) - s.lift();
  if (level > kFullestLevel * p.back().y) {
    os << "the liquid would stand " << static_cast<int>(100 * level / p.back().y)
       << "% up the bowl (at most " << static_cast<int>(100 * kFullestLevel) << "%)";
    return os.str();
  }
  return {};
}

std::vector<Vec2> CupInnerOutline(const CupShape& s) {
  std::vector<Vec2> in = RightInner(s), out;
  out.push_back(Mirror(in[0]));
  for (Vec2 p : in) out.push_back(p);
  for (size_t i = in.size(); i-- > 1;) out.push_back(Mirror(in[i]));
  return out;
}

std::vector<Vec2> CupWallBand(const CupShape& s) {
  std::vector<Vec2> in = RightInner(s), out = RightOuter(s), band;
  // Goes down the left inner wall, up the right one, then back along the outer side. The edges
  // joining the two sides at the rims close the band, leaving the top of the bowl open.
  for (size_t i = in.size(); i-- > 0;) band.push_back(Mirror(in[i]));
  for (Vec2 p : in) band.push_back(p);
  for (size_t i = out.size(); i-- > 0;) band.push_back(out[i]);
  for (Vec2 p : out) band.push_back(Mirror(p));
  return Ccw(band);
}

std::vector<std::vector<Vec2>> CupSolidPieces(const CupShape& s) {
  std::vector<Vec2> in = RightInner(s), out = RightOuter(s);
  std::vector<std::vector<Vec2>> pieces;
  // The floor slab comes first, then a quad per profile segment and side. The wall is cut up like
  // this because the whole band is not convex.
  pieces.push_back(Ccw({Mirror(out[0]), out[0], in[0], Mirror(in[0])}));
  for (size_t i = 0; i + 1 < in.size(); ++i) {
    std::vector<Vec2> q{in[i], out[i], out[i + 1], in[i + 1]};
    pieces.push_back(Ccw(q));
    for (Vec2& v : q) v = Mirror(v);
    pieces.push_back(Ccw(q));
  }
  if (s.hasHandle)
    for (float side : {1.0f, -1.0f}) {
      if (side < 0 && !s.handle.both) break;
      Strip(HandleLine(s, side), s.handle.thickness, nullptr, &pieces);
    }
  for (auto& part : CupStemParts(s)) pieces.push_back(part);
  return pieces;
}

std::vector<std::vector<Vec2>> CupHandleBands(const CupShape& s) {
  std::vector<std::vector<Vec2>> out;
  if (!s.hasHandle) return out;
  for (float side : {1.0f, -1.0f}) {
    if (side < 0 && !s.handle.both) break;
    std::vector<Vec2> band;
    Strip(HandleLine(s, side), s.handle.thickness, &band, nullptr);
    out.push_back(std::move(band));
  }
  return out;
}

std::vector<std::vector<Vec2>> CupStemParts(const CupShape& s) {
  if (s.stem.height <= 0) return {};
  const float hw = s.stem.width / 2, hf = s.stem.foot / 2;
  // The bowl's underside is at lift - kCupBase, so the stem overlaps it by 0.01, as it does the
  // foot below. With a height of 0.4 the underside is at 0.31 and the stem ends at 0.32.
  const float top = s.lift() - kCupBase + 0.01f;  // into the bowl's floor
  return {{{-hw, -0.01f}, {hw, -0.01f}, {hw, top}, {-hw, top}},
          {{-hf, -kCupBase}, {hf, -kCupBase}, {hf * 0.8f, 0}, {-hf * 0.8f, 0}}};
}

std::vector<Vec2> CupFillPoints(const CupShape& s) {
  const std::vector<Vec2> in = RightInner(s);
  // Rows √3/2 of a step apart, with odd rows shifted half a step, keep neighbours within and
  // between rows the same 0.085 apart.
  const float m = kCupFillMargin, step = kCupFillSpacing, rowStep = step * 0.8660254f;
  std::vector<Vec2> out;
  for (int row = 0; out.size() < static_cast<size_t>(kCupParticles); ++row) {
    const float y = s.lift() + kFillFloorGap + row * rowStep;
    // Running out of height returns fewer drops than asked, which CupShapeProblem reports.
    if (y > s.rim() - m) break;
    // The narrowest of three nearby heights allows for walls that slant or pinch within the
    // margin. The default cup's first row gets half = 0.45 and 11 drops (k from -5 to 5), the
    // shifted second row 10. A negative half leaves the row empty.
    float half = std::min({XAt(in, y - m), XAt(in, y), XAt(in, y + m)}) - m;
    std::vector<Vec2> places;
    const float offset = (row % 2) ? step / 2 : 0;
    for (int k = -30; k <= 30; ++k) {
      float x = offset + k * step;
      if (std::fabs(x) <= half) places.push_back({x, y});
    }
    // A last, partial row fills from the middle out, so the liquid starts level.
    std::stable_sort(places.begin(), places.end(), [](Vec2 a, Vec2 b) { return std::fabs(a.x) < std::fabs(b.x); });
    for (Vec2 p : places) {
      if (out.size() == static_cast<size_t>(kCupParticles)) break;
      out.push_back(p);
    }
  }
  return out;
}

Rect CupBounds(const CupShape& s) {
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  auto take = [&](const std::vector<Vec2>& pts) {
    for (Vec2 p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  };
  take(CupWallBand(s));
  for (auto& b : CupHandleBands(s)) take(b);
  for (auto& b : CupStemParts(s)) take(b);
  return {x0, y0, x1 - x0, y1 - y0};
}

float CupBaseWidth(const CupShape& s) {
  if (s.stem.height > 0) return s.stem.foot;
  return 2 * RightOuter(s).front().x;
}

float CupInnerArea(const CupShape& s) { return Area(CupInnerOutline(s)); }

std::vector<Vec2> CupLiquidBelow(const CupShape& s, float y) {
  // One half-plane cut of the outline (Sutherland-Hodgman); concave outlines come out with
  // seams along the cut, which fill and measure the same.
  std::vector<Vec2> poly = CupInnerOutline(s), out;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    bool ain = a.y <= y, bin = b.y <= y;
    if (ain) out.push_back(a);
    if (ain != bin) {
      // Reached only when the edge crosses the level, so a.y and b.y differ and the divisor is not
      // 0.
      float t = (y - a.y) / (b.y - a.y);
      out.push_back(Lerp(a, b, t));
    }
  }
  return out;
}

// Bisection works because the area below y grows with y. An area larger than the bowl ends at the
// rim, and an area of 0 at the bowl's floor.
float CupLevelFor(const CupShape& s, float area) {
  float lo = s.lift(), hi = s.rim();
  for (int i = 0; i < 40; ++i) {
    float mid = (lo + hi) / 2;
    (Area(CupLiquidBelow(s, mid)) < area ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

}  // namespace bf
