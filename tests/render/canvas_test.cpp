/*
 * Draws shapes, strokes, images and clips with Canvas and compares the resulting pixels with
 * geometry worked out by hand, then checks PNG saving and loading. Most checks come in two kinds:
 * CoveredArea adds up alpha and is compared with an expected area within a tolerance, while Alpha
 * or image().At probes single pixels, often for an exact value. The area sums rely on a new canvas
 * starting fully transparent. Tests share no state and can run in any order; the helpers and the
 * Quad picture only build or read values.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/canvas.h"

namespace bf {
namespace {

// Sum of alpha over the canvas, in pixels of full coverage.
double CoveredArea(const Canvas& c) {
  double sum = 0;
  // Alpha is the top byte. A pixel half covered by opaque white adds about 0.5, so anti-aliased
  // edges still sum to the geometric area. Translucent paint scales the sum by its alpha.
  for (uint32_t p : c.image().pixels) sum += (p >> 24) / 255.0;
  return sum;
}

// Shoelace formula: half the absolute sum of the edge cross products, with the modulo joining the
// last point to the first. The absolute value makes winding irrelevant. It holds only for outlines
// that do not cross themselves.
double PolygonArea(const std::vector<Vec2>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += Cross(p[i], p[(i + 1) % p.size()]);
  return std::fabs(a) * 0.5;
}

uint8_t Alpha(const Canvas& c, int x, int y) { return c.image().At(x, y) >> 24; }

struct PolyCase {
  const char* name;
  std::vector<Vec2> points;
  double visibleArea;  // < 0: the polygon's own area
};

TEST(Canvas, PolygonCoverageMatchesArea) {
  std::vector<PolyCase> cases = {
      {"triangle", {{10.3f, 12.7f}, {180.2f, 40.1f}, {60.5f, 170.9f}}, -1},
      {"pixel square", {{20, 20}, {60, 20}, {60, 60}, {20, 60}}, -1},
      {"rotated square", {{100, 20}, {170, 90}, {100, 160}, {30, 90}}, -1},
      {"concave L", {{20, 20}, {120, 20}, {120, 50}, {50, 50}, {50, 150}, {20, 150}}, -1},
      {"concave star",
       {{100, 10}, {120, 80}, {190, 80}, {135, 120}, {160, 190}, {100, 145}, {40, 190}, {65, 120}, {10, 80}, {80, 80}},
       -1},
      {"clockwise", {{20, 20}, {20, 150}, {150, 150}, {150, 20}}, -1},
      // Off the edges: only the part on the canvas counts.
      {"over the left and top", {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}, 2500},
      {"over the right and bottom", {{150, 150}, {260, 150}, {260, 260}, {150, 260}}, 2500},
      {"wider than the canvas", {{-100, 90}, {300, 90}, {300, 110}, {-100, 110}}, 4000},
  };
  for (const auto& tc : cases) {
    Canvas c(200, 200);
    c.FillPolygon(tc.points, Color::White());
    double want = tc.visibleArea >= 0 ? tc.visibleArea : PolygonArea(tc.points);
    // The slack is 0.3% for edge rounding plus one pixel, so tiny shapes are not held to a
    // fraction of a pixel. For a visible area of 2500 it is 8.5.
    EXPECT_NEAR(CoveredArea(c), want, want * 0.003 + 1.0) << tc.name;
  }
}

TEST(Canvas, PixelAlignedSquareIsExact) {
  Canvas c(40, 40);
  c.FillPolygon(std::vector<Vec2>{{10, 10}, {30, 10}, {30, 30}, {10, 30}}, Color::White());
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
      // The far edge is exclusive: pixels 10 to 29 are full and pixel 30 is empty, with no partly
      // covered border because the edges lie on whole pixels.
      ASSERT_EQ(Alpha(c, x, y), inside ? 255 : 0) << x << "," << y;
    }
}

TEST(Canvas, HoleAndJoinedContours) {
  Canvas c(100, 100);
  std::vector<std::vector<Vec2>> ring = {{{10, 10}, {90, 10}, {90, 90}, {10, 90}},
                                         {{30, 30}, {30, 70}, {70, 70}, {70, 30}}};  // wound back: a hole
  c.FillPath(ring, Paint::Of(Color::White()));
  EXPECT_EQ(Alpha(c, 50, 50), 0);
  EXPECT_EQ(Alpha(c, 20, 50), 255);
  EXPECT_NEAR(CoveredArea(c), 6400 - 1600, 2);

  // Two overlapping squares wound alike join: overlap counted once, never blended twice.
  Canvas d(100, 100);
  // Same winding must add up, not cancel: an even-odd rule would pass the hole test above but
  // leave the shared 20 x 20 square empty here.
  std::vector<std::vector<Vec2>> two = {{{10, 10}, {60, 10}, {60, 60}, {10, 60}},
                                        {{40, 40}, {90, 40}, {90, 90}, {40, 90}}};
  d.FillPath(two, Paint::Of(Color::White().WithAlpha(0.5f)));
  EXPECT_NEAR(CoveredArea(d), (2500 + 2500 - 400) * 128 / 255.0, 3);  // alpha 0.5 is 128
  // Pixel (50, 50) is in both squares and (20, 20) in one. Blending twice would raise the first to
  // about 192 instead of 128.
  EXPECT_EQ(Alpha(d, 50, 50), Alpha(d, 20, 20));
}

TEST(Canvas, CircleAndRectAreas) {
  for (float r : {0.8f, 3.3f, 17.5f, 60.0f}) {
    Canvas c(200, 200);
    c.FillCircle({100.3f, 99.6f}, r, Color::White());
    double want = kPi * r * r;
    // The 0.5 matters for the smallest circle, whose area is only about 2 pixels; at radius 60 the
    // 2% share dominates.
    EXPECT_NEAR(CoveredArea(c), want, want * 0.02 + 0.5) << r;
  }
  Canvas c(100, 100);
  c.FillRect({10.25f, 20.5f, 30.5f, 10.25f}, Color::White());
  // The rectangle spans x 10.25 to 40.75 and y 20.5 to 30.75, so all four sides cut through pixels
  // and the area comes out right only if partial coverage is kept.
  EXPECT_NEAR(CoveredArea(c), 30.5 * 10.25, 0.6);
  EXPECT_EQ(Alpha(c, 20, 25), 255);
  EXPECT_EQ(Alpha(c, 5, 25), 0);
}

TEST(Canvas, TranslucentStrokeBlendsOnceAtJoins) {
  Canvas c(200, 200);
  std::vector<Vec2> zigzag{{20, 20}, {180, 40}, {30, 120}, {170, 180}};
  c.StrokePolyline(zigzag, 12, Color::White().WithAlpha(0.5f));
  uint8_t maxA = 0;
  for (uint32_t p : c.image().pixels) maxA = std::max<uint8_t>(maxA, p >> 24);
  // Segments overlap at the two bends, where separate blending would give about 192. The lower
  // bound catches a stroke that is missing or too faint.
  EXPECT_LE(maxA, 129);
  EXPECT_GE(maxA, 126);
  // Width: a horizontal stroke covers its length times its width.
  Canvas d(200, 50);
  d.StrokePolyline(std::vector<Vec2>{{20, 25}, {180, 25}}, 6, Color::White());
  // The ends must stop flat at the end points: square caps would add 36 pixels and round caps
  // about 28, both far beyond the slack of 2.
  EXPECT_NEAR(CoveredArea(d), 160 * 6, 2);
  // Closed outline of a square: the ring between 4 px inside and 4 px outside.
  Canvas e(100, 100);
  e.StrokePolyline(std::vector<Vec2>{{20, 20}, {80, 20}, {80, 80}, {20, 80}}, 8, Color::White(), true);
  EXPECT_EQ(Alpha(e, 50, 50), 0);
  EXPECT_EQ(Alpha(e, 50, 20), 255);
  // The outer square is 68 wide and the inner 52, giving 1920. The last term removes what four
  // round outer corners of radius 4 leave out, about 13.7, so sharp corners would fail the
  // tolerance of 6.
  EXPECT_NEAR(CoveredArea(e), 68 * 68 - 52 * 52 - (4 - kPi) * 16, 6);
}

TEST(Canvas, ClipLimitsEveryKindOfDraw) {
  Image tex = MakeImage(4, 4, 0xFFFFFFFFu);
  using Draw = void (*)(Canvas&, const Image&);
  // Each draw would fill the whole 100 x 100 canvas by itself, so any empty pixel inside the clip
  // or painted pixel outside it is the clip's doing. The circle's radius of 90 exceeds the 70.7
  // from centre to corner.
  std::vector<std::pair<const char*, Draw>> draws = {
      {"clear", [](Canvas& c, const Image&) { c.Clear(Color::White()); }},
      {"rect", [](Canvas& c, const Image&) { c.FillRect({0, 0, 100, 100}, Color::White()); }},
      {"polygon", [](Canvas& c, const Image&) {
         c.FillPolygon(std::vector<Vec2>{{-10, -10}, {110, -10}, {110, 110}, {-10, 110}}, Color::White());
       }},
      {"circle", [](Canvas& c, const Image&) { c.FillCircle({50, 50}, 90, Color::White()); }},
      {"stroke", [](Canvas& c, const Image&) {
         c.StrokePolyline(std::vector<Vec2>{{0, 50}, {100, 50}}, 200, Color::White());
       }},
      {"image", [](Canvas& c, const Image& t) { c.DrawImage(t, Rect{-5, -5, 110, 110}, Color::White()); }},
  };
  for (auto& [name, draw] : draws) {
    Canvas c(100, 100);
    c.PushClip({20, 30, 50, 40});
    c.PushClip({10, 10, 40, 80});  // the clip in force is their overlap: x 20..50, y 30..70
    EXPECT_EQ(c.clip().x, 20);
    EXPECT_EQ(c.clip().w, 30);
    draw(c, tex);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        bool inside = x >= 20 && x < 50 && y >= 30 && y < 70;
        ASSERT_EQ(Alpha(c, x, y), inside ? 255 : 0) << name << " " << x << "," << y;
      }
    c.PopClip();
    c.PopClip();
    c.PopClip();  // one too many is harmless
    EXPECT_EQ(c.clipDepth(), 0);
  }
}

// A 2x2 picture: red, green / blue, white.
Image Quad() {
  Image img = MakeImage(2, 2);
  img.At(0, 0) = PackPremultiplied(Color::Bytes(255, 0, 0));
  img.At(1, 0) = PackPremultiplied(Color::Bytes(0, 255, 0));
  img.At(0, 1) = PackPremultiplied(Color::Bytes(0, 0, 255));
  img.At(1, 1) = PackPremultiplied(Color::White());
  return img;
}

TEST(Canvas, ImageMappingPlacesTexels) {
  Image q = Quad();
  struct MapCase {
    const char* name;
    // Image x axis, image y axis, then origin: image point (u, v) lands at u * first + v * second
    // + origin. In "turned", (0.25, 0.25) goes to (60 - 5, 10 + 5) = (55, 15), inside the red
    // texel.
    Affine2 map;
    // where the red, green, blue and white texels should land (pixel centres)
    Vec2 red, green, blue, white;
  };
  std::vector<MapCase> cases = {
      {"scaled", {{20, 0}, {0, 20}, {10, 10}}, {15, 15}, {45, 15}, {15, 45}, {45, 45}},
      // A quarter turn: image x runs down the canvas, image y runs left.
      {"turned", {{0, 20}, {-20, 0}, {60, 10}}, {55, 15}, {55, 45}, {25, 15}, {25, 45}},
      {"mirrored", {{-20, 0}, {0, 20}, {60, 10}}, {55, 15}, {25, 15}, {55, 45}, {25, 45}},
  };
  for (const auto& tc : cases) {
    Canvas c(80, 80);
    c.DrawImage(q, tc.map, Color::White());
    // The probes sit in the outer half of each texel, towards the picture's corner, where there is
    // no neighbour to blend with. That is why exact colours can be expected despite bilinear
    // sampling.
    auto at = [&](Vec2 p) { return c.image().At(static_cast<int>(p.x), static_cast<int>(p.y)); };
    EXPECT_EQ(at(tc.red), PackPremultiplied(Color::Bytes(255, 0, 0))) << tc.name;
    EXPECT_EQ(at(tc.green), PackPremultiplied(Color::Bytes(0, 255, 0))) << tc.name;
    EXPECT_EQ(at(tc.blue), PackPremultiplied(Color::Bytes(0, 0, 255))) << tc.name;
    EXPECT_EQ(at(tc.white), 0xFFFFFFFFu) << tc.name;
    EXPECT_NEAR(CoveredArea(c), 1600, 2) << tc.name;  // 40 x 40, edges anti-aliased
  }
  // Whole-pixel copy and the tint that multiplies it.
  Canvas c(10, 10);
  // With unit axes and a whole-pixel offset, pixel centres fall on texel centres, so nothing is
  // blended and only the tint changes the colour: alpha 0.5 becomes 128.
  c.DrawImage(q, Affine2{{1, 0}, {0, 1}, {3, 4}}, Color{1, 1, 1, 0.5f});
  EXPECT_EQ(c.image().At(3, 4), PackPremultiplied(Color::Bytes(255, 0, 0, 128)));
  EXPECT_EQ(c.image().At(4, 5), PackPremultiplied(Color::Bytes(255, 255, 255, 128)));
  EXPECT_EQ(c.image().At(2, 4), 0u);
  // Only a region of the texture.
  Canvas r(10, 10);
  // The region's own corner goes to the origin, so green covers 2 to 6 on both axes. Pixel (3, 3)
  // samples left of the green texel's centre, so exact green also shows that red from outside the
  // region does not bleed in.
  r.DrawImageRegion(q, {1, 0, 1, 1}, Affine2{{4, 0}, {0, 4}, {2, 2}}, Color::White());
  EXPECT_EQ(r.image().At(3, 3), PackPremultiplied(Color::Bytes(0, 255, 0)));
  EXPECT_NEAR(CoveredArea(r), 16, 0.5);
}

TEST(Canvas, BilinearBlendsBetweenTexels) {
  Image img = MakeImage(2, 1);
  img.At(0, 0) = PackPremultiplied(Color::Black());
  img.At(1, 0) = PackPremultiplied(Color::White());
  Canvas c(100, 10);
  // Pixel 50 has its centre at 50.5, slightly past half way, so white weighs 0.51 and gives about
  // 130, within the tolerance of 3. Pixels 10 and 90 lie beyond the outer texel centres and keep
  // the pure end colours.
  c.DrawImage(img, Affine2{{50, 0}, {0, 10}, {0, 0}}, Color::White());
  // Texel centres at x = 25 and 75; half way is mid grey.
  EXPECT_NEAR(static_cast<int>(c.image().At(50, 5) & 0xFF), 128, 3);
  EXPECT_EQ(c.image().At(10, 5) & 0xFF, 0u);
  EXPECT_EQ(c.image().At(90, 5) & 0xFF, 255u);
}

TEST(Canvas, SourceOverBlending) {
  Canvas c(4, 4);
  c.Clear(Color::Bytes(0, 0, 255));
  c.FillRect({0, 0, 4, 4}, Color{1, 0, 0, 0.5f});
  Color got = UnpackPremultiplied(c.image().At(1, 1));
  EXPECT_NEAR(got.r, 0.5f, 0.01f);
  EXPECT_NEAR(got.b, 0.5f, 0.01f);
  // Half-transparent paint over an opaque background must leave the result opaque.
  EXPECT_NEAR(got.a, 1.0f, 0.001f);
}

TEST(Canvas, BrokenShapesDrawNothing) {
  // All the bad draws go to one canvas, so the single zero-area check below covers every one of
  // them.
  Canvas c(50, 50);
  float nan = std::nanf("");
  c.FillPolygon(std::vector<Vec2>{{1, 1}, {nan, 20}, {30, 30}}, Color::White());
  c.FillPolygon(std::vector<Vec2>{{1, 1}, {20, 20}}, Color::White());
  c.StrokePolyline(std::vector<Vec2>{{5, 5}, {5, 5}}, 3, Color::White());
  // Both axes are zero, so the map has no inverse and no canvas pixel can be traced back to a
  // texel.
  c.DrawImage(Quad(), Affine2{{0, 0}, {0, 0}, {10, 10}}, Color::White());
  c.DrawImage(Image{}, Rect{0, 0, 50, 50}, Color::White());
  c.FillCircle({25, 25}, -3, Color::White());
  // This circle reaches from x = 0 far to the right and would cover the canvas, so only its zero
  // alpha keeps it empty.
  c.FillCircle({1e9f, 25}, 1e9f, Color::White().WithAlpha(0));
  c.FillCircle({25, 25}, nan, Color::White());
  c.FillRect({nan, 0, 10, 10}, Color::White());
  c.FillRect({0, 0, 10, 10}, Color{nan, nan, nan, nan});
  c.FillPolygon(std::vector<Vec2>{{1e30f, 1e30f}, {2e30f, 1e30f}, {2e30f, 2e30f}}, Color::White());
  // Values like 1e30 do not fit in an int, where conversion is undefined, and a product of two of
  // them overflows a float to infinity.
  c.DrawImage(Quad(), Affine2{{1e30f, 0}, {0, 1e30f}, {1e30f, 0}}, Color::White());
  EXPECT_EQ(CoveredArea(c), 0);
  // Far-off corners of a shape that covers the canvas still cover it all.
  c.FillPolygon(std::vector<Vec2>{{-1e20f, -1e20f}, {1e20f, -1e20f}, {1e20f, 1e20f}, {-1e20f, 1e20f}}, Color::White());
  EXPECT_NEAR(CoveredArea(c), 2500, 1);
  // Wipes the polygon's pixels, otherwise the rectangle check would pass on what is already there.
  c.Clear(Color::Clear());
  c.FillRect({-1e30f, -1e30f, 2e30f, 2e30f}, Color::White());
  EXPECT_NEAR(CoveredArea(c), 2500, 1);
}

TEST(Png, WrittenAndReadBack) {
  Canvas c(64, 32);
  c.Clear(Color::Bytes(10, 20, 30));
  c.FillRect({0, 0, 16, 32}, Color::Bytes(250, 100, 0));
  c.FillCircle({40, 16}, 10, Color::Bytes(0, 200, 100));
  Image& img = c.image();
  // img refers to the canvas's own pixels, so this edits the picture about to be saved.
  img.At(63, 0) = PackPremultiplied(Color::Bytes(200, 100, 50, 128));  // translucent survives
  std::string path = (std::filesystem::temp_directory_path() / "bf_render_png_test.png").string();
  ASSERT_TRUE(SavePng(img, path));
  // Decoding with SDL_image directly checks the file apart from LoadImageFile, so matching
  // mistakes in saving and loading cannot hide a wrong size.
  SDL_Surface* s = IMG_Load(path.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(s->w, 64);
  EXPECT_EQ(s->h, 32);
  SDL_FreeSurface(s);
  auto back = LoadImageFile(path);
  ASSERT_TRUE(back.has_value());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t a = img.At(x, y), b = back->At(x, y);
      // PNG stores colour not multiplied by alpha, so translucent pixels are divided on saving and
      // multiplied again on loading; rounding may shift a channel by one.
      for (int ch = 0; ch < 32; ch += 8)
        ASSERT_NEAR(static_cast<int>((a >> ch) & 0xFF), static_cast<int>((b >> ch) & 0xFF), 1) << x << "," << y;
    }
  std::filesystem::remove(path);
}

// Failure comes back as false or an empty optional: a missing folder, an image without pixels and
// a missing file.
TEST(Png, FailuresAreReported) {
  EXPECT_FALSE(SavePng(MakeImage(4, 4), "/nonexistent-dir/x/shot.png"));
  EXPECT_FALSE(SavePng(Image{}, "/tmp/bf_empty.png"));
  EXPECT_FALSE(LoadImageFile("/nonexistent-dir/missing.png").has_value());
}

}  // namespace
}  // namespace bf
