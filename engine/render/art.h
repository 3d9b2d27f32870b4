// Vector art into textures: shapes built in code and SVG files from content/art, rasterised
// once at the size they are shown and kept in a small cache keyed by name and size.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"

namespace bf {

// Fill and outline of a code-built shape. The outline lies inside the shape's edge.
struct ShapeStyle {
  Paint fill = Paint::Of(Color::White());
  Color outline = Color::Clear();
  float outlineWidth = 0;  // pixels
  static ShapeStyle Filled(Color c) { return {Paint::Of(c), Color::Clear(), 0}; }
  static ShapeStyle Outlined(Color fillColor, Color line, float width) {
    return {Paint::Of(fillColor), line, width};
  }
};

namespace art {

// Art is small: a FIFO, a device or a runaway file is refused before it is opened.
inline constexpr std::uintmax_t kArtFileLimit = 4u << 20;

// Each returns a width x height image with the shape filling it (premultiplied pixels).
Image RoundedRect(int width, int height, float radius, const ShapeStyle& style);
Image Circle(int diameter, const ShapeStyle& style);
// A star with `points` tips; innerRatio is the inner radius over the outer one.
Image Star(int size, int points, float innerRatio, const ShapeStyle& style);
// Points in 0..1 of the image (x right, y down), scaled to width x height.
Image Polygon(int width, int height, std::span<const Vec2> unitPoints, const ShapeStyle& style);
// A top-to-bottom (vertical) or left-to-right gradient filling the whole image.
Image Gradient(int width, int height, Color from, Color to, bool vertical = true);

// Outline points of shapes in pixels (for callers that fill them on a canvas themselves).
std::vector<Vec2> RoundedRectPoints(Rect r, float radius, int segmentsPerCorner = 0);
std::vector<Vec2> StarPoints(Vec2 centre, float outer, float inner, int points);
std::vector<Vec2> CirclePoints(Vec2 centre, float radius, int segments = 0);

// An SVG text rasterised to width x height through SDL2_image; nothing (and a line on
// stderr) for a missing or broken file.
std::optional<Image> RasterizeSvg(const std::string& svgText, int width, int height);
std::optional<Image> RasterizeSvgFile(const std::string& path, int width, int height);

}  // namespace art

class ArtLibrary {
 public:
  // content/art of the source tree or of the working folder (see art.cpp).
  static ArtLibrary& Get();
  explicit ArtLibrary(std::string artDir);

  const std::string& directory() const { return dir_; }
  // content/art/<name>.svg at this size; null when missing or broken (reported once).
  std::shared_ptr<const Image> Svg(const std::string& name, int width, int height);
  // The same picture drawn when first wanted. A bad name or a file that is missing, not
  // regular or too large is found now (null, reported once); a text that does not draw as
  // SVG is found when drawn (a line on stderr, the picture clear).
  Texture SvgLater(const std::string& name, int width, int height);
  // A code-built picture cached under name and size; make runs on the first request only.
  std::shared_ptr<const Image> Shape(const std::string& name, int width, int height,
                                     const std::function<Image()>& make);
  // The same picture, made when first wanted (make must give width x height).
  Texture ShapeLater(const std::string& name, int width, int height, std::function<Image()> make);
  size_t cacheSize() const { return cache_.size() + later_.size(); }
  void Clear() {
    cache_.clear();
    later_.clear();
  }
  size_t cacheLimit = 512;

 private:
  using Key = std::tuple<std::string, int, int>;
  std::shared_ptr<const Image> Remember(const Key& k, std::shared_ptr<const Image> img);
  std::string dir_;
  // Where content/art/<name>.svg is, or "" (reported once) when it cannot be used.
  std::string UsableFile(const std::string& name);
  std::map<Key, std::shared_ptr<const Image>> cache_;
  std::map<Key, Texture> later_;
  std::map<std::string, bool> reported_;
};

}  // namespace bf
