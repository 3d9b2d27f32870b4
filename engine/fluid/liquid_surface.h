// Draws liquid as one smooth body: each particle adds a soft bump to a field, and the
// surface is where the field crosses a threshold, anti-aliased over about one pixel. The
// body is translucent and a little deeper inside; a lighter line runs along the surface,
// and a highlight under the surface where it faces up, so a level and a stream both read
// as water. Only the tiles the bumps reach are touched: the cost follows the particles.
#pragma once
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace bf {

struct LiquidLook {
  Color color = Color::Bytes(40, 130, 235);  // straight colour of the liquid (its alpha scales all)
  float reach = 0.12f;      // world radius of one particle's bump (m)
  float threshold = 0.25f;  // field level of the surface (a lone particle's peak is 1)
  float bodyAlpha = 0.68f;  // the body of the liquid lets the scene show through
  float depthShade = 0.14f; // how much darker the liquid gets away from its surface
  float line = 0.02f;       // width of the lighter surface line (m)
  float lineLight = 0.6f;   // how far the line goes towards white
  float lineAlpha = 0.95f;
  float highlight = 0.06f;  // width of the highlight under a surface that faces up (m)
  float highlightLight = 0.45f;
};

// Scratch memory kept between frames so drawing allocates nothing once warm: a field as
// large as the image, and the tiles the last drawing touched (cleared after each use).
struct LiquidScratch {
  std::vector<float> field;
  std::vector<uint8_t> marked;
  std::vector<int> tiles;
  int width = 0, height = 0;
};

// Blends the liquid of `points` (world positions) into img through worldToPixel.
void DrawLiquidSurface(Image& img, const Affine2& worldToPixel, std::span<const Vec2> points, const LiquidLook& look,
                       LiquidScratch& scratch);

// Solid dots, one per particle (for looking at the particles themselves).
void DrawParticleDots(Image& img, const Affine2& worldToPixel, std::span<const Vec2> points, float radius,
                      Color color);

}  // namespace bf
