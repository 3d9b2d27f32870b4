// The canvas's fast paths against the plain rules written out here, pixel for pixel: pictures
// (two-pixel runs, unturned rows, opaque rows written without blending, turned runs) against
// sample-across-then-down, tint, source-over; filled shapes (inside runs, colour packed once
// per row or column) against coverage of every pixel on its own. Many seeded random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/canvas.h"

namespace bf {
namespace {

// A small seeded generator, so each run draws the same cases. Its draws form one sequence: adding,
// removing or moving a call changes whatever is drawn after it, and with it the case numbers in
// earlier reports.
struct Rng {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  // Both ends are included, and hi must not be below lo: Int(1, 4) is 1 plus a remainder of 0 to
  // 3.
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
  float Real(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 8) / 16777216.0f; }
  bool Chance(int percent) { return Int(0, 99) < percent; }
};

// ---- Pixel arithmetic, one channel at a time ----

uint32_t Ch(uint32_t p, int i) { return (p >> (8 * i)) & 0xFFu; }
// Builds a pixel by asking f for each of the four bytes, the lowest first; alpha is number 3, the
// top byte. f must return at most 255, or its excess would spill into the next channel.
template <class F>
uint32_t PerChannel(F f) {
  uint32_t p = 0;
  for (int i = 0; i < 4; ++i) p |= f(i) << (8 * i);
  return p;
}
// w counts in 256ths, so 0 gives a, 256 gives b, and 128 is added to round. With a = 0, b = 255
// and w = 128 the sum is 32768, which gives 128.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) { return (a * (256 - w) + b * w + 128) >> 8; }
// Multiplies a pixel by k/256 with rounding. All four channels shrink together, as premultiplied
// colour needs, and k = 256 leaves the pixel as it was.
uint32_t Scaled(uint32_t s, uint32_t k) { return PerChannel([&](int i) { return (Ch(s, i) * k + 128) >> 8; }); }
// Source-over for premultiplied pixels: s + d * (255 - alpha) / 255. The shifts do a rounded
// division by 255 without dividing: d = 200 and inv = 127 give x = 25528, then (25528 + 99) >> 8 =
// 100, where the true value is 99.6. As no channel of s exceeds its alpha, the sum stays within
// 255.
uint32_t Over(uint32_t d, uint32_t s) {
  uint32_t inv = 255 - (s >> 24);
  if (inv == 0) return s;
  return PerChannel([&](int i) {
    uint32_t x = Ch(d, i) * inv + 128;
    return Ch(s, i) + ((x + (x >> 8)) >> 8);
  });
}
// No colour channel goes above alpha, which keeps the pixel a valid premultiplied one; Over relies
// on that to stay within a byte.
uint32_t RandomPixel(Rng& rng, int alpha) {
  uint32_t a = static_cast<uint32_t>(alpha);
  return PerChannel([&](int i) { return i == 3 ? a : static_cast<uint32_t>(rng.Int(0, alpha)); });
}

// ---- Pictures: the plain rules ----

// Tint factors in 256ths: straight colour times alpha.
struct Factors {
  uint32_t k[4];
  bool white;
};
Factors TintFactors(Color c) {
  // The colour is multiplied by its alpha here, because texels are premultiplied and must stay so
  // after tinting.
  float al = Clamp01(c.a);
  auto f = [](float v) { return static_cast<uint32_t>(Clamp01(v) * 256.0f + 0.5f); };
  Factors t{{f(c.r * al), f(c.g * al), f(c.b * al), f(al)}, false};
  // Judged on the rounded factors, not on the colour: an alpha of 0.999 gives 255.744 + 0.5, cut
  // to 256, and so counts as white.
  t.white = t.k[0] == 256 && t.k[1] == 256 && t.k[2] == 256 && t.k[3] == 256;
  return t;
}
uint32_t Tinted(uint32_t s, const Factors& t) {
  // A shortcut without effect on the result: a factor of 256 gives (c * 256 + 128) >> 8 = c.
  if (t.white) return s;
  return PerChannel([&](int i) { return (Ch(s, i) * t.k[i] + 128) >> 8; });
}
// Bilinear: across each texel row by fu, then down by fv.
uint32_t Sample(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fu, uint32_t fv) {
  // Each Mix rounds, so the order is part of the rule. Going down first and then across could
  // differ by one in a channel, and the comparison allows no difference.
  return PerChannel([&](int i) { return Mix(Mix(Ch(p00, i), Ch(p01, i), fu), Mix(Ch(p10, i), Ch(p11, i), fu), fv); });
}

// Whole pixels, with x1 and y1 just past the last one.
struct Box {
  int x0, y0, x1, y1;
};
Box ClipOf(const Canvas& c) {
  Rect r = c.clip();
  return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.w), static_cast<int>(r.y + r.h)};
}

// Where a picture's pixels fall on one canvas row: [xa, xb) touches the quad; inside it,
// [ia, ib) is wholly within it with all four texels of each sample inside the texture and
// is sampled by 16.16 steps from ia; the rest is sampled in floats with clamped texels and
// an anti-aliased quad edge.
struct RowPlan {
  int xa = 0, xb = 0, ia = 0, ib = 0;
  // Texture coordinates at the centre of canvas pixel 0 of this row, so the ones at pixel x are u0
  // + x * slope, with no further half to add.
  float u0 = 0, v0 = 0;
};
// The x where base + slope * x runs from a to c, in order (none for a flat slope).
bool Crossing(float base, float slope, float a, float c, float& ta, float& tc) {
  // For a flat slope ta and tc are left unset. The callers then look at base alone, since the
  // whole row lies either inside or outside the range.
  if (std::fabs(slope) < 1e-12f) return false;
  // With base 0.5, slope 0.25 and the range 0 to 10, the crossings are x = -2 and x = 38. A
  // negative slope gives them in reverse, hence the swap.
  ta = (a - base) / slope;
  tc = (c - base) / slope;
  if (ta > tc) std::swap(ta, tc);
  return true;
}

