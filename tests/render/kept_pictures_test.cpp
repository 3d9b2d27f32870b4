// Pictures kept at the size shown, and frames that leave out what an opaque layer hides: the
// pixels must be the ones a plain draw gives, however often they are reused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/art.h"
#include "engine/render/camera.h"
#include "engine/render/picture_cache.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite.h"
#include "tests/render/checker.h"

namespace bf {
namespace {

// A stretched picture drawn through the cache onto a canvas that already holds something.
Image ThroughCache(const Image& img, const Affine2& m, Color tint, Rect clip = {0, 0, 0, 0}) {
  Canvas c(96, 80);
  c.Clear(Color::Bytes(20, 30, 40));
  if (clip.w > 0) c.PushClip(clip);
  auto paint = [&](Canvas& t, const Affine2& local, Color colour) {
    t.DrawImageRegion(img, {0, 0, static_cast<float>(img.width), static_cast<float>(img.height)}, local, colour);
  };
  EXPECT_TRUE(PictureCache::Get().Draw(c, m, {0, 0, static_cast<float>(img.width), static_cast<float>(img.height)},
                                       "checker", paint, tint));
  return c.image();
}

TEST(PictureCache, AKeptPictureIsTheSameEveryTimeAndAFadeReusesIt) {
  PictureCache& cache = PictureCache::Get();
  cache.Clear();
  const Image img = Checker(9, 7);
  const Affine2 m{{5.3f, 0}, {0, 6.1f}, {10.4f, 12.7f}};
  const Image first = ThroughCache(img, m, Color::White());
  const uint64_t misses = cache.misses;
  const Image again = ThroughCache(img, m, Color::White());
  EXPECT_EQ(cache.misses, misses) << "the same map and look draw from the kept picture";
  EXPECT_TRUE(first.pixels == again.pixels);
  // A fade copies the same picture at a lower alpha; a clip only cuts what is copied.
  const Image faded = ThroughCache(img, m, Color{1, 1, 1, 0.5f});
  const Image clipped = ThroughCache(img, m, Color::White(), {20, 20, 30, 25});
  EXPECT_EQ(cache.misses, misses);
  EXPECT_FALSE(faded.pixels == first.pixels);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 96; ++x) {
      const bool inside = x >= 20 && x < 50 && y >= 20 && y < 45;
      ASSERT_EQ(clipped.At(x, y), inside ? first.At(x, y) : PackPremultiplied(Color::Bytes(20, 30, 40)))
          << x << "," << y;
    }
  // Another place by whole pixels is the same picture, moved.
  Affine2 moved = m;
  moved.t = moved.t + Vec2{7, 3};
  const Image shifted = ThroughCache(img, moved, Color::White());
  EXPECT_EQ(cache.misses, misses);
  for (int y = 0; y + 3 < 80; ++y)
    for (int x = 0; x + 7 < 96; ++x)
      if (first.At(x, y) != PackPremultiplied(Color::Bytes(20, 30, 40))) {
        ASSERT_EQ(shifted.At(x + 7, y + 3), first.At(x, y)) << x << "," << y;
      }
}

// A picture wholly outside the clip (a carousel page off screen) is neither made nor drawn;
// one that reaches into it by a pixel is.
TEST(PictureCache, NothingIsMadeForAPictureOutsideTheClip) {
  PictureCache& cache = PictureCache::Get();
  cache.Clear();
  const Image img = Checker(9, 7);
  int painted = 0;
  auto paint = [&](Canvas& t, const Affine2& local, Color colour) {
    ++painted;
    t.DrawImageRegion(img, {0, 0, 9, 7}, local, colour);
  };
  const struct {
    Affine2 map;
    Rect clip;
    bool made;
  } cases[] = {
      {{{2, 0}, {0, 2}, {100, 10}}, {}, false},             // right of the canvas
      {{{2, 0}, {0, 2}, {-20, 10}}, {}, false},             // left of it
      {{{2, 0}, {0, -2}, {10, -2}}, {}, false},             // above it, drawn upside down
      {{{2, 0}, {0, 2}, {10, 10}}, {40, 40, 20, 20}, false},  // beside the clip
      {{{2, 0}, {0, 2}, {-17.5f, 10}}, {}, true},           // its edge reaches in
      {{{2, 0}, {0, 2}, {10, 10}}, {20, 20, 20, 20}, true},
  };
  for (const auto& c : cases) {
    Canvas canvas(96, 80);
    canvas.Clear(Color::Bytes(20, 30, 40));
    const Image before = canvas.image();
    if (c.clip.w > 0) canvas.PushClip(c.clip);
    painted = 0;
    cache.Clear();
    EXPECT_TRUE(cache.Draw(canvas, c.map, {0, 0, 9, 7}, "checker", paint));
    EXPECT_EQ(painted, c.made ? 1 : 0) << c.map.t.x << "," << c.map.t.y;
    EXPECT_EQ(cache.size(), c.made ? 1u : 0u);
    EXPECT_EQ(canvas.image().pixels == before.pixels, !c.made) << "drawn where it shows, untouched elsewhere";
  }
}

TEST(PictureCache, TurnedMapsAndHugePicturesAreLeftToTheCaller) {
  PictureCache& cache = PictureCache::Get();
  Canvas c(64, 64);
  int painted = 0;
  auto paint = [&](Canvas&, const Affine2&, Color) { ++painted; };
  const Rect bounds{0, 0, 10, 10};
  EXPECT_FALSE(cache.Draw(c, Affine2::TRS({30, 30}, 0.3f, {2, 2}), bounds, "turned", paint));
  EXPECT_FALSE(cache.Draw(c, Affine2{{1000, 0}, {0, 1000}, {0, 0}}, bounds, "huge", paint));
  EXPECT_FALSE(cache.Draw(c, Affine2{{0, 0}, {0, 0}, {0, 0}}, bounds, "flat", paint));
  EXPECT_EQ(painted, 0);
  // A mirrored map (scale -1) is unturned: kept.
  EXPECT_TRUE(cache.Draw(c, Affine2{{-2, 0}, {0, 2}, {40, 5}}, bounds, "mirrored", paint));
  EXPECT_EQ(painted, 1);
}

TEST(PictureCache, RowsKnowTheirClearAndOpaqueStretches) {
  Picture p;
  p.image = MakeImage(8, 3);
  const uint32_t solid = PackPremultiplied(Color::Bytes(10, 20, 30)), other = PackPremultiplied(Color::Bytes(90, 0, 0));
  const uint32_t half = PackPremultiplied({1, 1, 1, 0.5f});
  // Row 0: clear; row 1: half, three opaque of two colours, half, opaque; row 2: one colour.
  const uint32_t row1[8] = {0, half, solid, other, solid, half, solid, 0};
  for (int x = 0; x < 8; ++x) p.image.At(x, 1) = row1[x], p.image.At(x, 2) = solid;
  p.Measure();
  EXPECT_EQ(p.rows[0].x1 - p.rows[0].x0, 0);
  EXPECT_EQ(p.rows[1].x0, 1);
  EXPECT_EQ(p.rows[1].x1, 7);
  EXPECT_EQ(p.rows[1].o0, 2);
  EXPECT_EQ(p.rows[1].o1, 5);
  EXPECT_FALSE(p.rows[1].uniform);
  EXPECT_TRUE(p.rows[2].uniform);
  EXPECT_FALSE(p.opaque);
  // Copied over a canvas: exactly source over, pixel by pixel.
  Canvas c(8, 3);
  c.Clear(Color::Bytes(200, 100, 50));
  const uint32_t under = c.image().At(0, 0);
  BlitPicture(c, p, 0, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.image().At(x, y), BlendOver(under, p.image.At(x, y))) << x << "," << y;
}

std::vector<std::string> g_drawn;

// A screen layer that fills the canvas with one colour, opaque or not, and says so.
struct Layer : Copyable<Layer>, Drawable {
  std::string tag;
  int order = 0;
  Color colour = Color::White();
  bool drawnCovered = false;
  void OnEnable() override { scene().GetService<RenderService>().Register(this, DrawSpace::Screen); }
  void OnDisable() override { scene().GetService<RenderService>().Unregister(this); }
  void Draw(Canvas& c, const Affine2&) override {
    g_drawn.push_back(tag);
    c.FillRect({0, 0, static_cast<float>(c.width()), static_cast<float>(c.height())}, colour);
    drawnCovered = colour.a >= 1;
  }
  int SortOrder() const override { return order; }
  bool CoveredCanvas() const override { return drawnCovered; }
};

Layer* AddLayer(Scene& s, const std::string& tag, int order, Color colour) {
  Layer* l = s.CreateObject(tag)->AddComponent<Layer>();
  l->tag = tag;
  l->order = order;
  l->colour = colour;
  return l;
}

std::string Drawn() {
  std::string out;
  for (const std::string& t : g_drawn) out += (out.empty() ? "" : ",") + t;
  g_drawn.clear();
  return out;
}

TEST(RenderService, WhatAnOpaqueLayerHidesIsLeftOutWhileItStillCovers) {
  Scene s;
  GameObject* cam = s.CreateObject("Main Camera");
  cam->AddComponent<Camera>()->backgroundColor = Color::Bytes(255, 0, 0);
  AddLayer(s, "under", 0, Color{0, 0, 1, 0.5f});
  Layer* cover = AddLayer(s, "cover", 1, Color::Bytes(0, 200, 0));
  AddLayer(s, "over", 2, Color{1, 1, 1, 0.25f});
  RenderService& rs = s.GetService<RenderService>();
  Canvas c(16, 16);
  auto plain = [&] {
    // What every layer drawn over the clear gives.
    Canvas p(16, 16);
    p.Clear(Color::Bytes(255, 0, 0));
    for (Color k : {Color{0, 0, 1, 0.5f}, cover->colour, Color{1, 1, 1, 0.25f}}) p.FillRect({0, 0, 16, 16}, k);
    return p.image().pixels;
  };
  rs.Render(c);
  EXPECT_EQ(Drawn(), "under,cover,over");
  rs.Render(c);
  EXPECT_EQ(Drawn(), "cover,over") << "beneath the cover: left out";
  EXPECT_TRUE(c.image().pixels == plain());
  // A fresh canvas gets the same frame: nothing beneath could show.
  Canvas fresh(16, 16);
  rs.Render(fresh);
  Drawn();
  EXPECT_TRUE(fresh.image().pixels == plain());
  // The cover turns translucent: the frame is drawn again in full, the same as plainly drawn.
  cover->colour = Color{0, 0.8f, 0, 0.5f};
  rs.Render(c);
  EXPECT_EQ(Drawn(), "cover,under,cover,over");
  EXPECT_TRUE(c.image().pixels == plain());
  rs.Render(c);
  EXPECT_EQ(Drawn(), "under,cover,over");
  // Gone altogether: nothing is left out.
  cover->colour = Color::Bytes(0, 200, 0);
  rs.Render(c);
  Drawn();
  cover->gameObject().SetActive(false);
  rs.Render(c);
  EXPECT_EQ(Drawn(), "under,over");
}

// A drawable that cannot tell what it draws.
struct Opaque : Copyable<Opaque>, Drawable {
  void OnEnable() override { scene().GetService<RenderService>().Register(this, DrawSpace::Screen); }
  void OnDisable() override { scene().GetService<RenderService>().Unregister(this); }
  void Draw(Canvas&, const Affine2&) override { g_drawn.push_back("opaque"); }
};

TEST(RenderService, AnIdleFrameIsNotDrawnAgainUntilSomethingChanges) {
  Scene s;
  GameObject* camObj = s.CreateObject("Main Camera");
  Camera* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 5;
  GameObject* o = s.CreateObject("sprite");
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Create(std::make_shared<const Image>(Checker(8, 8)), 8);
  RenderService& rs = s.GetService<RenderService>();
  rs.skipUnchanged = true;
  Canvas c(40, 60);
  rs.Render(c);
  EXPECT_FALSE(rs.lastUnchanged());
  const auto before = c.image().pixels;
  rs.Render(c);
  EXPECT_TRUE(rs.lastUnchanged());
  EXPECT_TRUE(c.image().pixels == before);
  // Each change is drawn once, then rests again.
  const std::vector<std::function<void()>> changes = {
      [&] { o->transform.localPosition = {0.5f, 0}; },
      [&] { sr->color = Color{1, 1, 1, 0.5f}; },
      [&] { sr->flipX = true; },
      [&] { cam->backgroundColor = Color::Bytes(9, 9, 9); },
      [&] { camObj->transform.localPosition = {1, 1}; },
      [&] { sr->sprite = Sprite::Create(std::make_shared<const Image>(Checker(4, 4)), 8); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    changes[i]();
    rs.Render(c);
    EXPECT_FALSE(rs.lastUnchanged()) << "change " << i;
    rs.Render(c);
    EXPECT_TRUE(rs.lastUnchanged()) << "change " << i;
  }
  // Another canvas is drawn; so is every frame while something cannot tell its look.
  Canvas other(40, 60);
  rs.Render(other);
  EXPECT_FALSE(rs.lastUnchanged());
  s.CreateObject("opaque")->AddComponent<Opaque>();
  for (int i = 0; i < 3; ++i) {
    rs.Render(c);
    EXPECT_FALSE(rs.lastUnchanged());
  }
  rs.skipUnchanged = false;
}

}  // namespace
}  // namespace bf
