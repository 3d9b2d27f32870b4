// The software raster target everything draws into: the window shows it, screenshots save it.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace bf {

// RGBA8 pixels, premultiplied alpha, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAABBGGRR (byte order R, G, B, A in memory)
  bool Empty() const { return width <= 0 || height <= 0; }

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A w x h image filled with one premultiplied pixel (0: transparent).
Image MakeImage(int w, int h, uint32_t fill = 0);

// How many pixels two pictures differ by (pictures of different sizes: every pixel of the
// larger). Read through a const image, a canvas is not counted as written.
size_t PixelsApart(const Image& a, const Image& b);

// A straight colour packed as a premultiplied pixel (what Image stores).
uint32_t PackPremultiplied(Color c);
// A straight-alpha RGBA8 pixel (as files store them) to premultiplied, and back.
uint32_t PremultiplyPixel(uint32_t straight);
uint32_t UnpremultiplyPixel(uint32_t premultiplied);
// A premultiplied pixel back to a straight colour (alpha 0 gives transparent black).
Color UnpackPremultiplied(uint32_t px);
// Source-over of one premultiplied pixel onto another.
inline uint32_t BlendOver(uint32_t dst, uint32_t src) {
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0 && src == 0) return dst;
  uint32_t inv = 255 - sa;
  uint32_t rb = (dst & 0x00FF00FFu) * inv + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ga = ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
  ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return src + (rb | ga);
}

// Source-over of n premultiplied pixels onto n others, each as BlendOver does it.
void BlendRow(uint32_t* dst, const uint32_t* src, int n);
// One premultiplied colour over n pixels, as BlendOver does it.
void BlendSolidRow(uint32_t* dst, uint32_t src, int n);
// The same with every source pixel multiplied by a straight colour first.
void BlendRow(uint32_t* dst, const uint32_t* src, int n, Color tint);

// How a filled shape is coloured: one colour, or a two-stop gradient in canvas pixels.
struct Paint {
  enum Kind { Solid, Linear, Radial } kind = Solid;
  Color c0 = Color::White();  // the colour (Solid), at p0 (Linear) or at the centre p0 (Radial)
  Color c1 = Color::White();  // at p1 (Linear) or at distance radius from p0 (Radial)
  Vec2 p0, p1;
  float radius = 1;
  static Paint Of(Color c) { return {Solid, c, c, {}, {}, 1}; }
  static Paint LinearGradient(Vec2 from, Color a, Vec2 to, Color b) { return {Linear, a, b, from, to, 1}; }
  static Paint RadialGradient(Vec2 centre, float r, Color inner, Color outer) {
    return {Radial, inner, outer, centre, centre, r};
  }
};

// What opaque drawing still to come will put over the canvas, row by row: a fill beneath it
// may leave those pixels alone, they are replaced anyway.
class RowCover {
 public:
  virtual ~RowCover() = default;
  // The covered runs of row y, as half-open [x0, x1) pairs, appended to runs in any order.
  virtual void Covered(int y, std::vector<std::pair<int, int>>& runs) const = 0;
  // The same cover for the pixels [x0, x1) x [y0, y1) only, cheaper to ask row by row there
  // (valid until the next call). Default: itself.
  virtual const RowCover& Within(int /*x0*/, int /*y0*/, int /*x1*/, int /*y1*/) const { return *this; }
};

// The pixels [x0, x1) of a row less the covered runs (any order: sorted here), as ordered runs.
void OpenRuns(int x0, int x1, std::vector<std::pair<int, int>>& covered, std::vector<std::pair<int, int>>& open);

// Which pixels of a canvas were written since its reader last took them: one run a row (a
// row's run spans everything written on it), so a reader copies or shows only those.
class RowDamage {
 public:
  // Nothing written, for a canvas of this many rows.
  void Reset(int height);
  // Pixels [x0, x1) x [y0, y1), already inside the canvas.
  void Add(int x0, int y0, int x1, int y1);
  // Every pixel of a canvas this wide: once so, marking again costs nothing until the reset.
  void AddAll(int width);
  bool all() const { return all_; }
  bool clean() const { return bottom_ <= top_; }
  // Every written row lies in [top, bottom).
  int top() const { return top_; }
  int bottom() const { return bottom_; }
  // The written run of row y, [first, second): empty when second <= first.
  std::pair<int, int> Row(int y) const { return rows_[static_cast<size_t>(y)]; }
  // Pixels in all the runs.
  int64_t pixels() const;

 private:
  std::vector<std::pair<int, int>> rows_;
  int top_ = 0, bottom_ = 0;
  bool all_ = false;
};

