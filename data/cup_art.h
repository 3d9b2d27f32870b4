// Cups drawn from their shape: the picture in menus and the two layers the cup wears in
// play (the glass behind the liquid, the walls and print in front of it), all from one
// painter so a cup looks the same everywhere.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "data/cup_shape.h"
#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace bf {

enum class CupPattern { None, Stripes, Dots, Stars, Hearts, Waves, Facets, Checks, Flames, Bubbles };

struct CupPaint {
  Color body = Color::Bytes(250, 250, 252);          // walls, handle, stem
  Color glass = Color::Bytes(222, 240, 255, 110);    // seen through, behind the liquid
  Color ink = Color::Bytes(43, 52, 64);              // every outline (the game's one ink)
  Color trim = Color::Bytes(255, 255, 255);          // the rim band
  CupPattern pattern = CupPattern::None;
  Color print = Color::Bytes(255, 255, 255, 150);    // the pattern on the glass
  bool gem = false;                                  // a jewel on the front (top grade)
};

std::optional<CupPattern> CupPatternNamed(std::string_view name);
std::string CupPatternNames();

enum CupLayer : unsigned { kCupBack = 1, kCupLiquid = 2, kCupFront = 4, kCupAll = 7 };

// Pixels per metre and the margin of the in-play layers.
inline constexpr float kCupLayerPixelsPerUnit = 128;
inline constexpr float kCupLayerMargin = 0.06f;

struct CupPicture {
  Image image;
  Vec2 pivot;  // where the cup's origin falls, normalised from the bottom left
};

// One or more layers at `pixelsPerUnit`, sized to the cup's bounds plus `margin` metres.
CupPicture DrawCupLayers(const CupShape& shape, const CupPaint& paint, Color liquid, unsigned layers,
                         float pixelsPerUnit, float margin);
// The menu picture: every layer with a resting liquid, centred in size x size.
Image DrawCupPicture(const CupShape& shape, const CupPaint& paint, Color liquid, int size);

// The menu picture in one colour, its glass as solid as its walls: locked cups.
Image DrawCupSilhouette(const Image& picture, Color color);

}  // namespace bf
