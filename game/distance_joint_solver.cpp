#include "game/distance_joint_solver.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "game/stage_space.h"

namespace bf {

void DistanceJointSolver::Update() {
  // A broken object loses its joint first; the line goes with the object.
  if (!joint || !myAnchor || !fixedPoint) return;
  Vec2 anchor = myAnchor->transform.localPosition;
  if (!(joint->anchor() == anchor)) joint->SetAnchor(anchor);
  if (!line) return;
  if (line->positionCount() < 2) line->SetPositionCount(2);
  line->SetPosition(0, WorldPoint3(*myAnchor));
  line->SetPosition(1, WorldPoint3(*fixedPoint));
}

void DistanceJointSolver::RemapRefs(const RefRemap& m) {
  myAnchor.Remap(m);
  fixedPoint.Remap(m);
  joint.Remap(m);
  line.Remap(m);
}

}  // namespace bf
