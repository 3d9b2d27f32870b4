/*
 * Ties a range of solver slots to one object's lifetime. Join takes the range the first time
 * OnCreate or Emit needs it, and later calls return at once. Emit then writes or parks every slot
 * on each activation, and OnDestroy hands the range back.
 */
#include "engine/fluid/fluid_emitter.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/fluid/fluid_world.h"
#include "engine/physics/physics.h"

namespace bf {

// rt_ is left at its defaults: with a copied range, two emitters would write and release the same
// slots.
FluidEmitter::FluidEmitter(const FluidEmitter& o)
    : Copyable<FluidEmitter>(o), capacity(o.capacity), cupPos(o.cupPos), blockSpacing(o.blockSpacing) {}

void FluidEmitter::Join() {
  if (rt_.world) return;
  rt_.world = &scene().GetService<FluidWorld>();
  rt_.count = std::max(0, capacity);
  rt_.first = rt_.world->solver().Allocate(rt_.count);
}

void FluidEmitter::OnCreate() { Join(); }

void FluidEmitter::OnEnable() { Emit(); }

void FluidEmitter::OnDestroy() {
  if (rt_.world && rt_.first >= 0) rt_.world->solver().Release(rt_.first, rt_.count);
  rt_.first = -1;
  rt_.emitted = false;
}

void FluidEmitter::Emit() {
  Join();
  FluidSolver& s = rt_.world->solver();
  const Affine2 m = gameObject().transform.WorldMatrix();
  Rigidbody2D* rb = gameObject().GetComponentInParent<Rigidbody2D>();
  // Side of the smallest square that holds the count: 100 slots give 10, so at spacing 0.09 the
  // first particle sits at (-0.405, -0.405).
  const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(rt_.count)))));
  for (int k = 0; k < rt_.count; ++k) {
    Vec2 local;
    if (!cupPos.empty()) {
      if (k >= static_cast<int>(cupPos.size())) {
        s.Park(rt_.first + k);
        continue;
      }
      local = {cupPos[k].x, cupPos[k].y};
    } else {
      local = Vec2{static_cast<float>(k % side) - (side - 1) * 0.5f, static_cast<float>(k / side) - (side - 1) * 0.5f} *
              blockSpacing;
    }
    Vec2 at = m.Apply(local);
    s.Emit(rt_.first + k, at, rb ? rb->GetPointVelocity(at) : Vec2{});
  }
  rt_.emitted = true;
}

std::span<const Vec2> FluidEmitter::positions() const {
  if (!rt_.world || rt_.first < 0) return {};
  return rt_.world->solver().positions().subspan(rt_.first, rt_.count);
}

int FluidEmitter::CountInside(const Collider2D& shape) const {
  int n = 0;
  for (Vec2 p : positions()) n += shape.OverlapPoint(p) ? 1 : 0;
  return n;
}

}  // namespace bf
