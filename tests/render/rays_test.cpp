/*
 * Checks FillRayFan by drawing fans on canvases and comparing pixels, since the ring has no other
 * visible result. One test holds it against a slower triangle-drawn fan within a tolerance, and
 * another against itself after turning. The remaining tests cover what must stay untouched: pixels
 * that a RowCover reports as hidden, pixels outside the clip, and the whole canvas when the fan
 * has unusable values. Compare supplies the per-channel distance for the first two, while the
 * others compare pixels exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/rays.h"

namespace bf {
namespace {

// The same rays as exact-area triangles with a radial gradient: what the ring looked like
// when it was a picture drawn that way.
void ReferenceFan(Canvas& canvas, const RayFan& f) {
  for (int i = 0; i < f.rays; ++i) {
    const float axis = f.turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(f.rays);
    // The two outer corners lie on the circle, so the far side is a chord that falls slightly
    // short of the arc. The gradient has faded almost to nothing there, so this hardly shows in
    // the comparison.
    const Vec2 tri[3] = {f.centre, f.centre + Vec2{std::cos(axis - f.halfWidth), std::sin(axis - f.halfWidth)} * f.radius,
                         f.centre + Vec2{std::cos(axis + f.halfWidth), std::sin(axis + f.halfWidth)} * f.radius};
    canvas.FillPolygon(tri, Paint::RadialGradient(f.centre, f.radius, f.color, f.color.WithAlpha(0)));
  }
}

// The worst difference catches a single bad pixel, and the mean catches a slight drift spread over
// many.
struct Diff {
  int worst = 0;
  double mean = 0;
};

// Both canvases must be the same size, because b is indexed by the pixel count of a.
Diff Compare(const Canvas& a, const Canvas& b) {
  Diff d;
  double sum = 0;
  for (size_t i = 0; i < a.image().pixels.size(); ++i) {
    const uint32_t p = a.image().pixels[i], q = b.image().pixels[i];
    for (int s = 0; s < 32; s += 8) {
      // The bytes are made signed before subtracting: 3 - 5 must give -2 and so 2, where unsigned
      // arithmetic would wrap to a huge value.
      const int e = std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((q >> s) & 0xFF));
      d.worst = std::max(d.worst, e);
      sum += e;
    }
  }
  d.mean = sum / (4.0 * static_cast<double>(a.image().pixels.size()));
  return d;
}

struct FanCase {
  const char* name;
  Vec2 centre;
  float radius;
  int rays;
  float turn;
};

TEST(RayFan, MatchesTheRaysDrawnAsTriangles) {
  const std::vector<FanCase> cases = {
      {"free gift ring, turned", {120, 150}, 160, 18, 0.37f},
      {"few wide rays", {100, 100}, 90, 5, -1.1f},
      {"larger than the canvas", {110, 130}, 400, 18, 2.0f},
      {"centre off the canvas", {-40, 260}, 220, 12, 0.05f},
      {"upright, on whole pixels", {100, 100}, 80, 4, 0},
  };
  for (const FanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Half the spacing between rays is pi / rays, so 0.45 of it leaves gaps wider than the rays.
    // With 18 rays the spacing is 20 degrees and each ray is 9 degrees wide.
    const RayFan fan{c.centre, c.radius, c.rays, c.turn, kPi / static_cast<float>(c.rays) * 0.45f,
                     Color::Bytes(255, 240, 180, 200)};
    Canvas want(240, 300), got(240, 300);
    want.Clear(Color::Bytes(30, 40, 70));
    got.Clear(Color::Bytes(30, 40, 70));
    ReferenceFan(want, fan);
    FillRayFan(got, fan);
    const Diff d = Compare(want, got);
    // The sides are anti-aliased by distance rather than exact area: a few levels apart there,
    // the same everywhere else.
    EXPECT_LE(d.worst, 40);
    // The mean is taken over the whole canvas, background included, so it stays small unless the
    // error is widespread.
    EXPECT_LT(d.mean, 0.35);
  }
}

TEST(RayFan, OneRaySpacingTurnedIsTheSameRing) {
  RayFan fan{{90.3f, 110.6f}, 120, 9, 0.2f, 0.12f, Color::Bytes(255, 255, 255, 180)};
  Canvas a(200, 220), b(200, 220);
  FillRayFan(a, fan);
  // Nine rays stand 40 degrees apart, so this turn puts each on its neighbour's place. Only
  // rounding of the angles may differ, hence the small tolerance.
  fan.turn += 2 * kPi / 9;
  FillRayFan(b, fan);
  EXPECT_LE(Compare(a, b).worst, 2);
  // And turned half a spacing it is not: the rays moved into the gaps.
  fan.turn += kPi / 9;
  Canvas c(200, 220);
  FillRayFan(c, fan);
  EXPECT_GT(Compare(a, c).worst, 60);
}

// Runs of each row that opaque drawing still to come will cover.
struct RunsCover : RowCover {
  std::vector<std::pair<int, int>> perRow;  // the same runs on every row from y0 to y1
  int y0 = 0, y1 = 0;
  // Runs are appended, in the order given and without cutting them to the canvas; each is
  // half-open, from first up to but not including second.
  void Covered(int y, std::vector<std::pair<int, int>>& runs) const override {
    if (y >= y0 && y < y1) runs.insert(runs.end(), perRow.begin(), perRow.end());
  }
};

TEST(RayFan, LeavesWhatLaterPicturesCoverAndDrawsTheRestAsBefore) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> runs;
    int y0, y1;
  };
  const std::vector<Case> cases = {
      {"a card in the middle", {{60, 180}}, 80, 230},
      {"runs out of order, one past the edge", {{200, 300}, {13, 41}, {97, 98}}, 0, 300},
      {"the whole of some rows", {{-10, 250}}, 140, 170},
  };
  const RayFan fan{{120.4f, 150.7f}, 190, 18, 0.37f, kPi / 18 * 0.45f, Color::Bytes(255, 240, 180, 200)};
  Canvas whole(240, 300);
  whole.Clear(Color::Bytes(30, 40, 70));
  // Drawn once without a cover, as the reference for every case below.
  FillRayFan(whole, fan);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunsCover cover;
    cover.perRow = c.runs;
    cover.y0 = c.y0;
    cover.y1 = c.y1;
    Canvas got(240, 300);
    got.Clear(Color::Bytes(30, 40, 70));
    FillRayFan(got, fan, &cover);
    int left = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 240; ++x) {
        bool covered = false;
        if (y >= c.y0 && y < c.y1)
          for (const auto& [a, b] : c.runs) covered = covered || (x >= a && x < b);
        const uint32_t px = got.image().At(x, y);
        if (covered) {
          // Any change from the background counts here, since a covered pixel must not be blended
          // at all.
          left += px != PackPremultiplied(Color::Bytes(30, 40, 70));
        } else {
          ASSERT_EQ(px, whole.image().At(x, y)) << x << "," << y << ": in sight, the same as the whole ring";
        }
      }
    EXPECT_EQ(left, 0) << "covered pixels left alone";
  }
}

TEST(RayFan, StaysInsideTheClipAndDrawsNothingForBrokenInput) {
  const RayFan fan{{50, 50}, 200, 16, 0, 0.1f, Color::White()};
  Canvas canvas(100, 100);
  canvas.PushClip({20, 30, 40, 25});
  FillRayFan(canvas, fan);
  // Counting drawn pixels inside the clip keeps the test from passing when nothing is drawn.
  int inside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool in = x >= 20 && x < 60 && y >= 30 && y < 55;
      if (!in) EXPECT_EQ(canvas.image().At(x, y), 0u) << x << "," << y;
      else if (canvas.image().At(x, y)) ++inside;
    }
  EXPECT_GT(inside, 100);

  Canvas blank(64, 64);
  // All five fans go onto the same canvas, so a single pixel written by any of them fails the
  // check below.
  for (RayFan broken : {RayFan{{NAN, 3}, 50, 8, 0, 0.1f, Color::White()}, RayFan{{30, 30}, INFINITY, 8, 0, 0.1f, Color::White()},
                        RayFan{{30, 30}, 50, 0, 0, 0.1f, Color::White()}, RayFan{{30, 30}, 50, 8, NAN, 0.1f, Color::White()},
                        RayFan{{30, 30}, 50, 8, 0, 0.1f, Color::Clear()}})
    FillRayFan(blank, broken);
  for (uint32_t p : blank.image().pixels) ASSERT_EQ(p, 0u);
}

}  // namespace
}  // namespace bf
