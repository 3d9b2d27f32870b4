// A distance joint drawn as a straight line from its anchor marker to its fixed point.
#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace bf {

class DistanceJoint2D;
class LineRenderer;

class DistanceJointSolver : public Copyable<DistanceJointSolver> {
 public:
  Ref<GameObject> myAnchor;    // the joint's anchor marker, a child of the joint's object
  Ref<GameObject> fixedPoint;  // the other end
  Ref<DistanceJoint2D> joint;
  Ref<LineRenderer> line;      // two points

  void Update() override;
  void RemapRefs(const RefRemap& m) override;
};

}  // namespace bf
