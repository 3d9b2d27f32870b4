// Pushes a particle colour and dot radius onto the particle renderer of its object (the
// liquid's look for that emitter).
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace bf {

class FluidParticleRenderer;

class BypassParticleObjectRender : public Copyable<BypassParticleObjectRender> {
 public:
  std::string shader;                   // not used
  Color particleColor = Color::White();
  float radiusScale = 1;                // times the liquid's particle radius
  Ref<FluidParticleRenderer> renderer;  // taken at creation

  void OnCreate() override;
  void RemapRefs(const RefRemap& m) override;
};

}  // namespace bf