RowPlan PlanRow(const Affine2& inv, int y, Box b, float W, float H, float hu, float hv) {
  RowPlan r;
  float py = static_cast<float>(y) + 0.5f;
  // The halves put the sample at the pixel's centre, across and down.
  r.u0 = inv.a.x * 0.5f + inv.b.x * py + inv.t.x;
  r.v0 = inv.a.y * 0.5f + inv.b.y * py + inv.t.y;
  // Touching: -h < u < W + h (a pixel's centre within half a pixel of the quad), same for v.
  float lo = static_cast<float>(b.x0), hi = static_cast<float>(b.x1), ta, tc;
  // Narrows the row by the range of u and then by that of v, so what remains meets both. Rounding
  // goes outwards: crossings at 3.2 and 7.6 give pixels 3 to 8. Pixels too many do no harm,
  // because the drawing loop skips those without coverage.
  for (auto [base, slope, a, c] : {std::tuple{r.u0, inv.a.x, -hu, W + hu}, std::tuple{r.v0, inv.a.y, -hv, H + hv}}) {
    if (Crossing(base, slope, a, c, ta, tc)) {
      lo = std::max(lo, std::floor(ta));
      hi = std::min(hi, std::ceil(tc) + 1);
    } else if (base <= a || base >= c) {
      // The row misses the quad entirely. An end below the start becomes an empty range in the
      // clamps that follow.
      hi = lo - 1;
    }
  }
  r.xa = std::clamp(static_cast<int>(std::floor(lo)), b.x0, b.x1);
  r.xb = std::clamp(static_cast<int>(std::floor(hi)), r.xa, b.x1);
  // Wholly inside, with room for the 16.16 drift: max(0.5, h) + 1/64 from every side.
  constexpr float kSafe = 1.0f / 64;
  // Half a texel is the least room a sample needs to have all its neighbours inside the texture.
  // When the picture is shrunk, half a canvas pixel spans more than that, and the larger margin
  // also keeps the soft edge out of the inner run.
  const float mu = std::max(0.5f, hu), mv = std::max(0.5f, hv);
  float ilo = lo, ihi = hi;
  for (auto [base, slope, a, c] : {std::tuple{r.u0, inv.a.x, mu + kSafe, W - mu - kSafe},
                                   std::tuple{r.v0, inv.a.y, mv + kSafe, H - mv - kSafe}}) {
    // Too narrow to have an inside: one texel drawn at full size would need u between 0.516 and
    // 0.484. All its pixels then take the float route.
    if (a >= c) {
      ihi = ilo;
    } else if (Crossing(base, slope, a, c, ta, tc)) {
      // Rounding goes inwards here: crossings at 3.2 and 7.6 give pixels 4 to 7, while the
      // touching range above keeps 3 to 8.
      ilo = std::max(ilo, std::ceil(ta));
      ihi = std::min(ihi, std::floor(tc) + 1);
    } else if (base < a || base > c) {
      ihi = ilo;
    }
  }
  // Keeps xa <= ia <= ib <= xb, so an empty inner run cannot reach outside the touched one.
  r.ia = std::clamp(static_cast<int>(std::floor(ilo)), r.xa, r.xb);
  r.ib = std::clamp(static_cast<int>(std::floor(ihi)), r.ia, r.xb);
  return r;
}

