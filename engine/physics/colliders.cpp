/*
 * Keeps collider settings and turns them into local shapes. Setters that alter the shape or its
 * role store the value, raise a version and mark the physics world dirty; body() and fixtures()
 * sync the world before they answer. Density, friction and bounciness go straight to the existing
 * fixtures instead. The overlap tests use no fixtures: they work from the stored shape and the
 * object's current transform, with the box, circle and polygon classes supplying that shape
 * through LocalCircle, LocalOutline and LocalPieces.
 */
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/geometry.h"
#include "engine/physics/physics_world.h"

namespace bf {

PhysicsWorld* Collider2D::Link() const { return PhysicsWorld::LinkOf(this); }

// Leaves the world here too, in case OnDestroy never ran; otherwise the world would keep a pointer
// to a dead collider.
Collider2D::~Collider2D() {
  if (rt_.v.world) rt_.v.world->Unregister(this);
}

void Collider2D::OnCreate() { Link(); }
void Collider2D::OnEnable() {
  if (rt_.v.world) rt_.v.world->MarkDirty();
}
void Collider2D::OnDisable() {
  if (rt_.v.world) rt_.v.world->MarkDirty();
}
void Collider2D::OnDestroy() {
  if (rt_.v.world) rt_.v.world->Unregister(this);
}

void Collider2D::Changed() {
  ++rt_.v.version;
  if (rt_.v.world) rt_.v.world->MarkDirty();
}

void Collider2D::SetOffset(Vec2 o) {
  if (o == offset_) return;
  offset_ = o;
  Changed();
}

void Collider2D::SetIsTrigger(bool t) {
  if (t == isTrigger_) return;
  isTrigger_ = t;
  Changed();
}

// Material values go straight onto the fixtures: rebuilding them would start contacts anew.
void Collider2D::SetDensity(float d) {
  density_ = d;
  for (b2Fixture* f : rt_.v.fixtures) f->SetDensity(d);
  // Box2D does not recompute a body's mass when a fixture's density changes, so the host body
  // needs its mass applied again.
  if (rt_.v.host && rt_.v.world) rt_.v.world->ApplyMass(rt_.v.host);
}

void Collider2D::SetFriction(float f) {
  friction_ = f;
  for (b2Fixture* fx : rt_.v.fixtures) fx->SetFriction(f);
}

void Collider2D::SetBounciness(float b) {
  bounciness_ = b;
  for (b2Fixture* f : rt_.v.fixtures) f->SetRestitution(b);
}

// The search starts at the collider's own object and goes up, so the nearest body wins over one
// further up.
Rigidbody2D* Collider2D::attachedRigidbody() const {
  for (GameObject* o = owner(); o; o = o->parent())
    if (Rigidbody2D* rb = o->GetComponent<Rigidbody2D>()) return rb;
  return nullptr;
}

b2Body* Collider2D::body() const {
  PhysicsWorld* w = Link();
  if (!w) return nullptr;
  w->SyncIfDirty();
  if (rt_.v.ownBody) return rt_.v.ownBody;
  return rt_.v.host ? rt_.v.host->rt_.v.body : nullptr;
}

const std::vector<b2Fixture*>& Collider2D::fixtures() const {
  if (PhysicsWorld* w = Link()) w->SyncIfDirty();
  return rt_.v.fixtures;
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  if (!owner() || !IsValid()) return false;
  Vec2 center;
  float radius;
  if (LocalCircle(center, radius)) return OverlapsCircle(worldPoint, 0);
  Affine2 m = owner()->transform.WorldMatrix();
  // Cross of the two axes is the determinant; near zero the matrix has no usable inverse for the
  // test below.
  if (std::fabs(Cross(m.a, m.b)) < 1e-12f) return false;  // scaled to nothing
  std::vector<Vec2> outline;
  LocalOutline(outline);
  return geom::PointInPolygon(outline, m.Inverse().Apply(worldPoint));
}

bool Collider2D::OverlapsCircle(Vec2 worldCenter, float radius) const {
  if (!owner() || !IsValid()) return false;
  Affine2 m = owner()->transform.WorldMatrix();
  Vec2 center;
  float r;
  if (LocalCircle(center, r)) {
    // A circle stays a circle under uneven scale by taking the longer axis: radius 0.5 scaled by
    // (2, 1) reaches 1.
    float scale = std::max(m.a.Length(), m.b.Length());
    return Distance(m.Apply(center), worldCenter) <= r * scale + radius;
  }
  std::vector<Vec2> outline;
  LocalOutline(outline);
  // The outline goes to world space because radius is a world length; in local space an uneven
  // scale would make the circle an ellipse.
  for (Vec2& p : outline) p = m.Apply(p);
  return geom::CircleTouchesPolygon(outline, worldCenter, radius);
}

// --- box -----------------------------------------------------------------------------

void BoxCollider2D::SetSize(Vec2 s) {
  if (s == size_) return;
  size_ = s;
  Changed();
}

void BoxCollider2D::LocalOutline(std::vector<Vec2>& out) const {
  // Half sizes are made positive so that a negative size cannot flip the counter-clockwise order:
  // size (-2, 1) gives corners from (-1, -0.5) to (1, 0.5).
  Vec2 h{std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f};
  Vec2 o = offset();
  out = {o + Vec2{-h.x, -h.y}, o + Vec2{h.x, -h.y}, o + Vec2{h.x, h.y}, o + Vec2{-h.x, h.y}};
}

void BoxCollider2D::LocalPieces(std::vector<ConvexPiece>& out) const {
  ConvexPiece box;
  LocalOutline(box);
  out.push_back(std::move(box));
}

// --- circle --------------------------------------------------------------------------

void CircleCollider2D::SetRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  Changed();
}

bool CircleCollider2D::LocalCircle(Vec2& center, float& radius) const {
  center = offset();
  radius = std::fabs(radius_);
  return true;
}

// --- polygon -------------------------------------------------------------------------

void PolygonCollider2D::SetPoints(std::vector<Vec2> pts) {
  points_ = std::move(pts);
  // The cached split belongs to the old points, so it must go before anyone asks for pieces again.
  cache_.v = Cache{};
  Changed();
}

void PolygonCollider2D::Split() const {
  Cache& c = cache_.v;
  if (c.done) return;
  // Set before the result is known, so a degenerate outline is also tried just once per SetPoints.
  c.done = true;
  c.valid = geom::SplitConvex(points_, c.pieces, c.why);
}

bool PolygonCollider2D::IsValid() const {
  Split();
  return cache_.v.valid;
}

std::string PolygonCollider2D::Problem() const {
  Split();
  return cache_.v.valid ? std::string() : "polygon outline: " + cache_.v.why;
}

const std::vector<ConvexPiece>& PolygonCollider2D::pieces() const {
  Split();
  return cache_.v.pieces;
}

void PolygonCollider2D::LocalOutline(std::vector<Vec2>& out) const {
  out.clear();
  if (!IsValid()) return;
  for (Vec2 p : points_) out.push_back(p + offset());
}

void PolygonCollider2D::LocalPieces(std::vector<ConvexPiece>& out) const {
  for (const ConvexPiece& piece : pieces()) {
    ConvexPiece moved;
    for (Vec2 p : piece) moved.push_back(p + offset());
    out.push_back(std::move(moved));
  }
}

}  // namespace bf
