#include "game/bypass_particle_object_render.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fluid/fluid_emitter.h"  // the renderer header needs it
#include "engine/fluid/fluid_renderer.h"
#include "engine/fluid/fluid_world.h"

namespace bf {

void BypassParticleObjectRender::OnCreate() {
  renderer = gameObject().GetComponent<FluidParticleRenderer>();
  FluidParticleRenderer* r = renderer.Get();
  if (!r) return;
  // The particle renderer is this engine's particle material: "_Color" and "_RadiusScale".
  r->color = particleColor;
  r->dotRadius = radiusScale * scene().GetService<FluidWorld>().solver().settings().radius;
}

void BypassParticleObjectRender::RemapRefs(const RefRemap& m) { renderer.Remap(m); }

}  // namespace bf