// A picture region drawn by the plain rules onto dst, inside box.
void ReferenceDraw(Image& dst, Box box, const Image& img, Rect source, const Affine2& M, Color tint) {
  // Edges are rounded to whole texels and held inside the image; limiting the far edge by the near
  // one keeps the size from going negative. A region from 1.4 with width 3.2 covers texels 1 to 4,
  // since 4.6 rounds to 5.
  int rx0 = std::clamp(static_cast<int>(std::round(source.x)), 0, img.width);
  int ry0 = std::clamp(static_cast<int>(std::round(source.y)), 0, img.height);
  int rx1 = std::clamp(static_cast<int>(std::round(source.x + source.w)), rx0, img.width);
  int ry1 = std::clamp(static_cast<int>(std::round(source.y + source.h)), ry0, img.height);
  const Factors t = TintFactors(tint);
  if (rx1 <= rx0 || ry1 <= ry0 || t.k[3] == 0 || box.x1 <= box.x0 || box.y1 <= box.y0) return;
  // Written as a negated comparison so that a map holding NaN is turned away along with one
  // squashed flat; neither has an inverse.
  if (!(std::fabs(Cross(M.a, M.b)) > 1e-12f)) return;
  const int sw = rx1 - rx0, sh = ry1 - ry0;
  const float W = static_cast<float>(sw), H = static_cast<float>(sh);
  auto texel = [&](int u, int v) { return img.At(rx0 + u, ry0 + v); };
  Vec2 corners[4] = {M.Apply({0, 0}), M.Apply({W, 0}), M.Apply({W, H}), M.Apply({0, H})};
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (Vec2 p : corners) {
    minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
  }
  // The bounding box of the four turned corners, rounded outwards and cut to the clip. Everything
  // below walks this box, so no pixel outside the clip is touched.
  Box b{std::max(box.x0, static_cast<int>(std::floor(minX))), std::max(box.y0, static_cast<int>(std::floor(minY))),
        std::min(box.x1, static_cast<int>(std::ceil(maxX))), std::min(box.y1, static_cast<int>(std::ceil(maxY)))};
  // Close enough to a plain shift counts as one. This tolerance is part of the rule, for it
  // decides whether a picture is copied texel by texel or sampled with soft edges.
  auto near = [](float v, float w) { return std::fabs(v - w) < 1e-4f; };
  if (near(M.a.x, 1) && near(M.a.y, 0) && near(M.b.x, 0) && near(M.b.y, 1) && near(M.t.x, std::round(M.t.x)) &&
      near(M.t.y, std::round(M.t.y))) {
    // Unscaled on whole pixels: each texel over its pixel.
    int ox = static_cast<int>(std::round(M.t.x)), oy = static_cast<int>(std::round(M.t.y));
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) dst.At(x, y) = Over(dst.At(x, y), Tinted(texel(x - ox, y - oy), t));
    return;
  }
  const Affine2 inv = M.Inverse();
  const float dudx = inv.a.x, dvdx = inv.a.y, dudy = inv.b.x, dvdy = inv.b.y;
  // How many canvas pixels one texel spans along u. At double size dudx is 0.5 and ku is 2, so
  // half a canvas pixel is 0.5 / 2 = 0.25 texels, the value handed to PlanRow.
  const float ku = 1.0f / std::max(1e-6f, std::sqrt(dudx * dudx + dudy * dudy));
  const float kv = 1.0f / std::max(1e-6f, std::sqrt(dvdx * dvdx + dvdy * dvdy));
  for (int y = b.y0; y < b.y1; ++y) {
    RowPlan r = PlanRow(inv, y, b, W, H, 0.5f / ku, 0.5f / kv);
    // Position in 16.16 fixed point, less half a texel so that the whole part names the left of
    // the two texels to mix. For u = 3.25 it is 2.75 * 65536 = 180224: texel 2, and a weight of
    // 192 in 256ths.
    const int32_t U0 = static_cast<int32_t>((r.u0 + dudx * static_cast<float>(r.ia) - 0.5f) * 65536.0f);
    const int32_t V0 = static_cast<int32_t>((r.v0 + dvdx * static_cast<float>(r.ia) - 0.5f) * 65536.0f);
    // The cut-off step is a little short, and the error grows along the run. It is part of the
    // expected result, and the 1/64 margin in PlanRow is the room left for it.
    const int32_t dU = static_cast<int32_t>(dudx * 65536.0f), dV = static_cast<int32_t>(dvdx * 65536.0f);
    for (int x = r.xa; x < r.xb; ++x) {
      uint32_t& d = dst.At(x, y);
      if (x >= r.ia && x < r.ib) {
        // Multiplying by the distance from ia gives the same integers as adding the step once per
        // pixel.
        int32_t U = U0 + (x - r.ia) * dU, V = V0 + (x - r.ia) * dV;
        int iu = U >> 16, iv = V >> 16;
        uint32_t s = Sample(texel(iu, iv), texel(iu + 1, iv), texel(iu, iv + 1), texel(iu + 1, iv + 1),
                            (static_cast<uint32_t>(U) >> 8) & 0xFF, (static_cast<uint32_t>(V) >> 8) & 0xFF);
        // Laying an empty pixel over d gives d back, so skipping it changes nothing.
        if (s != 0) d = Over(d, Tinted(s, t));
        continue;
      }
      float u = r.u0 + dudx * static_cast<float>(x), v = r.v0 + dvdx * static_cast<float>(x);
      // Holding the sample half a texel inside the border repeats the edge texel instead of
      // reading past it.
      float su = std::clamp(u, 0.5f, W - 0.5f) - 0.5f, sv = std::clamp(v, 0.5f, H - 0.5f) - 0.5f;
      int iu = static_cast<int>(su), iv = static_cast<int>(sv);
      // At the last column or row the neighbour is the texel itself, so no read leaves the region.
      int iu1 = std::min(iu + 1, sw - 1), iv1 = std::min(iv + 1, sh - 1);
      // Distance to the nearer side in canvas pixels, plus a half: a pixel centre right on the
      // edge gets 0.5, one half a pixel inside gets 1, and one half a pixel outside gets 0 and is
      // skipped.
      float eu = std::min(u, W - u) * ku + 0.5f, ev = std::min(v, H - v) * kv + 0.5f;
      if (eu <= 0 || ev <= 0) continue;
      // A corner pixel loses coverage on both axes, so the two are multiplied.
      float cov = std::min(eu, 1.0f) * std::min(ev, 1.0f);
      uint32_t fu = static_cast<uint32_t>((su - static_cast<float>(iu)) * 256.0f);
      uint32_t fv = static_cast<uint32_t>((sv - static_cast<float>(iv)) * 256.0f);
      uint32_t s = Sample(texel(iu, iv), texel(iu1, iv), texel(iu, iv1), texel(iu1, iv1), fu, fv);
      if (s == 0) continue;
      s = Tinted(s, t);
      // Coverage this close to full is taken as full, so that rounding errors in the floats do not
      // dim a pixel.
      if (cov < 0.999f) s = Scaled(s, static_cast<uint32_t>(cov * 256.0f + 0.5f));
      d = Over(d, s);
    }
  }
}

// ---- Picture cases ----

enum class Texels { Opaque, OpaqueAndClearRows, Sprite, MixedAlpha, OneSeeThrough, NearlyOpaque };
// How the picture is mapped to the canvas. Unturned maps keep v constant along a row, while turned
// and sheared ones change it from pixel to pixel; whole-pixel places take the copying branch of
// the reference.
enum class Place { WholePixels, SubPixel, ScaleUp, ScaleDown, Stretch, Mirrored, Turned, BarelyTurned, Sheared };

// The name is also the key under which Misses counts, so two kinds must not share one.
struct PictureKind {
  const char* name;
  Texels texels;
  Place place;
};

Image MakeTexels(Rng& rng, Texels kind, int w, int h) {
  Image img = MakeImage(w, h);
  // Drawn for every kind, used or not, and before the first texel. They are fixed for the whole
  // picture.
  const int band = rng.Int(1, 4), seeThrough = rng.Int(0, w * h - 1), seeAlpha = rng.Chance(50) ? 0 : rng.Int(1, 254);
  const float cx = 0.5f * static_cast<float>(w), cy = 0.5f * static_cast<float>(h);
  const float rad = 0.5f * static_cast<float>(std::min(w, h)) - 0.5f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int alpha = 255;
      switch (kind) {
        case Texels::Opaque: break;
        // With band = 3, rows 0 to 2 are opaque, rows 3 to 5 clear, and so on, so rows of both
        // sorts meet inside one picture.
        case Texels::OpaqueAndClearRows: alpha = (y / band) % 2 ? 0 : 255; break;
        case Texels::Sprite: {
          float r = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
          // A solid disc with a rim one texel wide of partial alpha and nothing around it.
          alpha = r <= rad - 1 ? 255 : (r <= rad ? rng.Int(1, 254) : 0);
          break;
        }
        case Texels::MixedAlpha: {
          int pick = rng.Int(0, 3);
          alpha = pick == 0 ? 0 : (pick == 1 ? 255 : rng.Int(1, 254));
          break;
        }
        // A single texel breaks an otherwise opaque picture. A row wrongly taken for opaque would
        // be written without blending and show up here.
        case Texels::OneSeeThrough: alpha = y * w + x == seeThrough ? seeAlpha : 255; break;
        // Alpha just short of 255, which must still be blended and not rounded up to opaque.
        case Texels::NearlyOpaque: alpha = rng.Int(248, 255); break;
      }
      img.At(x, y) = RandomPixel(rng, alpha);
    }
  return img;
}

