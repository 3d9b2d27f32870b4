/*
 * Ties the solver to the scene's physics world and fixed step.
 */
#include "engine/fluid/fluid_world.h"

#include "engine/physics/physics_world.h"

namespace bf {

FluidWorld::FluidWorld(Scene& scene) : physics_(scene.GetService<PhysicsWorld>()) {
  solver_.SetWorld(&physics_.world());
  // Captures this, so the object must not move.
  scene.AddSystem(Phase::Fixed, [this](float dt) { Step(dt); });
}

}  // namespace bf
