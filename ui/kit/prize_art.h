// Pictures and small motions the reward panel and the free-gift popup share: a soft glow
// behind a prize, a ring of light rays, a slot window, and a slow turn for the rays.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_graphic.h"

namespace bf {

namespace rewardart {

// A round glow: `inner` in the middle fading to clear at the edge.
Sprite Glow(int size, Color inner);

// A round white medallion with a soft rim, for a face shown on its own.
Sprite Medal(int size);
// A gold triangle pointing sideways (left when `pointsLeft`), size wide and 1.2 x size tall.
Sprite Pointer(int size, bool pointsLeft);
// The glass of a slot window: shade at the top and bottom edges, so the reel seems to turn
// on a drum, and a rim of `rim` colour `rimWidth` pixels wide.
Sprite ReelGlass(int width, int height, float radius, Color rim, float rimWidth);

}  // namespace rewardart

// Light rays around the middle of its rect, reaching its half width and fading outwards.
// Drawn ray by ray straight into the frame: a ring larger than the screen, turning every
// frame, costs only the pixels its rays cover.
class RayRing : public Copyable<RayRing, UIGraphic> {
 public:
  int rays = 12;
  float fill = 0.45f;  // share of each ray's slice of the ring its ray fills
  void DrawUI(Canvas& canvas, const UIDrawContext& ctx) override;
  bool HashLook(DrawHash& hash) const override;
  // A ring behind a card leaves alone what the card will cover.
  bool FillsUnderLater(const UIDrawContext& ctx, int canvasWidth, int canvasHeight) const override;
};

// Turns its object at a steady speed (radians per second of game time).
class RewardSpin : public Copyable<RewardSpin> {
 public:
  float speed = 0.35f;
  void Update() override;
};

}  // namespace bf
