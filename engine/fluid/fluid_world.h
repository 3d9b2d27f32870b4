// The scene's liquid: one solver over the physics world, stepped after physics each fixed step.
#pragma once
#include <span>

#include "engine/core/scene.h"
#include "engine/fluid/fluid_solver.h"

namespace bf {

class PhysicsWorld;

class FluidWorld : public Service {
 public:
  // Makes the physics world first, so its step (and its callbacks) run before the liquid's.
  explicit FluidWorld(Scene& scene);

  FluidSolver& solver() { return solver_; }
  const FluidSolver& solver() const { return solver_; }
  FluidSettings& settings() { return solver_.mutableSettings(); }
  // Every slot of every emitter; slots not emitted yet sit at kParkedPosition.
  std::span<const Vec2> positions() const { return solver_.positions(); }
  PhysicsWorld& physics() { return physics_; }

  // One fixed step (what the registered system runs).
  void Step(float dt) { solver_.Step(dt); }

 private:
  PhysicsWorld& physics_;
  FluidSolver solver_;
};

}  // namespace bf
