// Holds a fixed set of particle slots and fills them when its object becomes active.
#pragma once
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bf {

class Collider2D;
class FluidWorld;

class FluidEmitter : public Copyable<FluidEmitter> {
 public:
  FluidEmitter() = default;
  FluidEmitter(const FluidEmitter& o);  // a copy gets slots of its own

  // How many particles it holds (fixed once it has joined the liquid).
  int capacity = 100;
  // Where the particles appear, in this object's frame (z unused). Fewer positions than
  // slots: the rest wait unemitted; none at all: a square block around the origin.
  std::vector<Vec3> cupPos;
  // Spacing of that block when no positions are given (m).
  float blockSpacing = 0.09f;

  // Each activation (re)fills every slot at the positions, in that same frame, moving
  // with the body the emitter rides on.
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

  void Emit();
  // This emitter's slots in the scene's solver.
  int firstSlot() const { return rt_.first; }
  int count() const { return rt_.first < 0 ? 0 : rt_.count; }
  std::span<const Vec2> positions() const;
  bool emitted() const { return rt_.emitted; }
  // How many of its particles lie inside the collider's shape (outline counts as inside).
  int CountInside(const Collider2D& shape) const;

 private:
  void Join();
  struct Runtime {
    FluidWorld* world = nullptr;
    int first = -1;
    int count = 0;
    bool emitted = false;
  };
  Runtime rt_;
};

}  // namespace bf
