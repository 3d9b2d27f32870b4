// Drawing the liquid: dots per emitter (to look at the particles) and the smooth surface.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/fluid/fluid_emitter.h"
#include "engine/fluid/liquid_surface.h"
#include "engine/render/render_service.h"

namespace bf {


// One emitter's particles as dots. The liquid surface reads its particles through it.
class FluidParticleRenderer : public Copyable<FluidParticleRenderer>, public Drawable {
 public:
  Ref<FluidEmitter> emitter;   // this object's emitter when left empty
  bool showDots = false;       // draw the dots (off: only a source for the surface)
  Color color = Color::Bytes(20, 60, 160);
  float dotRadius = 0;         // world radius of a dot; 0: the particle radius
  int sortingOrder = 9;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void RemapRefs(const RefRemap& m) override { emitter.Remap(m); }

  void Draw(Canvas& canvas, const Affine2& worldToPixel) override;
  bool HashFrame(DrawHash& hash, bool) override;
  int SortOrder() const override { return sortingOrder; }
  // Emitted particles of its emitter (appended).
  void Collect(std::vector<Vec2>& out) const;

 private:
  bool registered_ = false;
};
using ParticleRenderer = FluidParticleRenderer;

// The liquid as one smooth body, tinted by `color`, from the particles of the renderers
// and emitters it is given.
class FluidRenderer : public Copyable<FluidRenderer>, public Drawable {
 public:
  FluidRenderer() = default;
  FluidRenderer(const FluidRenderer& o);

  Color color = Color::Bytes(40, 130, 235);
  std::vector<Ref<FluidParticleRenderer>> particleRenderers;
  std::vector<Ref<FluidEmitter>> emitters;
  LiquidLook look;  // its colour is replaced by `color`
  int sortingOrder = 8;

  void OnEnable() override;
  void OnDisable() override;
  void RemapRefs(const RefRemap& m) override;

  void Draw(Canvas& canvas, const Affine2& worldToPixel) override;
  // Liquid at rest keeps its look: its particles do not move.
  bool HashFrame(DrawHash& hash, bool) override;
  bool PixelBounds(const Affine2& worldToPixel, Rect& pixels) override;
  int SortOrder() const override { return sortingOrder; }
  // The world positions it would draw this frame.
  const std::vector<Vec2>& Gather();

 private:
  bool registered_ = false;
  std::vector<Vec2> points_;
  LiquidScratch scratch_;
};

}  // namespace bf
