// What a canvas says was written must hold every pixel that changed: the window sends only
// those rows, and the kept layer puts back only those. A pixel changed outside them would
// stay stale on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/picture_cache.h"
#include "engine/render/rays.h"
#include "tests/render/checker.h"

namespace bf {
namespace {

constexpr int kW = 160, kH = 120;

// A canvas that is not one colour, with nothing counted as written yet.
Canvas Patterned() {
  Canvas c(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      c.image().At(x, y) = PackPremultiplied(Color::Bytes(static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 2), 90));
  for (Canvas::Reader r : {Canvas::Reader::Layer, Canvas::Reader::Screen}) c.damage(r).Reset(kH);
  return c;
}

TEST(CanvasDamage, EveryChangedPixelLiesInTheWrittenRunsOfItsRow) {
  const Image checker = Checker(9, 7);
  const Color red = Color::Bytes(230, 30, 30), glass{0.2f, 0.4f, 1, 0.5f};
  const std::vector<Vec2> star = {{80, 10}, {92, 50}, {130, 52}, {98, 74}, {110, 112}, {80, 88}, {50, 112}, {62, 74}, {30, 52}, {68, 50}};
  struct Case {
    const char* name;
    Rect clip;  // w 0: none
    std::function<void(Canvas&)> draw;
  };
  const std::vector<Case> cases = {
      {"rect", {}, [&](Canvas& c) { c.FillRect({20.3f, 30.6f, 40.2f, 10.7f}, red); }},
      {"translucent rect under a clip", {30, 20, 25, 60}, [&](Canvas& c) { c.FillRect({10, 10, 100, 100}, glass); }},
      {"rect past the edges", {}, [&](Canvas& c) { c.FillRect({-30, 100, 400, 60}, red); }},
      {"circle", {}, [&](Canvas& c) { c.FillCircle({140.5f, 20.2f}, 30, red); }},
      {"tiny dot", {}, [&](Canvas& c) { c.FillCircle({3.3f, 117.8f}, 1.2f, red); }},
      {"star", {}, [&](Canvas& c) { c.FillPolygon(star, Paint::LinearGradient({0, 0}, red, {160, 120}, glass)); }},
      {"round stroke", {}, [&](Canvas& c) { c.StrokePolyline(std::vector<Vec2>{{5, 5}, {60, 90}, {150, 40}}, 7, red); }},
      {"ring", {}, [&](Canvas& c) { c.StrokeCircle({80, 60}, 25, 4, glass); }},
      {"turned picture", {}, [&](Canvas& c) {
         const Affine2 m{{4.0f, 2.5f}, {-2.5f, 4.0f}, {70, 20}};
         c.DrawImage(checker, m, Color::White());
       }},
      {"picture on whole pixels", {}, [&](Canvas& c) { c.DrawImage(checker, Affine2{{1, 0}, {0, 1}, {151, 113}}, Color::White()); }},
      {"clear under a clip", {12, 70, 30, 20}, [&](Canvas& c) { c.Clear(Color::Black()); }},
      {"kept picture", {}, [&](Canvas& c) {
         auto paint = [&](Canvas& t, const Affine2& local, Color colour) {
           t.DrawImageRegion(checker, {0, 0, 9, 7}, local, colour);
         };
         EXPECT_TRUE(PictureCache::Get().Draw(c, Affine2{{5.3f, 0}, {0, 6.1f}, {90.4f, 62.7f}}, {0, 0, 9, 7},
                                              "damage-checker", paint));
       }},
      {"rays", {}, [&](Canvas& c) {
         RayFan fan;
         fan.centre = {40, 40};
         fan.radius = 70;
         fan.turn = 0.3f;
         FillRayFan(c, fan);
       }},
  };
  for (const Case& tc : cases) {
    // The kept picture is drawn fresh, then copied from the cache: both must count.
    for (int round = 0; round < 2; ++round) {
      Canvas c = Patterned();
      const Image before = std::as_const(c).image();
      if (tc.clip.w > 0) c.PushClip(tc.clip);
      tc.draw(c);
      const Image& after = std::as_const(c).image();
      int changed = 0, outside = 0;
      for (Canvas::Reader r : {Canvas::Reader::Layer, Canvas::Reader::Screen}) {
        const RowDamage& d = c.damage(r);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            if (before.At(x, y) == after.At(x, y)) continue;
            ++changed;
            const auto [x0, x1] = d.Row(y);
            outside += x < x0 || x >= x1 || y < d.top() || y >= d.bottom();
          }
      }
      EXPECT_GT(changed, 0) << tc.name << ": the draw changes something";
      EXPECT_EQ(outside, 0) << tc.name << ": changed pixels outside what was written";
    }
  }
}

TEST(CanvasDamage, WrittenRunsAreNarrowAndWholeCanvasWritersCountAll) {
  Canvas c = Patterned();
  c.FillRect({20, 30, 10, 5}, Color::White());
  c.FillRect({100, 30, 10, 5}, Color::White());
  const RowDamage& d = c.damage(Canvas::Reader::Screen);
  EXPECT_EQ(d.top(), 30);
  EXPECT_EQ(d.bottom(), 35);
  EXPECT_EQ(d.Row(32), (std::pair<int, int>{20, 110})) << "one run a row, from the first write to the last";
  EXPECT_EQ(d.pixels(), 5 * 90);
  // Taking one reader's damage leaves the other's.
  c.damage(Canvas::Reader::Screen).Reset(kH);
  EXPECT_TRUE(c.damage(Canvas::Reader::Screen).clean());
  EXPECT_FALSE(c.damage(Canvas::Reader::Layer).clean());
  // Writable pixels asked for without saying where, a copy and a resize: everything.
  struct Whole {
    const char* name;
    std::function<Canvas(Canvas&)> make;
  };
  const std::vector<Whole> wholes = {
      {"writable pixels", [](Canvas& k) { k.image().At(3, 3) = 0; return Canvas(); }},
      {"a copy", [](Canvas& k) { return k; }},
      {"a resize", [](Canvas& k) { k.Resize(kW, kH); return Canvas(); }},
  };
  for (const Whole& w : wholes) {
    Canvas k = Patterned();
    Canvas made = w.make(k);
    Canvas& seen = made.width() > 0 ? made : k;
    EXPECT_EQ(seen.damage(Canvas::Reader::Screen).pixels(), int64_t{kW} * kH) << w.name;
    EXPECT_EQ(seen.damage(Canvas::Reader::Layer).pixels(), int64_t{kW} * kH) << w.name;
  }
  // Once all is written, a reader's reset starts it narrow again, the other reader still sees all.
  c.TouchAll();
  c.image();
  c.damage(Canvas::Reader::Screen).Reset(kH);
  c.FillRect({20, 30, 10, 5}, Color::White());
  EXPECT_EQ(c.damage(Canvas::Reader::Screen).pixels(), 5 * 10);
  EXPECT_EQ(c.damage(Canvas::Reader::Layer).pixels(), int64_t{kW} * kH);
}

}  // namespace
}  // namespace bf