class Canvas {
 public:
  // Who follows what was written: the kept layer beneath what moves, and the screen.
  enum class Reader { Layer, Screen };

  Canvas() = default;
  Canvas(int width, int height);
  // A copy counts as written all over: what its readers saw was another canvas.
  Canvas(const Canvas& o) : image_(o.image_), clips_(o.clips_) { AllWritten(); }
  Canvas& operator=(const Canvas& o) {
    if (this != &o) {
      image_ = o.image_;
      clips_ = o.clips_;
      AllWritten();
    }
    return *this;
  }
  void Resize(int width, int height);
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Image& image() const { return image_; }
  // Writable pixels: all of them count as written (a writer that knows where it writes
  // asks TouchedImage instead).
  Image& image() {
    TouchAll();
    return image_;
  }
  // Writable pixels, for a writer that writes only inside r (canvas pixels, a little more is fine).
  Image& TouchedImage(Rect r) {
    Touch(r);
    return image_;
  }
  // What was written since `reader` last took it; the reader resets it once it has looked.
  RowDamage& damage(Reader reader) { return damage_[static_cast<int>(reader)]; }
  const RowDamage& damage(Reader reader) const { return damage_[static_cast<int>(reader)]; }
  // Marks pixels as written, for every reader (cut to the canvas).
  void Touch(int x0, int y0, int x1, int y1);
  void Touch(Rect r);
  void TouchAll() { Touch(0, 0, image_.width, image_.height); }

  // All coordinates in pixels, origin top left, y down. Colours are straight (not premultiplied).
  void Clear(Color c);
  void FillPolygon(std::span<const Vec2> points, Color c);  // simple polygon, anti-aliased edges
  void FillCircle(Vec2 center, float radius, Color c);
  void FillRect(Rect r, Color c);
  // The same, leaving alone the wholly covered pixels of `later` (nothing changes for a
  // drawing that then puts them there).
  void FillRect(Rect r, Color c, const RowCover* later);
  void StrokePolyline(std::span<const Vec2> points, float width, Color c, bool closed = false);
  // Maps image texel space ([0,w] x [0,h], y down) through pixelFromImage; tint multiplies.
  void DrawImage(const Image& img, const Affine2& pixelFromImage, Color tint);
  void PushClip(Rect r);  // intersects with the current clip
  void PopClip();

  // Several contours filled as one shape (non-zero winding: a contour wound against the
  // others cuts a hole; contours wound alike join).
  void FillPath(std::span<const std::vector<Vec2>> contours, const Paint& paint);
  void FillPolygon(std::span<const Vec2> points, const Paint& paint);
  // A stroke whose width runs from widths[i] at point i (as many widths as points); round joins.
  void StrokePolyline(std::span<const Vec2> points, std::span<const float> widths, Color c,
                      bool closed = false);
  void StrokeCircle(Vec2 center, float radius, float width, Color c);
  // The whole image stretched over dst (pixels), tinted.
  void DrawImage(const Image& img, Rect dst, Color tint);
  // Only the texels of source (y down; [0,source.w] x [0,source.h] is what the map takes).
  void DrawImageRegion(const Image& img, Rect source, const Affine2& pixelFromRegion, Color tint);
  // The clip in force (the canvas when none is pushed), in whole pixels.
  Rect clip() const;
  int clipDepth() const { return static_cast<int>(clips_.size()); }

 private:
  struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
  };
  PixelBox ClipBox() const;
  // Every reader starts again from all pixels written.
  void AllWritten();
  Image image_;
  std::vector<Rect> clips_;
  RowDamage damage_[2];
};

// Geometry shared by the drawers.
// The signed area (positive when the points turn from +x towards +y).
float SignedArea(std::span<const Vec2> points);
// A regular polygon standing for a circle; segments 0 picks enough for its size in pixels.
std::vector<Vec2> CirclePolygon(Vec2 centre, float radius, int segments = 0);
// Axis-aligned bounds of points (an empty rect at the origin for none).
Rect BoundsOf(std::span<const Vec2> points);

// A map that is nearly unscaled and unrotated, moved onto whole pixels (crisp text and icons);
// any other map unchanged.
Affine2 SnapToPixels(const Affine2& m, float scaleTolerance = 0.02f);

// Writes a PNG; false (and a line on stderr) when the file cannot be written.
bool SavePng(const Image& img, const std::string& path);
// Reads any picture SDL2_image knows (PNG, SVG at its own size, ...) as premultiplied
// pixels; nothing (and a line on stderr) when it cannot be read.
std::optional<Image> LoadImageFile(const std::string& path);

}  // namespace bf