Affine2 MakePlacement(Rng& rng, Place place, int w, int h, int cw, int ch) {
  // Centred anywhere from well off the canvas to well on it.
  Vec2 at{rng.Real(-0.3f, 1.3f) * static_cast<float>(cw), rng.Real(-0.3f, 1.3f) * static_cast<float>(ch)};
  float s = 1, sy = 1, turn = 0, shear = 0;
  switch (place) {
    case Place::WholePixels:
      // Returns before the centring below: the rounded point is used directly as the offset, which
      // keeps it on whole pixels.
      return {{1, 0}, {0, 1}, {std::round(at.x), std::round(at.y)}};
    case Place::SubPixel: break;
    case Place::ScaleUp: s = sy = rng.Real(1.05f, 6); break;
    case Place::ScaleDown: s = sy = rng.Real(0.2f, 0.95f); break;
    case Place::Stretch: s = rng.Real(0.3f, 5); sy = rng.Real(0.3f, 5); break;
    case Place::Mirrored: s = rng.Real(0.5f, 4) * (rng.Chance(50) ? -1.f : 1.f); sy = rng.Real(0.5f, 4) * (rng.Chance(50) ? -1.f : 1.f); break;
    case Place::Turned: s = sy = rng.Real(0.4f, 5); turn = rng.Real(-kPi, kPi); break;
    case Place::BarelyTurned: s = sy = rng.Real(0.8f, 5); turn = rng.Real(-2e-4f, 2e-4f); break;
    case Place::Sheared: s = rng.Real(0.7f, 3); sy = rng.Real(0.7f, 3); shear = rng.Real(-0.8f, 0.8f); break;
  }
  Affine2 m = Affine2::TRS(at, turn, {s, sy});
  // Shears by leaning the down axis along the across axis, after the turn and scale are in.
  m.b = m.b + m.a * shear;
  Vec2 half{0.5f * static_cast<float>(w), 0.5f * static_cast<float>(h)};
  // Moves the map back by its own half size, so that the middle of the picture lands on the chosen
  // point, whatever the turn or scale.
  m.t = m.t - m.ApplyVector(half);
  return m;
}

// Covers white, which leaves texels alone, plain colour, plain fading, both together, and a
// near-white that rounds to white.
Color MakeTint(Rng& rng) {
  switch (rng.Int(0, 4)) {
    case 0: return Color::White();
    case 1: return {rng.Real(0, 1), rng.Real(0, 1), rng.Real(0, 1), 1};
    case 2: return Color::White().WithAlpha(rng.Real(0.05f, 0.99f));
    case 3: return {rng.Real(0, 1), rng.Real(0, 1), rng.Real(0, 1), rng.Real(0.05f, 1)};
    default: return {1, 1, 1, 0.999f};  // rounds to white
  }
}

void RandomBackground(Rng& rng, Image& img) {
  for (uint32_t& p : img.pixels) {
    // About a quarter of the pixels are clear, a quarter opaque and the rest in between, so
    // blending is tried on canvases that are see-through themselves.
    int pick = rng.Int(0, 3);
    p = RandomPixel(rng, pick == 0 ? 0 : (pick == 1 ? 255 : rng.Int(1, 254)));
  }
}

// Counts of wrong pixels per kind, with the first one of each kind told in full.
struct Misses {
  std::map<std::string, int> count;
  std::map<std::string, std::string> first;
  // Compares whole pixels for equality, without tolerance. Both images must have the same size.
  void Compare(const std::string& kind, const std::string& what, const Image& got, const Image& want) {
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x) {
        if (got.At(x, y) == want.At(x, y)) continue;
        if (count[kind]++ == 0) {
          std::ostringstream o;
          // The switch to hex comes after the position, so coordinates print in decimal and pixels
          // as eight-bit groups.
          o << what << " at (" << x << "," << y << "): got " << std::hex << got.At(x, y) << " want " << want.At(x, y);
          first[kind] = o.str();
        }
      }
  }
  std::string Report() const {
    std::ostringstream o;
    for (const auto& [kind, n] : count) o << kind << ": " << n << " pixels, first " << first.at(kind) << "\n";
    return o.str();
  }
};

// Tells the sizes, region, map and tint of a failing draw, enough to see which branch of the rules
// it took.
std::string Describe(const Image& img, Rect src, const Affine2& m, Color tint, int caseNo) {
  std::ostringstream o;
  o << "case " << caseNo << " " << img.width << "x" << img.height << " region " << src.x << "," << src.y << " "
    << src.w << "x" << src.h << " map a(" << m.a.x << "," << m.a.y << ") b(" << m.b.x << "," << m.b.y << ") t("
    << m.t.x << "," << m.t.y << ") tint " << tint.r << "," << tint.g << "," << tint.b << "," << tint.a;
  return o.str();
}

