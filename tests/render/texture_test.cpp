// Pictures drawn when first wanted: they know their size before they are drawn, are drawn
// once for every copy, and come out as the same pixels as a picture drawn at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/render/art.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace bf {
namespace {

Image Dot() { return art::Circle(12, ShapeStyle::Outlined(Color::Bytes(200, 40, 40), Color::Black(), 2)); }

TEST(Texture, DrawsOnceWhenFirstWantedForEveryCopy) {
  int draws = 0;
  Texture later = Texture::Later(12, 12, [&] { ++draws; return Dot(); }, "dot");
  Sprite sprite = Sprite::Create(later, 12);
  Sprite copy = sprite;
  // Size, validity, identity and hashing need no pixels.
  EXPECT_TRUE(sprite.valid());
  EXPECT_EQ(sprite.textureRect().w, 12);
  EXPECT_FLOAT_EQ(sprite.size().y, 1.0f);
  EXPECT_EQ(copy.texture.id(), sprite.texture.id());
  EXPECT_TRUE(copy == sprite);
  EXPECT_FALSE(later.drawn());
  EXPECT_EQ(draws, 0);

  const Image* pixels = copy.texture.get();
  ASSERT_NE(pixels, nullptr);
  EXPECT_TRUE(sprite.texture.drawn());
  EXPECT_EQ(sprite.texture.get(), pixels);  // the copy's pixels are the original's
  EXPECT_EQ(later.image().get(), pixels);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(pixels->pixels, Dot().pixels);
  // Another picture drawn the same way is still another picture.
  Texture other = Texture::Later(12, 12, Dot);
  EXPECT_FALSE(other == later);
  EXPECT_NE(other.id(), later.id());
}

TEST(Texture, DrawnPicturesAndNoneKeepTheirOldMeaning) {
  auto img = std::make_shared<Image>(Dot());
  Texture ready = img;
  EXPECT_TRUE(ready.drawn());
  EXPECT_EQ(ready.get(), img.get());
  EXPECT_EQ(ready.id(), img.get());  // the key a kept picture had before
  EXPECT_TRUE(Texture(img) == ready);
  Texture none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.get(), nullptr);
  EXPECT_FALSE(Sprite::Create(none).valid());
  EXPECT_FALSE(Sprite::Create(Texture::Later(0, 10, Dot)).valid());  // nothing to show
}

TEST(Texture, APictureOfAnotherSizeThanPromisedShowsClearAndSaysSo) {
  Texture wrong = Texture::Later(20, 10, Dot, "cup/face");
  testing::internal::CaptureStderr();
  const Image& img = *wrong;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(img.width, 20);
  EXPECT_EQ(img.height, 10);
  for (uint32_t px : img.pixels) ASSERT_EQ(px, 0u);
  EXPECT_NE(err.find("cup/face drew 12x12, not the 20x10"), std::string::npos) << err;
}

// Drawn aside on another thread, or on this one while the other may be at it: the same pixels.
TEST(Texture, DrawnAsideTheSamePixels) {
  std::vector<Texture> aside;
  for (int i = 1; i <= 12; ++i)
    aside.push_back(Texture::Later(4 * i, 4 * i, [i] { return art::Star(4 * i, 5, 0.5f, ShapeStyle::Filled(Color::Bytes(250, 200, 40))); }));
  DrawAside(aside);
  EXPECT_EQ(aside[5]->pixels, art::Star(24, 5, 0.5f, ShapeStyle::Filled(Color::Bytes(250, 200, 40))).pixels);
  for (int n = 0; n < 2000 && !aside.back().drawn(); ++n) usleep(2000);
  for (int i = 1; i <= 12; ++i) {
    ASSERT_TRUE(aside[i - 1].drawn()) << i;
    EXPECT_EQ(aside[i - 1]->pixels, art::Star(4 * i, 5, 0.5f, ShapeStyle::Filled(Color::Bytes(250, 200, 40))).pixels) << i;
  }
}

TEST(Art, LaterSvgChecksTheFileNowAndDrawsItWhenWanted) {
  auto dir = std::filesystem::temp_directory_path() / ("bf_art_later_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "flag.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10' fill='#f00'/></svg>";
  std::ofstream(dir / "broken.svg") << "<svg nonsense";
  ArtLibrary lib(dir.string());
  Texture flag = lib.SvgLater("flag", 16, 32);
  ASSERT_TRUE(flag);
  EXPECT_FALSE(flag.drawn());
  EXPECT_EQ(flag.height(), 32);
  EXPECT_TRUE(lib.SvgLater("flag", 16, 32) == flag);  // one picture per name and size
  EXPECT_EQ(flag->pixels, lib.Svg("flag", 16, 32)->pixels);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(lib.SvgLater("missing", 10, 10));
  EXPECT_FALSE(lib.SvgLater("../etc/passwd", 10, 10));
  Texture broken = lib.SvgLater("broken", 10, 10);
  ASSERT_TRUE(broken);  // the text is only read as SVG when drawn
  const Image& clear = *broken;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(clear.width, 10);
  for (uint32_t px : clear.pixels) ASSERT_EQ(px, 0u);
  EXPECT_NE(err.find("missing.svg"), std::string::npos);
  EXPECT_NE(err.find("bad picture name"), std::string::npos);
  EXPECT_NE(err.find("broken.svg is not a usable SVG"), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bf
