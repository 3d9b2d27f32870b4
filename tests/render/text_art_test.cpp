// Fonts and code-built or SVG art.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/art.h"
#include "engine/render/font.h"

namespace bf {
namespace {

// Checks text drawing and code-built or SVG art by reading back single pixels and comparing
// picture pointers. A pixel is a packed 32-bit value with alpha in its top byte, which Alpha
// extracts, and its colours are premultiplied. Tests that use Fonts::Get() share one cache, so
// those that count its entries or bytes clear it first, and they skip when the font is absent. The
// failure tests build their own Fonts or ArtLibrary and capture stderr, so the shared fonts stay
// out of them.
uint8_t Alpha(const Image& img, int x, int y) { return img.At(x, y) >> 24; }

TEST(Fonts, RenderMeasureAndCache) {
  Fonts& f = Fonts::Get();
  if (!f.available()) GTEST_SKIP() << "no DejaVu font on this machine";
  EXPECT_NE(f.path(FontStyle::Normal).find("DejaVuSans"), std::string::npos);
  f.ClearCache();
  TextImage a = f.Render("Brimful", 32);
  ASSERT_FALSE(a.Empty());
  Vec2 m = f.Measure("Brimful", 32);
  EXPECT_EQ(static_cast<int>(m.x), a.image->width);
  EXPECT_EQ(static_cast<int>(m.y), a.image->height);
  EXPECT_GT(f.Measure("Brimful!!", 32).x, m.x);
  // Doubling the size should about double the width; 1.8 leaves slack for widths that do not scale
  // exactly.
  EXPECT_GT(f.Measure("Brimful", 64).x, m.x * 1.8f);
  EXPECT_GT(f.Measure("Brimful", 32, FontStyle::Bold).x, m.x);  // bold runs wider
  // The same request is the same picture; another style is another.
  EXPECT_EQ(f.Render("Brimful", 32).image, a.image);
  EXPECT_NE(f.Render("Brimful", 32, FontStyle::Bold).image, a.image);
  // The two entries are the normal and the bold render. The Measure calls in between, with other
  // texts and sizes, must add none.
  EXPECT_EQ(f.cacheSize(), 2u);
  // White, premultiplied ink.
  bool ink = false;
  for (uint32_t p : a.image->pixels) {
    uint32_t al = p >> 24;
    // White multiplied by its alpha gives that alpha in every channel, so a half-covered edge
    // pixel reads 0x80808080.
    ASSERT_EQ(p, al | (al << 8) | (al << 16) | (al << 24));
    ink = ink || al == 255;
  }
  EXPECT_TRUE(ink);
}

TEST(Fonts, TheCacheHoldsToItsByteBudgetLeastRecentlyUsedFirst) {
  Fonts& f = Fonts::Get();
  if (!f.available()) GTEST_SKIP() << "no DejaVu font on this machine";
  f.ClearCache();
  // The Fonts object outlives this test, so its budget is saved here and put back at the end.
  const size_t limit = f.cacheByteLimit;
  // A depth counting up: every text new, each shown once.
  const size_t one = f.Render("0m", 120).image->pixels.size() * 4;
  // Pixels take 4 bytes each, so the budget is ten pictures the size of "0m". The 199 labels below
  // cannot all fit, which forces evictions.
  f.cacheByteLimit = one * 10;
  TextImage keep = f.Render("keep", 120);
  for (int m = 1; m < 200; ++m) {
    f.Render(std::to_string(m) + "m", 120);
    // Asking again is what marks the entry as recently used. Without this call "keep" would become
    // the oldest entry and be dropped.
    f.Render("keep", 120);  // shown every frame: never the one to go
    ASSERT_LE(f.cacheBytes(), f.cacheByteLimit) << m;
  }
  // The local keep holds the first picture alive, so a redrawn one could not reuse its address and
  // the pointers would differ.
  EXPECT_EQ(f.Render("keep", 120).image, keep.image);
  EXPECT_LT(f.cacheSize(), 30u);
  // One text larger than the whole budget is still drawn.
  f.cacheByteLimit = 16;
  // 16 bytes is room for four pixels. The newest entry stays even when it alone exceeds the
  // budget, while all older ones go, hence the size of 1.
  EXPECT_FALSE(f.Render("bigger than the budget", 120).Empty());
  EXPECT_EQ(f.cacheSize(), 1u);
  f.cacheByteLimit = limit;
  f.ClearCache();
  EXPECT_EQ(f.cacheBytes(), 0u);
}

TEST(Fonts, LinesAreAlignedInTheirBlock) {
  Fonts& f = Fonts::Get();
  if (!f.available()) GTEST_SKIP() << "no DejaVu font on this machine";
  TextImage left = f.Render("WWWWWW\ni", 20, FontStyle::Normal, TextAlignment::Left);
  TextImage right = f.Render("WWWWWW\ni", 20, FontStyle::Normal, TextAlignment::Right);
  ASSERT_FALSE(left.Empty());
  EXPECT_EQ(left.lines, 2);
  // The last line adds its own measured height rather than a full line step: n lines take (n - 1)
  // * lineHeight plus one line's height.
  EXPECT_EQ(left.image->height, left.lineHeight + static_cast<int>(f.Measure("i", 20).y));
  // The short second line sits at the left or right end of the block.
  auto inkColumns = [](const TextImage& t) {
    int lo = t.image->width, hi = -1;
    // Starting at lineHeight skips the row of Ws, so just the "i" is measured.
    for (int y = t.lineHeight; y < t.image->height; ++y)
      for (int x = 0; x < t.image->width; ++x)
        if (Alpha(*t.image, x, y) > 100) lo = std::min(lo, x), hi = std::max(hi, x);
    return std::make_pair(lo, hi);
  };
  // Six Ws set the block's width, so a lone "i" pushed to one end stays well inside that outer
  // third.
  EXPECT_LT(inkColumns(left).second, left.image->width / 3);
  EXPECT_GT(inkColumns(right).first, right.image->width * 2 / 3);
  // An empty line in the middle still takes its height.
  EXPECT_EQ(f.Render("a\n\nb", 20).lines, 3);
  EXPECT_TRUE(f.Render("", 20).Empty());
}

TEST(Fonts, MissingFontDrawsNothingAndSaysSo) {
  testing::internal::CaptureStderr();
  Fonts none("/nonexistent/DejaVuSans.ttf", "");
  EXPECT_FALSE(none.available());
  EXPECT_TRUE(none.Render("hello", 20).Empty());
  EXPECT_TRUE(none.Render("hello", 20).Empty());
  EXPECT_EQ(none.Measure("hello", 20).x, 0);
  Canvas c(10, 10);
  // Drawing an empty text must be harmless, so callers need not test for a missing font first.
  DrawText(c, none.Render("x", 10), {5, 5}, TextAnchor::MiddleCenter, Color::White());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/nonexistent/DejaVuSans.ttf"), std::string::npos);
  // The first and last match coincide when the message occurs a single time, here after two
  // renders, a measure and a draw.
  EXPECT_EQ(err.find("font:"), err.rfind("font:"));  // said once, not per text
}

TEST(Fonts, BrokenFontFileIsNotACrash) {
  std::string path = (std::filesystem::temp_directory_path() / "bf_broken_font.ttf").string();
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // Fonts opens the file.
  std::ofstream(path) << "this is not a font";
  testing::internal::CaptureStderr();
  Fonts broken(path, path);
  EXPECT_TRUE(broken.Render("hello", 20).Empty());
  EXPECT_TRUE(broken.Render("hello", 20, FontStyle::Bold).Empty());
  testing::internal::GetCapturedStderr();
  std::filesystem::remove(path);
}

TEST(Fonts, AnchorsPlaceTheBlock) {
  EXPECT_EQ(AnchorFraction(TextAnchor::UpperLeft), (Vec2{0, 0}));
  EXPECT_EQ(AnchorFraction(TextAnchor::MiddleCenter), (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(AnchorFraction(TextAnchor::LowerRight), (Vec2{1, 1}));
  EXPECT_EQ(AnchorFraction(TextAnchor::MiddleLeft), (Vec2{0, 0.5f}));
  Image ink = MakeImage(10, 4, 0xFFFFFFFFu);
  // A hand-made block lets placement be checked without any font installed.
  TextImage t{std::make_shared<Image>(ink), 4, 3, 1};
  Canvas c(40, 40);
  // The anchor's fraction of the block's size is taken off the position: 20 - 1 * 10 = 10 and 20 -
  // 1 * 4 = 16. The ink covers x 10 to 19 and y 16 to 19, and the checks probe both sides of those
  // edges.
  DrawText(c, t, {20, 20}, TextAnchor::LowerRight, Color::White());
  EXPECT_EQ(Alpha(c.image(), 19, 19), 255);
  EXPECT_EQ(Alpha(c.image(), 10, 16), 255);
  EXPECT_EQ(Alpha(c.image(), 20, 19), 0);
  EXPECT_EQ(Alpha(c.image(), 9, 19), 0);
}

TEST(Art, ShapesFillTheirImage) {
  ShapeStyle style = ShapeStyle::Outlined(Color::Bytes(0, 255, 0), Color::Bytes(255, 0, 0), 4);
  Image rr = art::RoundedRect(100, 60, 20, style);
  ASSERT_EQ(rr.width, 100);
  ASSERT_EQ(rr.height, 60);
  EXPECT_EQ(Alpha(rr, 0, 0), 0);                                      // rounded corner
  EXPECT_EQ(rr.At(50, 30), PackPremultiplied(Color::Bytes(0, 255, 0)));  // fill
  EXPECT_EQ(rr.At(50, 1), PackPremultiplied(Color::Bytes(255, 0, 0)));   // outline inside the edge
  EXPECT_EQ(rr.At(1, 30), PackPremultiplied(Color::Bytes(255, 0, 0)));

  Image circle = art::Circle(50, ShapeStyle::Filled(Color::White()));
  double area = 0;
  // Summing alpha as a fraction counts edge pixels by their coverage, so the total approximates
  // the true area, about 1963 for a diameter of 50.
  for (uint32_t p : circle.pixels) area += (p >> 24) / 255.0;
  EXPECT_NEAR(area, kPi * 25 * 25, 20);

  Image star = art::Star(100, 5, 0.45f, style);
  EXPECT_EQ(star.At(50, 55), PackPremultiplied(Color::Bytes(0, 255, 0)));  // centre
  EXPECT_GT(Alpha(star, 50, 2), 200);                                         // the top tip
  EXPECT_EQ(Alpha(star, 2, 98), 0);                                           // between the legs

  // Points are fractions of the image size, with y running down. At row 30 the triangle reaches 15
  // pixels either side of x = 20, at row 5 only 2.5, so (2, 5) is outside.
  std::vector<Vec2> tri{{0.5f, 0}, {1, 1}, {0, 1}};
  Image t = art::Polygon(40, 40, tri, ShapeStyle::Filled(Color::White()));
  EXPECT_EQ(Alpha(t, 20, 30), 255);
  EXPECT_EQ(Alpha(t, 2, 5), 0);

  Image g = art::Gradient(4, 100, Color::Black(), Color::White());
  // The gradient runs from top to bottom. Its colours are grey, so the low byte stands for every
  // colour channel.
  EXPECT_LT(g.At(2, 1) & 0xFF, 10u);
  EXPECT_GT(g.At(2, 98) & 0xFF, 245u);
  EXPECT_NEAR(static_cast<int>(g.At(2, 50) & 0xFF), 128, 4);
}

// An opaque red upper half and a half-transparent blue lower half, so one picture tests scaling,
// position and premultiplying.
const char* kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20' viewBox='0 0 10 20'>"
    "<rect x='0' y='0' width='10' height='10' fill='#ff0000'/>"
    "<rect x='0' y='10' width='10' height='10' fill='#0000ff' fill-opacity='0.5'/></svg>";

TEST(Art, SvgRasterisedAtTheSizeAsked) {
  auto img = art::RasterizeSvg(kSvg, 40, 80);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->width, 40);
  EXPECT_EQ(img->height, 80);
  EXPECT_EQ(img->At(20, 20), PackPremultiplied(Color::Bytes(255, 0, 0)));
  Color half = UnpackPremultiplied(img->At(20, 60));  // premultiplied on the way in
  EXPECT_NEAR(half.a, 0.5f, 0.02f);
  EXPECT_NEAR(half.b, 1.0f, 0.02f);
  // The stored blue byte must equal the alpha byte; without premultiplying it would be 255 against
  // about 128.
  EXPECT_EQ((img->At(20, 60) >> 16) & 0xFF, img->At(20, 60) >> 24);
  // Kept in its aspect inside a wider box: centred, sides empty.
  auto wide = art::RasterizeSvg(kSvg, 80, 80);
  ASSERT_TRUE(wide.has_value());
  // The 10x20 picture scales by min(80 / 10, 80 / 20) = 4 to 40x80, leaving 20 empty columns on
  // each side.
  EXPECT_EQ(Alpha(*wide, 5, 40), 0);
  EXPECT_EQ(Alpha(*wide, 40, 20), 255);
}

TEST(Art, LibraryCachesByNameAndSizeAndReportsMissingFiles) {
  auto dir = std::filesystem::temp_directory_path() / "bf_art_test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "flag.svg") << kSvg;
  std::ofstream(dir / "broken.svg") << "<svg nonsense";
  ArtLibrary lib(dir.string());
  auto a = lib.Svg("flag", 10, 20);
  ASSERT_TRUE(a);
  EXPECT_EQ(lib.Svg("flag", 10, 20), a);
  auto b = lib.Svg("flag", 20, 40);
  ASSERT_TRUE(b);
  // Size is part of the cache key, so a new size gets its own picture instead of a stretched one.
  EXPECT_NE(b, a);
  EXPECT_EQ(b->width, 20);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(lib.Svg("missing", 10, 10));
  EXPECT_FALSE(lib.Svg("missing", 10, 10));
  EXPECT_FALSE(lib.Svg("broken", 10, 10));
  EXPECT_FALSE(lib.Svg("../etc/passwd", 10, 10));  // names never leave the art folder
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("missing.svg"), std::string::npos);
  EXPECT_EQ(err.find("missing.svg"), err.rfind("missing.svg"));  // reported once
  int made = 0;
  // The counter shows that the callback runs on a cache miss only; the second request returns the
  // stored picture.
  auto make = [&] { ++made; return art::Circle(8, ShapeStyle::Filled(Color::White())); };
  auto c1 = lib.Shape("dot", 8, 8, make);
  auto c2 = lib.Shape("dot", 8, 8, make);
  EXPECT_EQ(c1, c2);
  EXPECT_EQ(made, 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bf
