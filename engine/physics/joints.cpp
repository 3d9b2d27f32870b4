/*
 * Holds the joint settings and passes changes on to the physics world. Setters ignore an unchanged
 * value; otherwise they store it, raise the version and mark the world dirty. The Box2D joint is
 * reached through joint(), which syncs first so that pending changes are taken in.
 */
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace bf {

PhysicsWorld* Joint2D::Link() const { return PhysicsWorld::LinkOf(this); }

Joint2D::~Joint2D() {
  if (rt_.v.world) rt_.v.world->Unregister(this);
}

void Joint2D::OnCreate() { Link(); }
void Joint2D::OnEnable() {
  if (rt_.v.world) rt_.v.world->MarkDirty();
}
void Joint2D::OnDisable() {
  if (rt_.v.world) rt_.v.world->MarkDirty();
}
void Joint2D::OnDestroy() {
  if (rt_.v.world) rt_.v.world->Unregister(this);
}

void Joint2D::Changed() {
  ++rt_.v.version;
  if (rt_.v.world) rt_.v.world->MarkDirty();
}

void Joint2D::SetConnectedBody(Rigidbody2D* rb) {
  if (connected_.Get() == rb) return;
  connected_.Reset(rb);
  rt_.v.configured = false;  // a new partner: measure the distance again
  Changed();
}

// Leaves configured alone, so moving an anchor does not ask for a new automatic distance.
void Joint2D::SetAnchor(Vec2 a) {
  if (a == anchor_) return;
  anchor_ = a;
  Changed();
}

void Joint2D::SetConnectedAnchor(Vec2 a) {
  if (a == connectedAnchor_) return;
  connectedAnchor_ = a;
  Changed();
}

void Joint2D::SetEnableCollision(bool e) {
  if (e == enableCollision_) return;
  enableCollision_ = e;
  Changed();
}

void Joint2D::SetDistance(float d) {
  // Cleared before the equality test, so setting the value already held still turns automatic
  // measuring off.
  autoConfigureDistance_ = false;
  if (d == distance_) return;
  distance_ = d;
  Changed();
}

void Joint2D::SetAutoConfigureDistance(bool a) {
  if (a == autoConfigureDistance_) return;
  autoConfigureDistance_ = a;
  // Switching the automatic mode back on must forget the earlier measurement.
  rt_.v.configured = false;
  Changed();
}

// Looks only at the joint's own object, unlike a collider, which also searches its ancestors.
Rigidbody2D* Joint2D::attachedRigidbody() const {
  return owner() ? owner()->GetComponent<Rigidbody2D>() : nullptr;
}

b2Joint* Joint2D::joint() const {
  PhysicsWorld* w = Link();
  if (!w) return nullptr;
  w->SyncIfDirty();
  return rt_.v.joint;
}

void SpringJoint2D::SetFrequency(float hz) {
  if (hz == frequency_) return;
  frequency_ = hz;
  Changed();
}

void SpringJoint2D::SetDampingRatio(float r) {
  if (r == dampingRatio_) return;
  dampingRatio_ = r;
  Changed();
}

void DistanceJoint2D::SetMaxDistanceOnly(bool m) {
  if (m == maxDistanceOnly_) return;
  maxDistanceOnly_ = m;
  Changed();
}

}  // namespace bf
