/*
 * Draws a spring joint as a two-point line between two marker objects. OnCreate takes the rope
 * apart if the spring has no connected body. Otherwise Update moves the line's points each frame
 * and calls SetUp, which does its work once, until a lost connection clears isSet.
 */
#include "game/rope_solver.h"

#include <iostream>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "game/stage_space.h"

namespace bf {

namespace {
void SetPoint(LineRenderer& line, int i, Vec3 p) {
  // Grows a shorter line first, so index 0 or 1 exists before it is written.
  if (line.positionCount() < 2) line.SetPositionCount(2);
  line.SetPosition(i, p);
}
}  // namespace

void JointRopeSolver::OnCreate() {
  GameObject& go = gameObject();
  spring = go.GetComponent<SpringJoint2D>();
  if (!spring || !spring->connectedBody()) {
    // Tied to nothing: the object stays a free body without a rope.
    std::clog << kRopeNotConfigured << "\n";
    Scene& scene = go.scene();
    if (myAnchorTrans) scene.Destroy(myAnchorTrans.Get());
    if (visibleRope) scene.Destroy(visibleRope.Get());
    if (spring) scene.Destroy(spring.Get());
    scene.Destroy(this);
    return;
  }
  if (visibleRope) {
    Vec2 p = go.transform.position() + spring->anchor();
    float z = visibleRope->positionCount() > 0 ? visibleRope->GetPosition(0).z : 0;
    SetPoint(*visibleRope, 0, {p.x, p.y, z});
  }
}

void JointRopeSolver::SetUp() {
  if (isSet || !spring || !myAnchorTrans) return;
  Rigidbody2D* connected = spring->connectedBody();
  if (!connected) return;
  isSet = true;
  Scene& scene = gameObject().scene();
  myAnchorTrans->transform.localPosition = spring->anchor();
  myAnchorTrans->transform.z = kMarkerZ;
  // Drops the marker of an earlier connection, so tying the rope again does not pile up copies.
  if (targetAnchorTrans) scene.Destroy(targetAnchorTrans.Get());
  // The copy is a child of the connected body, so it follows that body's movement and rotation
  // without further work here.
  GameObject* copy = scene.Clone(*myAnchorTrans, &connected->gameObject());
  copy->transform.localPosition = spring->connectedAnchor();
  copy->transform.z = kMarkerZ;
  targetAnchorTrans = copy;
}

void JointRopeSolver::Update() {
  if (!visibleRope || !myAnchorTrans) return;
  Vec3 mine = WorldPoint3(*myAnchorTrans);
  SetPoint(*visibleRope, 0, mine);
  if (spring && spring->connectedBody()) {
    SetUp();
    if (targetAnchorTrans) SetPoint(*visibleRope, 1, WorldPoint3(*targetAnchorTrans));
  } else {
    // Loose: the far end hangs towards the world origin.
    isSet = false;
    // A near end at (2, 5) puts the loose end at (1.2, 3).
    SetPoint(*visibleRope, 1,
             {mine.x * kLooseEndFactor, mine.y * kLooseEndFactor, mine.z * kLooseEndFactor});
  }
}

void JointRopeSolver::RemapRefs(const RefRemap& m) {
  spring.Remap(m);
  visibleRope.Remap(m);
  myAnchorTrans.Remap(m);
  targetAnchorTrans.Remap(m);
}

}  // namespace bf
