// Draws liquid as one smooth body: each particle adds a soft bump to a field, and the
// surface is where the field crosses a threshold, anti-aliased over about one pixel.
#pragma once
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace bf {

struct LiquidLook {
  Color color = Color::Bytes(40, 130, 235);  // straight colour of the body of the liquid
  float reach = 0.12f;      // world radius of one particle's bump (m)
  float threshold = 0.25f;  // field level of the surface (a lone particle's peak is 1)
  float rim = 3.0f;         // width of the lighter rim just inside the surface (pixels)
  float rimLight = 0.5f;    // how far the rim goes towards white
  float depthShade = 0.18f; // how much darker the liquid gets away from its surface
};

// Scratch memory kept between frames so drawing allocates nothing once warm.
struct LiquidScratch {
  std::vector<float> field;
};

// Blends the liquid of `points` (world positions) into img through worldToPixel.
void DrawLiquidSurface(Image& img, const Affine2& worldToPixel, std::span<const Vec2> points, const LiquidLook& look,
                       LiquidScratch& scratch);

// Solid dots, one per particle (for looking at the particles themselves).
void DrawParticleDots(Image& img, const Affine2& worldToPixel, std::span<const Vec2> points, float radius,
                      Color color);

}  // namespace bf
