// Pictures kept at the pixel size they are shown: a stretched picture or a vector shape that
// sits still (its map unturned, its look the same) is drawn once into a picture of its own and
// then only copied, row by row, wholly opaque stretches as plain copies.
//
// What is drawn through the cache depends only on what is asked for now (the map, the look),
// never on earlier frames: the first frame of a screen and its thousandth show the same pixels.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"
#include "engine/render/sprite.h"

namespace bf {

// A drawn picture and, per row, where it is not clear and where it is wholly opaque.
struct Picture {
  Image image;
  struct Row {
    int x0 = 0, x1 = 0;  // pixels outside [x0, x1) are clear
    int o0 = 0, o1 = 0;  // [o0, o1) is opaque (empty when o0 == o1)
    bool uniform = false;  // [o0, o1) is one colour (a gradient running down): filled, not copied
  };
  std::vector<Row> rows;
  bool opaque = false;  // every pixel opaque
  // Fills rows and opaque from the pixels.
  void Measure();
};

// Draws the picture's pixels with its top left at pixel (x, y) over the canvas (source over,
// inside the clip), each multiplied by tint first.
void BlitPicture(Canvas& canvas, const Picture& picture, int x, int y, Color tint = Color::White());

class PictureCache {
 public:
  static PictureCache& Get();

  // Draws what paint(target, map', colour) draws for `map`, through a kept picture: map' is
  // map moved to the picture's own origin (its scale kept to 1/65536, its offset to 1/64 of a
  // pixel). `bounds` holds everything paint draws, in the space map maps from. `look` names
  // everything else paint depends on; `keep` (a texture, say) lives as long as the picture.
  // The tint's colour is painted in (colour: the tint at full alpha), its alpha multiplies
  // the picture as it is copied, so a fade reuses one picture. False, drawing nothing, where
  // the map turns or shears (a picture per angle would never be used twice) or the picture
  // would be too large: the caller draws directly then.
  using Paint = std::function<void(Canvas&, const Affine2&, Color)>;
  bool Draw(Canvas& canvas, const Affine2& map, Rect bounds, const std::string& look, const Paint& paint,
            Color tint = Color::White(), std::shared_ptr<const void> keep = {});

  // The kept picture Draw would copy for the same arguments, and where its top left would go,
  // if it is kept now (nothing is made, nothing counted); null otherwise. Drawn with a tint
  // of full alpha, its rows' opaque stretches replace whatever lies beneath them.
  std::shared_ptr<const Picture> Peek(const Affine2& map, Rect bounds, const std::string& look, Color tint, int& x,
                                      int& y);

  // Whether the last Draw that succeeded covered the whole canvas with opaque pixels.
  bool lastCoveredCanvas() const { return lastCovered_; }

  size_t bytes() const { return bytes_; }
  size_t size() const { return entries_.size(); }
  void Clear();
  size_t byteBudget = size_t{96} << 20;  // least recently used pictures go past this
  uint64_t hits = 0, misses = 0;

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const Picture> picture;
    std::shared_ptr<const void> keep;
  };
  // Where a picture for a draw goes and what it is kept under.
  struct Placement {
    Affine2 local;
    int ox = 0, oy = 0, w = 0, h = 0;
    Color colour;
    std::string key;
  };
  static bool Place(const Affine2& map, Rect bounds, Color tint, const std::string& look, Placement& p);
  std::list<Entry> lru_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> entries_;
  size_t bytes_ = 0;
  bool lastCovered_ = false;
  Placement place_, peek_;  // reused between calls
};

// Draws the used rect of a sprite's texture through pixelFromTexel: at its own size on whole
// pixels as it is; stretched or shrunk (unturned) from a picture kept at the size shown.
// True when what it drew put opaque pixels over the whole canvas.
bool DrawPicture(Canvas& canvas, const Sprite& sprite, const Affine2& pixelFromTexel, Color tint);

}  // namespace bf
