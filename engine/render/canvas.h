// The software raster target everything draws into: the window shows it, screenshots save it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace bf {

// RGBA8 pixels, premultiplied alpha, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAABBGGRR (byte order R, G, B, A in memory)
  bool Empty() const { return width <= 0 || height <= 0; }
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height);
  void Resize(int width, int height);
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Image& image() const { return image_; }
  Image& image() { return image_; }

  // All coordinates in pixels, origin top left, y down. Colours are straight (not premultiplied).
  void Clear(Color c);
  void FillPolygon(std::span<const Vec2> points, Color c);  // simple polygon, anti-aliased edges
  void FillCircle(Vec2 center, float radius, Color c);
  void FillRect(Rect r, Color c);
  void StrokePolyline(std::span<const Vec2> points, float width, Color c, bool closed = false);
  // Maps image texel space ([0,w] x [0,h], y down) through pixelFromImage; tint multiplies.
  void DrawImage(const Image& img, const Affine2& pixelFromImage, Color tint);
  void PushClip(Rect r);  // intersects with the current clip
  void PopClip();

 private:
  Image image_;
  std::vector<Rect> clips_;
};

// Writes a PNG; false (and a line on stderr) when the file cannot be written.
bool SavePng(const Image& img, const std::string& path);

}  // namespace bf
