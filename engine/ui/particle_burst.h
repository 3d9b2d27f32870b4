// Particle bursts: a handful of coloured bits thrown out at once, for confetti, sparkles
// and touch effects. Under a UI canvas it draws with the canvas (canvas units); anywhere
// else it draws in the world (world units) through the render service.
//
// Each particle starts at the object's origin with a random direction inside the spread,
// a random speed, lifetime, size and one of the colours (all from scene.random, so a seeded
// run repeats), falls with gravity, slows with drag, and fades and shrinks as it ages.
// Particles move in the object's own space, so moving the object carries them.
#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_service.h"
#include "engine/ui/ui_graphic.h"

namespace bf {

class ParticleBurst : public Copyable<ParticleBurst, UIGraphic>, public Drawable {
 public:
  ParticleBurst() { raycastTarget = false; }
  ParticleBurst(const ParticleBurst& o);

  int count = 20;
  Vec2 speed{300, 900};        // units per second, min..max
  Vec2 lifetime{0.6f, 1.2f};   // seconds, min..max
  Vec2 size{10, 24};           // units, min..max
  float directionDegrees = 90; // the middle of the spread (90: up)
  float spreadDegrees = 360;   // the whole spread
  Vec2 gravity{0, -1500};      // units per second squared
  float drag = 1;              // share of the speed lost per second
  bool fadeOut = true;
  bool shrink = false;
  bool circles = false;        // squares (turning) unless set
  std::vector<Color> colors{Color::White()};
  bool playOnEnable = false;
  int sortingOrder = 0;        // world bursts only

  // Throws out `count` new particles (those still flying keep flying).
  void Play();
  void Clear() { particles_.clear(); }
  bool IsPlaying() const { return !particles_.empty(); }
  size_t particleCount() const { return particles_.size(); }

  struct Particle {
    Vec2 position, velocity;
    float age = 0, life = 1, size = 10, angle = 0, spin = 0;
    Color color;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void DrawUI(Canvas& canvas, const UIDrawContext& ctx) override;
  // Nothing in the air draws nothing; flying particles change every frame.
  bool HashLook(DrawHash&) const override { return particles_.empty(); }
  // World drawing (only when not under a canvas).
  void Draw(Canvas& canvas, const Affine2& worldToPixel) override;
  // Under a canvas it draws with the canvas; in the world only flying bits change.
  bool HashFrame(DrawHash&, bool) override { return !inWorld_ || particles_.empty(); }
  int SortOrder() const override { return sortingOrder; }

 private:
  void DrawParticles(Canvas& canvas, const Affine2& pixelFromLocal, float alpha) const;
  std::vector<Particle> particles_;
  bool inWorld_ = false;
};

}  // namespace bf
