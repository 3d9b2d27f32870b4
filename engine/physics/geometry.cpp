/*
 * Cleans outlines, cuts them into convex pieces and answers point and circle tests. SplitConvex
 * drives the split: it filters points, rejects degenerate or self-crossing outlines, fixes the
 * winding, then either returns the outline whole or clips it into triangles and merges those back
 * into larger pieces. The order matters, since clipping and the convexity checks rely on a simple
 * counter-clockwise outline. The helpers work on indices into the cleaned points, and coordinates
 * are copied out only at the end. The point and circle tests stand apart and accept either
 * winding.
 */
#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>

namespace bf::geom {

float SignedArea(const std::vector<Vec2>& pts) {
  // Summed in double because the products can be large and nearly cancel when the outline lies far
  // from the origin.
  double a = 0;
  for (size_t i = 0, n = pts.size(); i < n; ++i) {
    Vec2 p = pts[i], q = pts[(i + 1) % n];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return static_cast<float>(a * 0.5);
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = ab.LengthSquared();
  // Clamping keeps the nearest point on the segment; a zero-length segment uses t = 0 and measures
  // to a.
  float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return Distance(p, a + ab * t);
}

bool PointInPolygon(const std::vector<Vec2>& pts, Vec2 p) {
  size_t n = pts.size();
  if (n < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    Vec2 a = pts[i], b = pts[j];
    // On the outline counts as inside.
    if (SegmentDistance(p, a, b) <= 1e-6f) return true;
    // Counts edges crossed by a ray towards +x; an odd count means inside. Comparing with > on
    // both ends counts a corner at the ray's height consistently and skips horizontal edges, so
    // the division below never has a zero divisor.
    if ((a.y > p.y) != (b.y > p.y)) {
      float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

bool CircleTouchesPolygon(const std::vector<Vec2>& pts, Vec2 c, float r) {
  if (pts.size() < 3) return false;
  // A circle wholly inside the polygon may touch no edge, so its centre is tested first.
  if (PointInPolygon(pts, c)) return true;
  for (size_t i = 0, n = pts.size(); i < n; ++i)
    if (SegmentDistance(c, pts[i], pts[(i + 1) % n]) <= r) return true;
  return false;
}

namespace {

// Positive for a left turn at b, negative for a right turn, zero when straight or doubling back.
float Turn(Vec2 a, Vec2 b, Vec2 c) { return Cross(b - a, c - b); }

// Near-zero turn relative to the edge lengths: the middle point adds nothing.
bool Collinear(Vec2 a, Vec2 b, Vec2 c) {
  float l = (b - a).Length() * (c - b).Length();
  return std::fabs(Turn(a, b, c)) <= 1e-6f * l;
}

bool SegmentsTouch(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
  auto orient = [](Vec2 a, Vec2 b, Vec2 c) {
    float v = Cross(b - a, c - a);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
  };
  auto onSeg = [](Vec2 a, Vec2 b, Vec2 p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
  };
  int o1 = orient(p1, p2, q1), o2 = orient(p1, p2, q2), o3 = orient(q1, q2, p1),
      o4 = orient(q1, q2, p2);
  // Each segment's ends lie on different sides of the other's line. The cases below catch
  // collinear contact, where onSeg's bounding-box check is enough because the point is already
  // known to be on the line.
  if (o1 != o2 && o3 != o4) return true;
  if (o1 == 0 && onSeg(p1, p2, q1)) return true;
  if (o2 == 0 && onSeg(p1, p2, q2)) return true;
  if (o3 == 0 && onSeg(q1, q2, p1)) return true;
  if (o4 == 0 && onSeg(q1, q2, p2)) return true;
  return false;
}

bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Needs a counter-clockwise triangle; points on its border count as inside.
  return Turn(a, b, p) >= 0 && Turn(b, c, p) >= 0 && Turn(c, a, p) >= 0;
}

// Ear clipping of a clean counter-clockwise outline: triangles as index triples.
bool Triangulate(const std::vector<Vec2>& pts, std::vector<std::vector<int>>& tris) {
  std::vector<int> idx(pts.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  while (idx.size() > 3) {
    size_t n = idx.size();
    bool clipped = false;
    for (size_t i = 0; i < n && !clipped; ++i) {
      int ia = idx[(i + n - 1) % n], ib = idx[i], ic = idx[(i + 1) % n];
      Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
      if (Turn(a, b, c) <= 0) continue;  // reflex or flat: not an ear
      bool blocked = false;
      for (size_t k = 0; k < n && !blocked; ++k) {
        int ik = idx[k];
        if (ik == ia || ik == ib || ik == ic) continue;
        Vec2 p = pts[ik];
        if (p == a || p == b || p == c) continue;
        // An ear holding another corner cannot be cut off, as the triangle would cover area
        // outside the outline.
        blocked = PointInTriangle(p, a, b, c);
      }
      if (blocked) continue;
      tris.push_back({ia, ib, ic});
      // Removing the tip leaves a smaller outline; clipped ends the scan, so the old n is not used
      // again. An outline of 5 points gives 3 triangles.
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
    }
    if (!clipped) return false;
  }
  tris.push_back({idx[0], idx[1], idx[2]});
  return true;
}

bool ConvexIndices(const std::vector<Vec2>& pts, const std::vector<int>& poly) {
  size_t n = poly.size();
  for (size_t i = 0; i < n; ++i)
    if (Turn(pts[poly[i]], pts[poly[(i + 1) % n]], pts[poly[(i + 2) % n]]) < 0) return false;
  return true;
}

// Joins two pieces sharing the edge a->b (in p) / b->a (in q) into one outline.
std::vector<int> Join(const std::vector<int>& p, size_t ip, const std::vector<int>& q, size_t iq) {
  // p has edge p[ip] -> p[ip+1]; q has the same edge reversed at q[iq] -> q[iq+1].
  std::vector<int> out;
  size_t np = p.size(), nq = q.size();
  // Example: p = {0, 1, 2} with ip = 2 and q = {0, 2, 3} with iq = 0 share the edge 2-0. This loop
  // gives 0, 1, 2 and the next adds 3, so the shared corners appear once.
  for (size_t k = 0; k < np; ++k) out.push_back(p[(ip + 1 + k) % np]);  // starts at b, ends at a
  for (size_t k = 2; k < nq; ++k) out.push_back(q[(iq + k) % nq]);      // q after b .. before a
  return out;
}

}  // namespace

// Checks turns only, and flat corners pass. A five-pointed star drawn in one stroke turns left
// throughout and would pass too, so the outline must not cross itself.
bool IsConvex(const std::vector<Vec2>& ccw) {
  for (size_t i = 0, n = ccw.size(); i < n; ++i)
    if (Turn(ccw[i], ccw[(i + 1) % n], ccw[(i + 2) % n]) < 0) return false;
  return true;
}

bool SplitConvex(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces,
                 std::string& why) {
  pieces.clear();
  std::vector<Vec2> pts;
  for (Vec2 p : outline) {
    // Checked first because a NaN distance fails the comparison below, and the point would be
    // dropped silently.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      why = "a point is not a number";
      return false;
    }
    if (pts.empty() || Distance(pts.back(), p) > 1e-5f) pts.push_back(p);
  }
  while (pts.size() > 1 && Distance(pts.front(), pts.back()) <= 1e-5f) pts.pop_back();
  for (bool again = true; again && pts.size() >= 3;) {
    again = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      size_t n = pts.size();
      if (Collinear(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n])) {
        pts.erase(pts.begin() + static_cast<long>(i));
        again = true;
        // Removing a point gives its neighbours new edges, which may now be collinear, so the scan
        // starts over.
        break;
      }
    }
  }
  if (pts.size() < 3) {
    why = "fewer than 3 distinct corners";
    return false;
  }
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a corner
      if (SegmentsTouch(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n])) {
        why = "the outline crosses itself";
        return false;
      }
    }
  float area = SignedArea(pts);
  if (std::fabs(area) < 1e-8f) {
    why = "the outline has no area";
    return false;
  }
  // Clipping and the convexity test both read a left turn as convex, so a clockwise outline is
  // reversed.
  if (area < 0) std::reverse(pts.begin(), pts.end());
  if (n <= static_cast<size_t>(kMaxPieceVertices) && IsConvex(pts)) {
    pieces.push_back(pts);
    return true;
  }
  std::vector<std::vector<int>> polys;
  if (!Triangulate(pts, polys)) {
    why = "the outline could not be split";
    return false;
  }
  // Merge neighbours while the result stays convex and small enough.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t a = 0; a < polys.size() && !merged; ++a)
      for (size_t b = a + 1; b < polys.size() && !merged; ++b) {
        const auto& p = polys[a];
        const auto& q = polys[b];
        // The two shared corners are counted once: two triangles make 4 points, while 6 and 5
        // would make 9, over the limit of 8.
        if (p.size() + q.size() - 2 > static_cast<size_t>(kMaxPieceVertices)) continue;
        for (size_t ip = 0; ip < p.size() && !merged; ++ip)
          for (size_t iq = 0; iq < q.size() && !merged; ++iq) {
            // Both pieces run counter-clockwise, so a shared edge appears in opposite directions
            // in the two.
            if (p[ip] != q[(iq + 1) % q.size()] || p[(ip + 1) % p.size()] != q[iq]) continue;
            std::vector<int> j = Join(p, ip, q, iq);
            if (!ConvexIndices(pts, j)) continue;
            polys[a] = std::move(j);
            polys.erase(polys.begin() + static_cast<long>(b));
            merged = true;
          }
      }
  }
  for (auto& poly : polys) {
    std::vector<Vec2> piece;
    for (int i : poly) piece.push_back(pts[i]);
    pieces.push_back(std::move(piece));
  }
  return true;
}

}  // namespace bf::geom
