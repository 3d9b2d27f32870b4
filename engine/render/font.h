// Text pictures: DejaVu found at start, lines rasterised by SDL2_ttf into cached white images
// that drawers tint. Without a font a line goes to stderr once and text simply does not draw.
#pragma once
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace bf {

enum class FontStyle { Normal, Bold };
enum class TextAlignment { Left, Center, Right };
// Which point of the text block sits at the drawing position.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
// The anchor as a fraction of the block: (0,0) upper left, (1,1) lower right (y down).
Vec2 AnchorFraction(TextAnchor a);

// A rendered text block: white, premultiplied, lines ('\n') aligned within the widest line.
struct TextImage {
  std::shared_ptr<const Image> image;  // null for empty text or no font
  int lineHeight = 0;                  // pixels from one baseline to the next
  int ascent = 0;                      // top of the block to the first baseline
  int lines = 0;
  bool Empty() const { return !image || image->Empty(); }
};

class Fonts {
 public:
  // The game's fonts, searched once in the standard places (see font.cpp).
  static Fonts& Get();
  // Fonts from explicit files (tests); an empty or missing path means no font of that style.
  Fonts(std::string regularPath, std::string boldPath);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Looks for a file in the standard font folders (DejaVu first); "" when none is found.
  static std::string FindFontFile(const std::string& fileName);

  bool available() const;  // a regular face opened
  const std::string& path(FontStyle style) const;

  // Cached by text, size and style (and alignment for several lines). pixelSize is the
  // font's point size at 1 pixel per point; clamped to 1..512.
  TextImage Render(const std::string& utf8, int pixelSize, FontStyle style = FontStyle::Normal,
                   TextAlignment align = TextAlignment::Left);
  // Size in pixels of what Render makes, without rasterising (0,0 without a font).
  Vec2 Measure(const std::string& utf8, int pixelSize, FontStyle style = FontStyle::Normal);
  int LineHeight(int pixelSize, FontStyle style = FontStyle::Normal);

  size_t cacheSize() const { return cache_.size(); }
  size_t cacheBytes() const { return cacheBytes_; }
  void ClearCache();
  // The cache keeps at most this many texts and this many bytes of pictures (least recently
  // used go first): texts that change all the time (a depth counting up, scrambling digits)
  // would otherwise fill memory with pictures that are never shown again.
  size_t cacheLimit = 1024;
  size_t cacheByteLimit = size_t{16} << 20;

 private:
  struct Face;
  Face* FaceFor(int pixelSize, FontStyle style);
  using Key = std::tuple<std::string, int, int, int>;
  std::string paths_[2];
  bool warned_[2] = {false, false};
  bool ttfStarted_ = false;
  // Font files' bytes, kept for the faces opened from them (they outlive every face).
  std::map<std::string, std::vector<char>> bytes_;
  const std::vector<char>& FileBytes(const std::string& file);
  std::map<std::pair<int, int>, std::unique_ptr<Face>> faces_;
  std::list<Key> lru_;
  std::map<Key, std::pair<TextImage, std::list<Key>::iterator>> cache_;
  size_t cacheBytes_ = 0;
};

// Draws a text block with its anchor at pos (canvas pixels), tinted by color.
void DrawText(Canvas& canvas, const TextImage& text, Vec2 pos, TextAnchor anchor, Color color);

}  // namespace bf
