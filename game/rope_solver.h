// A spring joint drawn as a rope: keeps the rope's two points on the joint's ends every
// frame, sets up the end markers once per connected body, and draws a loose end when the
// body it was tied to has gone (broken, say).
#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace bf {

class SpringJoint2D;
class LineRenderer;

inline constexpr const char* kRopeNotConfigured = "ROPE NOT CONFIGURED work as simple ballon";

class JointRopeSolver : public Copyable<JointRopeSolver> {
 public:
  static constexpr float kMarkerZ = -0.3f;        // in front of the sprites
  static constexpr float kLooseEndFactor = 0.6f;  // from the world origin

  Ref<SpringJoint2D> spring;
  Ref<LineRenderer> visibleRope;      // two points (authored)
  Ref<GameObject> myAnchorTrans;      // marker at the joint's anchor (authored, a child)
  Ref<GameObject> targetAnchorTrans;  // its copy on the connected body, made by SetUp
  bool isSet = false;

  void OnCreate() override;
  void Update() override;
  void SetUp();
  void RemapRefs(const RefRemap& m) override;
};

}  // namespace bf