TEST(CanvasFastPaths, PicturesMatchThePlainSamplingRules) {
  const std::vector<PictureKind> kinds = {
      {"opaque, whole pixels", Texels::Opaque, Place::WholePixels},
      {"opaque, sub-pixel", Texels::Opaque, Place::SubPixel},
      {"opaque, scaled up", Texels::Opaque, Place::ScaleUp},
      {"opaque, scaled down", Texels::Opaque, Place::ScaleDown},
      {"opaque, stretched", Texels::Opaque, Place::Stretch},
      {"opaque, mirrored", Texels::Opaque, Place::Mirrored},
      {"opaque, turned", Texels::Opaque, Place::Turned},
      {"opaque, barely turned", Texels::Opaque, Place::BarelyTurned},
      {"opaque and clear rows, scaled up", Texels::OpaqueAndClearRows, Place::ScaleUp},
      {"opaque and clear rows, stretched", Texels::OpaqueAndClearRows, Place::Stretch},
      {"opaque and clear rows, turned", Texels::OpaqueAndClearRows, Place::Turned},
      {"sprite, whole pixels", Texels::Sprite, Place::WholePixels},
      {"sprite, scaled up", Texels::Sprite, Place::ScaleUp},
      {"sprite, scaled down", Texels::Sprite, Place::ScaleDown},
      {"sprite, mirrored", Texels::Sprite, Place::Mirrored},
      {"sprite, turned", Texels::Sprite, Place::Turned},
      {"sprite, sheared", Texels::Sprite, Place::Sheared},
      {"mixed alpha, sub-pixel", Texels::MixedAlpha, Place::SubPixel},
      {"mixed alpha, scaled up", Texels::MixedAlpha, Place::ScaleUp},
      {"mixed alpha, scaled down", Texels::MixedAlpha, Place::ScaleDown},
      {"mixed alpha, turned", Texels::MixedAlpha, Place::Turned},
      {"mixed alpha, barely turned", Texels::MixedAlpha, Place::BarelyTurned},
      {"one see-through texel, scaled up", Texels::OneSeeThrough, Place::ScaleUp},
      {"one see-through texel, stretched", Texels::OneSeeThrough, Place::Stretch},
      {"nearly opaque, scaled up", Texels::NearlyOpaque, Place::ScaleUp},
      {"nearly opaque, turned", Texels::NearlyOpaque, Place::Turned},
  };
  // One generator serves all cases, so case 500 can be reached only by drawing the 500 before it.
  Rng rng{20261223};
  Misses misses;
  int drawn = 0;
  for (int rep = 0; rep < 60; ++rep)
    for (const PictureKind& kind : kinds) {
      const int cw = rng.Int(24, 96), ch = rng.Int(24, 96);
      Canvas canvas(cw, ch);
      RandomBackground(rng, canvas.image());
      Image img = MakeTexels(rng, kind.texels, rng.Int(1, 40), rng.Int(1, 40));
      Rect src{0, 0, static_cast<float>(img.width), static_cast<float>(img.height)};
      if (rng.Chance(25)) {  // a region, its edges rounded to whole texels
        src.x = rng.Real(-1, static_cast<float>(img.width) * 0.5f);
        src.y = rng.Real(-1, static_cast<float>(img.height) * 0.5f);
        src.w = rng.Real(1, static_cast<float>(img.width) + 1);
        src.h = rng.Real(1, static_cast<float>(img.height) + 1);
      }
      // The placement centres the region that is drawn, not the whole image, and a size of at
      // least 1 keeps that sensible for thin regions.
      const int rw = std::max(1, static_cast<int>(std::round(src.w))), rh = std::max(1, static_cast<int>(std::round(src.h)));
      const Affine2 m = MakePlacement(rng, kind.place, rw, rh, cw, ch);
      const Color tint = MakeTint(rng);
      if (rng.Chance(30))
        canvas.PushClip({rng.Real(-5, static_cast<float>(cw) * 0.5f), rng.Real(-5, static_cast<float>(ch) * 0.5f),
                         rng.Real(4, static_cast<float>(cw)), rng.Real(4, static_cast<float>(ch))});
      // Copied after the background and before the draw, so both versions start from the same
      // pixels.
      Image want = canvas.image();
      ReferenceDraw(want, ClipOf(canvas), img, src, m, tint);
      canvas.DrawImageRegion(img, src, m, tint);
      misses.Compare(kind.name, Describe(img, src, m, tint, drawn), canvas.image(), want);
      // The same picture again after its texels changed in place: nothing of the first draw
      // may be reused.
      Image again = MakeTexels(rng, kind.texels, img.width, img.height);
      // Written into the buffer img already has: address and size stay the same, so anything
      // remembered by them from the first draw would now be stale. The second draw goes on top of
      // the first in both images.
      std::copy(again.pixels.begin(), again.pixels.end(), img.pixels.begin());
      ReferenceDraw(want, ClipOf(canvas), img, src, m, tint);
      canvas.DrawImageRegion(img, src, m, tint);
      misses.Compare(std::string(kind.name) + ", drawn again", Describe(img, src, m, tint, drawn), canvas.image(), want);
      ++drawn;
    }
  EXPECT_TRUE(misses.count.empty()) << misses.Report();
  // Guards against passing because nothing was drawn: 60 rounds of 26 kinds make 1560.
  EXPECT_EQ(drawn, 60 * static_cast<int>(kinds.size()));
}

// ---- Shapes: coverage of each pixel on its own ----

using Contour = std::vector<Vec2>;
struct DPoint {
  double x, y;
};

