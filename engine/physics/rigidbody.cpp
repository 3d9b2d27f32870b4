/*
 * Gives a game object's physics component access to its Box2D body while keeping its own copies of
 * the settings for times when there is no body. Reads go through body(), which links to the
 * physics world and lets it sync before the pointer is handed out. Plain setters store the value
 * first, then write to the body if one exists, without forcing a sync. Changes that affect mass
 * end in ApplyMass, while enabling, disabling and the simulated flag only mark the world dirty.
 */
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace bf {

namespace {
b2Vec2 B(Vec2 v) { return physics_detail::ToB2(v); }
Vec2 V(b2Vec2 v) { return physics_detail::FromB2(v); }
}  // namespace

PhysicsWorld* Rigidbody2D::Link() const { return PhysicsWorld::LinkOf(this); }

// The pointer is read after the sync, so callers see the state the sync leaves. Null means no
// world or no body; readers then fall back on stored fields or the transform, and actions such as
// AddForce do nothing.
b2Body* Rigidbody2D::body() const {
  PhysicsWorld* w = Link();
  if (!w) return nullptr;
  w->SyncIfDirty();
  return rt_.v.body;
}

// A component of an object that was never activated gets no destroy hook; its memory
// still must not stay known to Box2D.
Rigidbody2D::~Rigidbody2D() {
  if (rt_.v.world) rt_.v.world->Unregister(this);
}

void Rigidbody2D::OnCreate() { Link(); }
void Rigidbody2D::OnEnable() {
  if (rt_.v.world) rt_.v.world->MarkDirty();
}
void Rigidbody2D::OnDisable() {
  if (rt_.v.world) rt_.v.world->MarkDirty();
}
void Rigidbody2D::OnDestroy() {
  if (rt_.v.world) rt_.v.world->Unregister(this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  if (t == type_) return;
  type_ = t;
  if (b2Body* b = rt_.v.body) {
    b->SetType(physics_detail::ToB2(t));
    // Box2D recomputes mass from the fixtures inside SetType, so the component's own mass settings
    // have to be applied again afterwards.
    rt_.v.world->ApplyMass(this);
  }
}

void Rigidbody2D::SetGravityScale(float s) {
  gravityScale_ = s;
  if (b2Body* b = rt_.v.body) b->SetGravityScale(s);
}

// Mass and centre depend on every collider under the body: gather them first.
float Rigidbody2D::mass() const {
  PhysicsWorld* w = Link();
  if (!w) return mass_;
  w->Adopt(const_cast<Rigidbody2D*>(this));
  b2Body* b = body();
  return b ? b->GetMass() : mass_;
}

void Rigidbody2D::SetMass(float kg) {
  // Negative values and NaN fail the comparison and are stored as 0.
  mass_ = kg > 0 ? kg : 0;
  if (rt_.v.body) rt_.v.world->ApplyMass(this);
}

float Rigidbody2D::inertia() const {
  PhysicsWorld* w = Link();
  if (!w) return 0;
  w->Adopt(const_cast<Rigidbody2D*>(this));
  b2Body* b = body();
  if (!b) return 0;
  // Box2D reports inertia about the body's origin; the parallel axis term is taken off to get it
  // about the centre of mass. With mass 2, centre (3, 0) and a reported 20, the result is 20 - 2 *
  // 9 = 2.
  return b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
}

Vec2 Rigidbody2D::centerOfMass() const {
  PhysicsWorld* w = Link();
  if (w) w->Adopt(const_cast<Rigidbody2D*>(this));
  b2Body* b = w ? body() : nullptr;
  // Box2D keeps a zero centre for static and kinematic bodies, so for those the stored custom
  // centre is the answer.
  if (b && b->GetType() == b2_dynamicBody) return V(b->GetLocalCenter());
  return customCenter_ ? center_ : Vec2{};
}

void Rigidbody2D::SetCenterOfMass(Vec2 local) {
  customCenter_ = true;
  center_ = local;
  if (PhysicsWorld* w = Link()) {
    w->Adopt(this);
    if (body()) w->ApplyMass(this);
  }
}

void Rigidbody2D::ResetCenterOfMass() {
  customCenter_ = false;
  if (rt_.v.body) rt_.v.world->ApplyMass(this);
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
  Vec2 local = centerOfMass();
  if (b2Body* b = body()) return V(b->GetWorldPoint(B(local)));
  // Scale is left at 1 to match GetWorldPoint, which only rotates and moves. For an unrotated
  // object at (5, 5), local (1, 0) gives (6, 5) whatever its scale.
  return Affine2::TRS(owner()->transform.position(), owner()->transform.rotation(), {1, 1})
      .Apply(local);
}

Vec2 Rigidbody2D::velocity() const {
  b2Body* b = body();
  return b ? V(b->GetLinearVelocity()) : velocity_;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  velocity_ = v;
  if (b2Body* b = rt_.v.body) b->SetLinearVelocity(B(v));
}

float Rigidbody2D::angularVelocity() const {
  b2Body* b = body();
  return b ? b->GetAngularVelocity() : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float w) {
  angularVelocity_ = w;
  if (b2Body* b = rt_.v.body) b->SetAngularVelocity(w);
}

Vec2 Rigidbody2D::GetPointVelocity(Vec2 worldPoint) const {
  b2Body* b = body();
  // Without a body the spin is ignored and every point gets the stored linear velocity.
  return b ? V(b->GetLinearVelocityFromWorldPoint(B(worldPoint))) : velocity_;
}

bool Rigidbody2D::IsSleeping() const {
  b2Body* b = body();
  return b ? !b->IsAwake() : true;
}

void Rigidbody2D::Sleep() {
  if (b2Body* b = body()) b->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (b2Body* b = body()) b->SetAwake(true);
}

void Rigidbody2D::SetSleepingAllowed(bool a) {
  sleepingAllowed_ = a;
  if (b2Body* b = rt_.v.body) b->SetSleepingAllowed(a);
}

void Rigidbody2D::SetFreezeRotation(bool f) {
  freezeRotation_ = f;
  if (b2Body* b = rt_.v.body) {
    b->SetFixedRotation(f);
    // SetFixedRotation also makes Box2D reset the mass data, hence the second ApplyMass.
    rt_.v.world->ApplyMass(this);
  }
}

void Rigidbody2D::SetSimulated(bool s) {
  simulated_ = s;
  if (rt_.v.world) rt_.v.world->MarkDirty();
}

void Rigidbody2D::SetLinearDamping(float d) {
  linearDamping_ = d;
  if (b2Body* b = rt_.v.body) b->SetLinearDamping(d);
}

void Rigidbody2D::SetAngularDamping(float d) {
  angularDamping_ = d;
  if (b2Body* b = rt_.v.body) b->SetAngularDamping(d);
}

Vec2 Rigidbody2D::position() const {
  b2Body* b = body();
  return b ? V(b->GetPosition()) : owner()->transform.position();
}

float Rigidbody2D::rotation() const {
  b2Body* b = body();
  return b ? b->GetAngle() : owner()->transform.rotation();
}

// Only records a request, and a later call overwrites an earlier one. The body does not move
// inside this call.
void Rigidbody2D::MovePosition(Vec2 worldPosition) {
  if (!Link()) return;
  rt_.v.hasMove = true;
  rt_.v.moveTarget = worldPosition;
}

void Rigidbody2D::MoveRotation(float worldRadians) {
  if (!Link()) return;
  rt_.v.hasTurn = true;
  rt_.v.turnTarget = worldRadians;
}

// An impulse changes velocity at once (6 on a mass of 2 adds 3), while a force acts over the next
// step. The final true wakes a sleeping body. Without a body the push is dropped, not kept for
// later.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  b2Body* b = body();
  if (!b) return;
  if (mode == ForceMode2D::Impulse)
    b->ApplyLinearImpulseToCenter(B(force), true);
  else
    b->ApplyForceToCenter(B(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  b2Body* b = body();
  if (!b) return;
  if (mode == ForceMode2D::Impulse)
    b->ApplyLinearImpulse(B(force), B(worldPoint), true);
  else
    b->ApplyForce(B(force), B(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  b2Body* b = body();
  if (!b) return;
  if (mode == ForceMode2D::Impulse)
    b->ApplyAngularImpulse(torque, true);
  else
    b->ApplyTorque(torque, true);
}

}  // namespace bf