// The part of a closed contour on one side of an axis line (keep: coordinate <= c when below,
// >= c otherwise). Its signed area is the winding number summed over that side.
std::vector<DPoint> ClipSide(const std::vector<DPoint>& p, bool alongX, double c, bool below) {
  // Walks the edges once, keeping corners on the wanted side and adding a point wherever an edge
  // crosses the line. The triangle (0,0), (4,0), (0,4) cut to x <= 2 becomes (0,0), (2,0), (2,2),
  // (0,4), with area 6 out of 8.
  std::vector<DPoint> out;
  auto coord = [&](DPoint q) { return alongX ? q.x : q.y; };
  auto in = [&](DPoint q) { return below ? coord(q) <= c : coord(q) >= c; };
  for (size_t i = 0; i < p.size(); ++i) {
    DPoint a = p[i], b = p[(i + 1) % p.size()];
    if (in(a)) out.push_back(a);
    if (in(a) != in(b)) {
      // The two ends lie on different sides of the line, so their coordinates differ and the
      // division is never by zero.
      double t = (c - coord(a)) / (coord(b) - coord(a));
      out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
  return out;
}
// Shoelace sum. The sign follows the winding, which is what lets a hole wound the other way take
// area off its surroundings.
double AreaOf(const std::vector<DPoint>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const DPoint &u = p[i], &v = p[(i + 1) % p.size()];
    a += u.x * v.y - u.y * v.x;
  }
  return 0.5 * a;
}

// Summed signed area of the contours in every pixel of a w x h canvas.
std::vector<double> ExactCoverage(const std::vector<Contour>& contours, int w, int h) {
  // One running sum per pixel, row by row. Contours add with their signs: two overlapping ones
  // wound alike give 2 in a pixel, an outer one and its hole give 0. Taking the size and the cap
  // of 1 is left to ShapePixelMatches.
  std::vector<double> acc(static_cast<size_t>(w) * h, 0.0);
  for (const Contour& ctr : contours) {
    if (ctr.size() < 3) continue;
    std::vector<DPoint> poly;
    for (Vec2 p : ctr) poly.push_back({p.x, p.y});
    for (int y = 0; y < h; ++y) {
      // Cuts out one canvas row first and then the cells from that strip, so each cell works on
      // few points.
      auto strip = ClipSide(ClipSide(poly, false, y, false), false, y + 1, true);
      if (strip.size() < 3) continue;
      double lo = strip[0].x, hi = lo;
      for (DPoint q : strip) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
      for (int x = std::max(0, static_cast<int>(std::floor(lo))); x < std::min(w, static_cast<int>(std::ceil(hi))); ++x) {
        auto cell = ClipSide(ClipSide(strip, true, x, false), true, x + 1, true);
        // Fewer than three points enclose nothing; this happens where the strip's extent reaches a
        // pixel but its outline does not.
        if (cell.size() >= 3) acc[static_cast<size_t>(y) * w + x] += AreaOf(cell);
      }
    }
  }
  return acc;
}

// The paint's colour at a pixel centre, premultiplied.
uint32_t PaintAt(const Paint& p, float x, float y) {
  // Solid paint has the same colour everywhere, so the position is not used.
  if (p.kind == Paint::Solid) return PackPremultiplied(p.c0);
  Vec2 d{x - p.p0.x, y - p.p0.y}, dir = p.p1 - p.p0;
  float l2 = dir.LengthSquared();
  // For a linear gradient, how far the pixel lies along the line from p0 to p1: from (0,0) to
  // (10,0), x = 2.5 gives 25 / 100 = 0.25. When both points coincide t is 0, the first colour.
  // Radial paint uses the distance from p0 over the radius.
  float t = p.kind == Paint::Linear ? Dot(d, dir) * (l2 > 1e-12f ? 1.0f / l2 : 0) : d.Length() / std::max(p.radius, 1e-6f);
  // Mixes the straight colours and premultiplies afterwards; the other order would give different
  // colours where the alphas differ.
  return PackPremultiplied(Lerp(p.c0, p.c1, Clamp01(t)));
}

// Each pixel of a filled path on its own: coverage k/256 of the paint over the pixel. The
// canvas sums areas in floats (off by up to about 0.015 of a step of k here), so where the
// exact coverage x 256 lies within 0.05 of a half either neighbouring k is taken; everywhere
// else k must be the same.
bool ShapePixelMatches(uint32_t before, uint32_t got, uint32_t src, double cov, bool exact = false) {
  // The added half turns the floor into rounding. The size of the area counts, so winding
  // direction does not matter, and overlap is capped at full coverage.
  double v = std::min(1.0, std::fabs(cov)) * 256.0 + 0.5;
  int k = static_cast<int>(std::floor(v));
  // A step of 0 leaves the old pixel, and 256 or more lays on the paint unscaled.
  auto with = [&](int kk) {
    if (kk <= 0) return before;
    return Over(before, kk >= 256 ? src : Scaled(src, static_cast<uint32_t>(kk)));
  };
  if (got == with(k)) return true;
  double r = std::round(v);
  if (exact || std::fabs(v - r) > 0.05) return false;
  // Picks the neighbour on the near side of the rounding border. Coverage x 256 of 10.49 gives v =
  // 10.99, so k is 10 and 11 passes too; 10.51 gives v = 11.01, so k is 11 and 10 passes too.
  return got == with(static_cast<int>(r) == k ? k - 1 : k + 1);
}

// Names the canvas call that DrawShape makes for a case; Circle and Ring use centre and radius,
// Rect uses rect.
enum class ShapeDraw { Polygon, Path, Circle, Ring, Rect };
struct ShapeCase {
  ShapeDraw draw;
  std::vector<Contour> contours;  // what is filled (for Circle and Rect: what the reference uses)
  Vec2 centre;
  float radius = 0, width = 0;
  Rect rect;
};

Contour RandomStar(Rng& rng, Vec2 c, float r, int points, float inner) {
  // Places 2 * points corners at even angles, with every second one pulled in by inner, so 3
  // points give six corners 60 degrees apart. The angles rise, which makes AreaOf positive;
  // callers reverse the list to get the other winding.
  Contour s;
  float phase = rng.Real(0, 2 * kPi);
  for (int i = 0; i < 2 * points; ++i) {
    float a = phase + kPi * static_cast<float>(i) / static_cast<float>(points);
    float rr = (i % 2 ? inner : 1.0f) * r * rng.Real(0.85f, 1.0f);
    s.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
  }
  return s;
}

ShapeCase MakeShape(Rng& rng, int kind, int cw, int ch) {
  Vec2 c{rng.Real(-0.2f, 1.2f) * static_cast<float>(cw), rng.Real(-0.2f, 1.2f) * static_cast<float>(ch)};
  float r = rng.Chance(30) ? rng.Real(0.3f, 4) : rng.Real(4, 0.8f * static_cast<float>(std::max(cw, ch)));
  // The kind numbers below follow the order of shapeNames in the test, where 6 and up are the
  // shapes that take one colour only.
  ShapeCase s{};
  switch (kind) {
    case 0: {  // triangle
      s.draw = ShapeDraw::Polygon;
      Contour t;
      for (int i = 0; i < 3; ++i) t.push_back({c.x + rng.Real(-r, r), c.y + rng.Real(-r, r)});
      s.contours = {t};
      break;
    }
    case 1:  // convex polygon, either winding
      s.draw = ShapeDraw::Polygon;
      s.contours = {RandomStar(rng, c, r, rng.Int(3, 12), 1.0f)};
      if (rng.Chance(50)) std::reverse(s.contours[0].begin(), s.contours[0].end());
      break;
    case 2:  // concave star
      s.draw = ShapeDraw::Polygon;
      s.contours = {RandomStar(rng, c, r, rng.Int(3, 9), rng.Real(0.2f, 0.7f))};
      break;
    case 3: {  // axis-aligned box with fractional edges, as a polygon
      s.draw = ShapeDraw::Polygon;
      float w = rng.Real(0.3f, 2 * r), h = rng.Real(0.3f, 2 * r);
      s.contours = {{{c.x, c.y}, {c.x + w, c.y}, {c.x + w, c.y + h}, {c.x, c.y + h}}};
      break;
    }
    case 4: {  // a ring: an outer contour and one wound against it
      s.draw = ShapeDraw::Path;
      Contour hole = RandomStar(rng, c, r * rng.Real(0.2f, 0.8f), rng.Int(3, 10), 1.0f);
      // Reversed so that its area counts against the outer contour and the middle comes out empty.
      std::reverse(hole.begin(), hole.end());
      s.contours = {CirclePolygon(c, r), hole};
      break;
    }
    case 5: {  // contours wound alike overlapping: joined
      s.draw = ShapeDraw::Path;
      Vec2 d{rng.Real(-r, r), rng.Real(-r, r)};
      s.contours = {RandomStar(rng, c, r, rng.Int(3, 8), 1.0f), RandomStar(rng, c + d, r * 0.7f, rng.Int(3, 8), 1.0f)};
      break;
    }
    case 6:  // circle
      s.draw = ShapeDraw::Circle;
      s.centre = c;
      s.radius = r;
      // Small circles are checked by the area of a polygon, larger ones by distance, for which no
      // contour is needed. ShapeMisses splits at the same 1.5, so the two must change together.
      if (r < 1.5f) s.contours = {CirclePolygon(c, r)};
      break;
    case 7: {  // stroked circle
      s.draw = ShapeDraw::Ring;
      s.centre = c;
      s.radius = r;
      s.width = rng.Real(0.5f, std::max(1.0f, r));
      // The stroke lies half on each side of the radius. With radius 0.3 and width 0.7 the inner
      // radius would be -0.05, so it becomes 0, and the ring is a full disc without a second
      // contour.
      float ro = r + s.width * 0.5f, ri = std::max(0.0f, r - s.width * 0.5f);
      s.contours = {CirclePolygon(c, ro)};
      if (ri > 0) {
        s.contours.push_back(CirclePolygon(c, ri));
        std::reverse(s.contours[1].begin(), s.contours[1].end());
      }
      break;
    }
    default: {  // rect
      s.draw = ShapeDraw::Rect;
      s.rect = {c.x, c.y, rng.Real(0.2f, 2 * r), rng.Real(0.2f, 2 * r)};
      const Rect& q = s.rect;
      // The same box as a contour, for the area rule; the canvas itself is given only rect.
      s.contours = {{{q.x, q.y}, {q.x + q.w, q.y}, {q.x + q.w, q.y + q.h}, {q.x, q.y + q.h}}};
      break;
    }
  }
  return s;
}

// The kind numbers follow paintNames. Kinds 0 and 1 are solid, and those are the ones the
// one-colour shapes are paired with.
Paint MakePaint(Rng& rng, int kind, int cw, int ch) {
  auto colour = [&](bool opaque) {
    return Color{rng.Real(0, 1), rng.Real(0, 1), rng.Real(0, 1), opaque ? 1.0f : rng.Real(0.02f, 0.98f)};
  };
  Vec2 a{rng.Real(0, static_cast<float>(cw)), rng.Real(0, static_cast<float>(ch))};
  Vec2 b{rng.Real(0, static_cast<float>(cw)), rng.Real(0, static_cast<float>(ch))};
  switch (kind) {
    case 0: return Paint::Of(colour(true));
    case 1: return Paint::Of(colour(false));
    // The two ends share their x, so the colour is constant along each row; in the next case they
    // share their y and it is constant down each column.
    case 2: return Paint::LinearGradient({a.x, a.y}, colour(true), {a.x, b.y}, colour(false));  // straight down
    case 3: return Paint::LinearGradient({a.x, a.y}, colour(false), {b.x, a.y}, colour(true));  // straight across
    case 4: return Paint::LinearGradient(a, colour(true), b, colour(false));
    default: return Paint::RadialGradient(a, rng.Real(1, static_cast<float>(cw)), colour(false), colour(true));
  }
}

void DrawShape(Canvas& canvas, const ShapeCase& s, const Paint& p) {
  switch (s.draw) {
    case ShapeDraw::Polygon: canvas.FillPolygon(s.contours[0], p); break;
    case ShapeDraw::Path: canvas.FillPath(s.contours, p); break;
    // The circle, ring and rect calls get just the first colour. That agrees with PaintAt as long
    // as the paint is solid, which the test sees to.
    case ShapeDraw::Circle: canvas.FillCircle(s.centre, s.radius, p.c0); break;
    case ShapeDraw::Ring: canvas.StrokeCircle(s.centre, s.radius, s.width, p.c0); break;
    case ShapeDraw::Rect: canvas.FillRect(s.rect, p.c0); break;
  }
}

// Wrong pixels of one drawn shape against the rules: a circle's coverage is its distance rule
// in floats (exact), everything else is area.
int ShapeMisses(const Image& before, const Image& got, Box clip, const ShapeCase& s, const Paint& p, std::string* first) {
  const int w = got.width, h = got.height;
  const bool byDistance = s.draw == ShapeDraw::Circle && s.radius >= 1.5f;
  // The area sums are left out when the distance rule applies, since such a circle carries no
  // contours.
  std::vector<double> cov = byDistance ? std::vector<double>() : ExactCoverage(s.contours, w, h);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t b = before.At(x, y), g = got.At(x, y);
      bool inClip = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
      uint32_t src = PaintAt(p, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      bool ok;
      if (!inClip) {
        // Outside the clip the pixel must be exactly what it was before.
        ok = g == b;
      } else if (byDistance) {
        float dx = static_cast<float>(x) + 0.5f - s.centre.x, dy = static_cast<float>(y) + 0.5f - s.centre.y;
        // Coverage falls from 1 to 0 over one pixel around the radius: with radius 10 and a centre
        // 9.75 away it is 0.75, so k is 192.
        uint32_t k = static_cast<uint32_t>(Clamp01(s.radius + 0.5f - std::sqrt(dx * dx + dy * dy)) * 256.0f + 0.5f);
        ok = g == (k ? Over(b, k >= 256 ? src : Scaled(src, k)) : b);
      } else {
        ok = ShapePixelMatches(b, g, src, cov[static_cast<size_t>(y) * w + x]);
      }
      if (ok) continue;
      // Only the first wrong pixel is described; the rest are counted.
      if (wrong++ == 0) {
        std::ostringstream o;
        o << "(" << x << "," << y << "): got " << std::hex << g << " from " << b;
        *first = o.str();
      }
    }
  return wrong;
}

TEST(CanvasFastPaths, ShapesMatchThePlainCoverageBlend) {
  const char* shapeNames[] = {"triangle", "convex polygon", "concave star", "box polygon", "ring path",
                              "joined path", "circle", "stroked circle", "rect"};
  const char* paintNames[] = {"opaque", "translucent", "gradient down", "gradient across", "gradient slanted",
                              "radial"};
  Rng rng{7031};
  std::map<std::string, int> wrong;
  std::map<std::string, std::string> first;
  int drawn = 0;
  // Six shapes with six paints and three with two make 42 draws a round, 504 in all, well above
  // the 300 asked for at the end.
  for (int rep = 0; rep < 12; ++rep)
    for (int shape = 0; shape < 9; ++shape)
      for (int paint = 0; paint < 6; ++paint) {
        const bool oneColour = shape >= 6;  // circles, rings and rects take a colour, not a paint
        if (oneColour && paint >= 2) continue;
        const int cw = rng.Int(16, 120), ch = rng.Int(16, 120);
        Canvas canvas(cw, ch);
        RandomBackground(rng, canvas.image());
        ShapeCase s = MakeShape(rng, shape, cw, ch);
        Paint p = MakePaint(rng, paint, cw, ch);
        if (rng.Chance(30))
          canvas.PushClip({rng.Real(-5, static_cast<float>(cw) * 0.5f), rng.Real(-5, static_cast<float>(ch) * 0.5f),
                           rng.Real(4, static_cast<float>(cw)), rng.Real(4, static_cast<float>(ch))});
        // Taken after the clip is set and before drawing. The check needs the old pixels, both to
        // blend onto and to see that nothing outside the clip changed.
        Image before = canvas.image();
        DrawShape(canvas, s, p);
        std::string kind = std::string(shapeNames[shape]) + ", " + paintNames[paint], where;
        int n = ShapeMisses(before, canvas.image(), ClipOf(canvas), s, p, &where);
        // Must come before the count is raised, because a missing count is what marks the first
        // failing case of this kind.
        if (n && !wrong.count(kind)) first[kind] = "case " + std::to_string(drawn) + " " + where;
        if (n) wrong[kind] += n;
        ++drawn;
      }
  std::ostringstream report;
  for (const auto& [kind, n] : wrong) report << kind << ": " << n << " pixels, first " << first[kind] << "\n";
  EXPECT_TRUE(wrong.empty()) << report.str();
  EXPECT_GT(drawn, 300);
}

// Rows whose coverage carries on past the drawn box (cut by the clip or the canvas side)
// with coordinates exact in floats, so every pixel's coverage is known exactly.
TEST(CanvasFastPaths, CoverageCarriedPastTheBoxIsDrawnAsEachPixelWould) {
  // Row 10 is covered by 1/512, and 1/512 * 256 + 0.5 is exactly 1, so k is 1. White on black then
  // changes a colour channel from 0 to 1, and a row dropped as empty would be noticed.
  constexpr float kFaint = 1.0f / 512;  // coverage x 256 is a half: rounds to 1
  struct Case {
    const char* name;
    Contour shape;
    Rect clip;  // w 0: none
    Color colour;
  };
  // The shapes run to x = 90 or beyond, or start at -30, while the canvas is 60 wide. Coverage
  // must therefore be carried across a cut side, not ended by an edge inside the box. The last
  // case brings it in from the left.
  const std::vector<Case> cases = {
      {"faint top row past the clip", {{5, 11 - kFaint}, {200, 11 - kFaint}, {200, 30}, {5, 30}}, {0, 0, 50, 40},
       Color::White()},
      {"faint top row past the canvas side", {{5, 11 - kFaint}, {200, 11 - kFaint}, {200, 30}, {5, 30}}, {},
       Color::White()},
      {"faint bottom row past the clip", {{5, 10}, {200, 10}, {200, 20 + kFaint}, {5, 20 + kFaint}}, {0, 0, 50, 40},
       Color::White()},
      {"faint rows, translucent", {{3, 11 - kFaint}, {90, 11 - kFaint}, {90, 20 + kFaint}, {3, 20 + kFaint}},
       {0, 0, 41, 40}, Color{0.8f, 0.3f, 0.1f, 0.6f}},
      {"quarter rows past the clip", {{7.5f, 4.75f}, {99, 4.75f}, {99, 9.25f}, {7.5f, 9.25f}}, {2, 2, 30, 30},
       Color{0.2f, 0.9f, 0.4f, 1}},
      {"left side left of the clip", {{-30, 6.5f}, {30.25f, 6.5f}, {30.25f, 12.5f}, {-30, 12.5f}}, {10, 0, 50, 40},
       Color::White()},
  };
  for (const Case& c : cases) {
    Canvas canvas(60, 40);
    canvas.Clear(Color::Black());
    // A width of 0 stands for no clip, which leaves the canvas side to do the cutting.
    if (c.clip.w > 0) canvas.PushClip(c.clip);
    Image before = canvas.image();
    canvas.FillPolygon(c.shape, c.colour);
    const Box clip = ClipOf(canvas);
    const std::vector<double> cov = ExactCoverage({c.shape}, 60, 40);
    const uint32_t src = PackPremultiplied(c.colour);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        bool inClip = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
        uint32_t b = before.At(x, y), g = canvas.image().At(x, y);
        // With exact set, the neighbouring step is not accepted, since the coordinates leave no
        // rounding to excuse.
        bool ok = inClip ? ShapePixelMatches(b, g, src, cov[static_cast<size_t>(y) * 60 + x], true) : g == b;
        if (!ok && wrong++ == 0) ADD_FAILURE() << c.name << ": first wrong pixel (" << x << "," << y << ") " << std::hex << g;
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

}  // namespace
}  // namespace bf
