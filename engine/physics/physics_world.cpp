/*
 * Keeps a Box2D world in line with a scene's rigidbodies, colliders and joints, steps it, and
 * carries the results back to the objects. The link is the rt_.v record inside a component: it
 * holds the Box2D pointers, the version last built and the pose last exchanged, and the sync
 * passes compare it with the scene to decide what to build, move or drop. Structure is synced
 * before poses, and both before a step or query. Contacts seen during the step wait in events_
 * until the poses are written back, because the callbacks they trigger may destroy objects. The
 * Physics2D functions at the end forward to the current scene's world.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/physics/geometry.h"

namespace bf {

namespace {

using physics_detail::ToB2;
b2Vec2 B(Vec2 v) { return ToB2(v); }
Vec2 V(b2Vec2 v) { return physics_detail::FromB2(v); }

// Zero user data, as on the ground body, gives null before the magic number is read. Other values
// are dereferenced, so user data has to be zero or point to readable memory.
const PhysicsTag* TagOf(uintptr_t p) {
  auto* t = reinterpret_cast<const PhysicsTag*>(p);
  return t && t->magic == PhysicsTag::kMagic ? t : nullptr;
}

// A body's frame: its object's world position and rotation, without scale.
Affine2 BodyFrame(const GameObject& o) {
  return Affine2::TRS(o.transform.position(), o.transform.rotation(), {1, 1});
}

// Shapes are rebuilt when the object's frame relative to its body drifts by more than this
// (scale tweens, a child collider moved); write-back rounding stays far below it.
bool NearlySame(const Affine2& a, const Affine2& b) {
  // The comparison is with the matrix the shapes were built from, not with the previous sync, so
  // slow drift adds up until it counts. At rotation zero, a child scale going from 1 to 1.00002
  // rebuilds; 1 to 1.000005 does not.
  constexpr float kTol = 1e-5f;
  auto near = [](Vec2 p, Vec2 q) {
    return std::fabs(p.x - q.x) <= kTol && std::fabs(p.y - q.y) <= kTol;
  };
  return near(a.a, b.a) && near(a.b, b.b) && near(a.t, b.t);
}

// A spring's upper limit: far enough never to hold.
constexpr float kFarAway = 1e5f;

// Counts the ancestors: 0 for a root object, 2 for a grandchild. WriteBack sorts by it.
int Depth(const GameObject* o) {
  int d = 0;
  for (const GameObject* p = o->parent(); p; p = p->parent()) ++d;
  return d;
}

// Box2D welds corners closer than half a slop and needs some area; a piece that would not
// survive that (a sliver, a collider scaled to nothing) is left out instead.
bool UsablePiece(const std::vector<Vec2>& pts) {
  std::vector<Vec2> kept;
  const float weld = 0.5f * b2_linearSlop;
  for (Vec2 p : pts) {
    bool unique = true;
    // Squared lengths avoid a root. With Box2D's default slop of 0.005 the weld distance is
    // 0.0025, so a triangle with two corners 0.002 apart keeps two points and is refused.
    for (Vec2 k : kept) unique = unique && (p - k).LengthSquared() > weld * weld;
    if (unique) kept.push_back(p);
  }
  return kept.size() >= 3 && std::fabs(geom::SignedArea(kept)) > 1e-6f;
}

}  // namespace

// A begin-contact seen inside the step, delivered after it.
struct PhysicsWorld::Event {
  bool trigger = false;
  // Refs rather than raw pointers, because a callback for an earlier event may destroy these
  // before this one is delivered.
  Ref<Collider2D> col[2];
  Ref<GameObject> obj[2];
  Ref<GameObject> bodyObj[2];
  // World-space contact points, at most two; left empty for triggers, for which Box2D computes no
  // manifold.
  std::vector<Vec2> points;
  Vec2 normal;    // from side 0 towards side 1
  Vec2 relative;  // velocity of side 1 minus side 0 at the contact
};

// Box2D locks the world while it calls this, so bodies and fixtures cannot be created or destroyed
// here. That is why game callbacks wait for Deliver.
class PhysicsWorld::Listener : public b2ContactListener {
 public:
  explicit Listener(PhysicsWorld& w) : w_(w) {}
  // Inside the step: only remember what happened.
  void BeginContact(b2Contact* contact) override {
    b2Fixture* f[2] = {contact->GetFixtureA(), contact->GetFixtureB()};
    Collider2D* c[2] = {ColliderOf(f[0]), ColliderOf(f[1])};
    if (!c[0] || !c[1]) return;
    Event e;
    e.trigger = f[0]->IsSensor() || f[1]->IsSensor();
    for (int i = 0; i < 2; ++i) {
      e.col[i] = c[i];
      e.obj[i] = c[i]->owner();
      e.bodyObj[i] = BodyObjectOf(f[i]);
    }
    b2Body* ba = f[0]->GetBody();
    b2Body* bb = f[1]->GetBody();
    b2Vec2 at = 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
    if (!e.trigger) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      // wm.points has room for two entries, but just the first pointCount of them are meaningful.
      int n = contact->GetManifold()->pointCount;
      for (int i = 0; i < n; ++i) e.points.push_back(V(wm.points[i]));
      e.normal = V(wm.normal);
      if (n > 0) at = wm.points[0];
    }
    // Taken now because the solver goes on to resist the contact and change these velocities. With
    // a still floor as side 0 and a ball falling at 5 as side 1, this is (0,-5).
    e.relative = V(bb->GetLinearVelocityFromWorldPoint(at) - ba->GetLinearVelocityFromWorldPoint(at));
    w_.events_.push_back(std::move(e));
  }

 private:
  PhysicsWorld& w_;
};

// For tagged fixtures the layer matrix replaces Box2D's category and mask bits. It reads the layer
// cached by LayerOf, so a changed object layer takes effect when SyncCollider next runs.
class PhysicsWorld::Filter : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    Collider2D* ca = ColliderOf(a);
    Collider2D* cb = ColliderOf(b);
    if (!ca || !cb) return b2ContactFilter::ShouldCollide(a, b);
    return !Physics2D::GetIgnoreLayerCollision(LayerOf(ca), LayerOf(cb));
  }
};

// Box2D drops joints with their bodies; forget them then.
class PhysicsWorld::Goodbye : public b2DestructionListener {
 public:
  explicit Goodbye(PhysicsWorld& w) : w_(w) {}
  // Called for joints that go down with a body, not for an explicit DestroyJoint. A pointer left
  // in place would make our own DestroyJoint free the joint a second time.
  void SayGoodbye(b2Joint* joint) override {
    for (Joint2D* j : w_.joints_)
      if (j->rt_.v.joint == joint) j->rt_.v.joint = nullptr;
  }
  // Nothing to do: DestroyBody and DestroyShapes clear the colliders' fixture lists themselves.
  void SayGoodbye(b2Fixture*) override {}

 private:
  PhysicsWorld& w_;
};

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>()),
      goodbye_(std::make_unique<Goodbye>(*this)) {
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(filter_.get());
  world_->SetDestructionListener(goodbye_.get());
  b2BodyDef def;
  ground_ = world_->CreateBody(&def);
  // The lambda holds a bare this, so the system must not run once this world is gone.
  scene_.AddSystem(Phase::Fixed, [this](float dt) { Step(dt); });
}

PhysicsWorld::~PhysicsWorld() {
  // Objects normally leave first; any still here forget the world before it goes.
  for (Rigidbody2D* rb : bodies_) rb->rt_.v = {};
  for (Collider2D* c : colliders_) c->rt_.v = {};
  for (Joint2D* j : joints_) j->rt_.v = {};
  // The three callback objects are declared after world_ and so are destroyed before it; detaching
  // them keeps the b2World from holding dead pointers while it is torn down.
  world_->SetContactListener(nullptr);
  world_->SetContactFilter(nullptr);
  world_->SetDestructionListener(nullptr);
}

Vec2 PhysicsWorld::gravity() const { return V(world_->GetGravity()); }
void PhysicsWorld::SetGravity(Vec2 g) { world_->SetGravity(B(g)); }

// ---------------------------------------------------------------------------------------
// Lookups.

Rigidbody2D* PhysicsWorld::RigidbodyOf(const b2Body* b) {
  const PhysicsTag* t = b ? TagOf(const_cast<b2Body*>(b)->GetUserData().pointer) : nullptr;
  return t ? dynamic_cast<Rigidbody2D*>(t->component) : nullptr;
}

Collider2D* PhysicsWorld::ColliderOf(const b2Fixture* f) {
  const PhysicsTag* t = f ? TagOf(const_cast<b2Fixture*>(f)->GetUserData().pointer) : nullptr;
  return t ? dynamic_cast<Collider2D*>(t->component) : nullptr;
}

GameObject* PhysicsWorld::ObjectOf(const b2Body* b) {
  const PhysicsTag* t = b ? TagOf(const_cast<b2Body*>(b)->GetUserData().pointer) : nullptr;
  return t && t->component ? t->component->owner() : nullptr;
}

GameObject* PhysicsWorld::ObjectOf(const b2Fixture* f) {
  Collider2D* c = ColliderOf(f);
  return c ? c->owner() : nullptr;
}

GameObject* PhysicsWorld::BodyObjectOf(const b2Fixture* f) {
  GameObject* o = f ? ObjectOf(f->GetBody()) : nullptr;
  // Falls back to the collider's object when the body carries no tagged component.
  return o ? o : ObjectOf(f);
}

int PhysicsWorld::LayerOf(const Collider2D* c) { return c->rt_.v.layer; }

// ---------------------------------------------------------------------------------------
// Registration.

template <class T>
void PhysicsWorld::Join(std::vector<T*>& list, T* c) {
  auto& rt = c->rt_.v;
  // Makes registering idempotent: callers may register freely and the list stays free of
  // duplicates.
  if (rt.world) return;
  rt.world = this;
  // The address of this tag becomes the Box2D user data, so the component must stay where it is in
  // memory while it has bodies, fixtures or joints.
  rt.tag.component = c;
  list.push_back(c);
  dirty_ = true;
}

template <class T>
void PhysicsWorld::Leave(std::vector<T*>& list, T* c) {
  // std::remove keeps the remaining components in registration order, which is the order their
  // Box2D parts get built in.
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
  c->rt_.v.world = nullptr;
  dirty_ = true;
}

void PhysicsWorld::Register(Rigidbody2D* rb) { Join(bodies_, rb); }
void PhysicsWorld::Register(Collider2D* c) { Join(colliders_, c); }
void PhysicsWorld::Register(Joint2D* j) { Join(joints_, j); }

void PhysicsWorld::Unregister(Rigidbody2D* rb) {
  // Ignores components that never joined or have already left, so unregistering twice does no
  // harm.
  if (rb->rt_.v.world != this) return;
  DestroyBody(rb);
  Leave(bodies_, rb);
}

void PhysicsWorld::Unregister(Collider2D* c) {
  if (c->rt_.v.world != this) return;
  DestroyShapes(c);
  Leave(colliders_, c);
}

void PhysicsWorld::Unregister(Joint2D* j) {
  if (j->rt_.v.world != this) return;
  DestroyJoint(j);
  Leave(joints_, j);
}

template <class T>
void PhysicsWorld::SweepList(std::vector<T*>& list) {
  // Gathered first because Unregister erases from the very list being walked.
  std::vector<T*> dead;
  for (T* c : list)
    if (!c->IsAlive()) dead.push_back(c);
  for (T* c : dead) Unregister(c);
}

// Components destroyed since the last look lose their Box2D parts now, not at the end of
// the frame: a destroyed object takes no further part in steps or queries.
void PhysicsWorld::Sweep() {
  // Joints go first so that a dying body does not re-anchor joints that are dying too; colliders
  // then take their fixtures off while the host body still exists.
  SweepList(joints_);
  SweepList(colliders_);
  SweepList(bodies_);
}

// ---------------------------------------------------------------------------------------
// Structure.

void PhysicsWorld::Sync() {
  // Structure comes first: a body built here records its pose, so SyncPoses finds nothing to move
  // for it.
  SyncStructure();
  SyncPoses();
}

void PhysicsWorld::SyncStructure() {
  Sweep();
  // Copied up front because BuildBody and Register raise dirty_ again while the loop runs.
  bool adopt = dirty_;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody2D* rb = bodies_[i];
    if (!rb->rt_.v.body) BuildBody(rb);
    bool on = rb->gameObject().activeInHierarchy() && rb->simulated_;
    if (rb->rt_.v.body->IsEnabled() != on) rb->rt_.v.body->SetEnabled(on);
    if (adopt) Adopt(rb);
  }
  // Walked by index: building a host body can adopt more colliders, which may reallocate the
  // vector. The added ones are reached by this same loop.
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(colliders_[i]);
  for (size_t i = 0; i < joints_.size(); ++i) SyncJoint(joints_[i]);
  dirty_ = false;
}

void PhysicsWorld::SyncCollider(Collider2D* c) {
  auto& rt = c->rt_.v;
  if (!c->IsActiveAndEnabled()) {
    // A collider with its own static body just has that body switched off and keeps its shapes. On
    // a shared body Box2D cannot disable a single fixture, so the fixtures are destroyed and
    // rebuilt when the collider comes back.
    if (rt.ownBody) {
      if (rt.ownBody->IsEnabled()) rt.ownBody->SetEnabled(false);
    } else if (rt.host) {
      DestroyShapes(c);
    }
    return;
  }
  GameObject& o = c->gameObject();
  Rigidbody2D* host = c->attachedRigidbody();
  if (host) {
    // The host may not have joined the world yet when its collider is synced first.
    Register(host);
    if (!host->rt_.v.body) BuildBody(host);
  }
  Affine2 frame = BodyFrame(host ? host->gameObject() : o);
  // Box2D bodies have no scale, so it goes into the shape through this matrix. An object at (3,0)
  // with scale 2 and no host gives a pure scale of 2; an unscaled child at (5,0) under an
  // unrotated body at (3,0) gives an offset of (2,0). Moving the whole body cancels out and causes
  // no rebuild.
  Affine2 toBody = frame.Inverse() * o.transform.WorldMatrix();
  bool rebuild = rt.builtVersion != rt.version || rt.host != host ||
                 (!host && !rt.ownBody) || !NearlySame(toBody, rt.builtMatrix);
  if (rebuild) {
    DestroyShapes(c);
    BuildShapes(c, host, toBody);
  } else if (rt.ownBody && !rt.ownBody->IsEnabled()) {
    rt.ownBody->SetEnabled(true);
  }
  uint64_t matrix = physics_detail::CollisionMatrixVersion();
  if (o.layer != rt.seenLayer || matrix != rt.matrixVersion) {
    if (o.layer != rt.seenLayer && (o.layer < 0 || o.layer >= LayerMask::kCount))
      std::fprintf(stderr, "physics: object \"%s\" is on layer %d, which is not a layer (0..%d); "
                   "it collides as \"Default\"\n", o.name.c_str(), o.layer, LayerMask::kCount - 1);
    // The raw value is remembered, not the corrected one, so an invalid layer is reported once per
    // change and not at every sync.
    rt.seenLayer = o.layer;
    rt.layer = (o.layer >= 0 && o.layer < LayerMask::kCount) ? o.layer : 0;
    rt.matrixVersion = matrix;
    // Box2D caches filter decisions in its contacts; without this, pairs already in contact would
    // go on under the old rule.
    for (b2Fixture* f : rt.fixtures) f->Refilter();
  }
}

// Colliders and joints under a body join it even before their own creation hook ran, so a
// body asked for its mass while its tree is being created already has its shapes.
void PhysicsWorld::Adopt(Rigidbody2D* rb) {
  // Colliders are taken from the whole subtree, joints just from the object itself. Which body a
  // collider ends up on is settled later, in SyncCollider.
  GameObject& o = rb->gameObject();
  for (Collider2D* c : o.GetComponentsInChildren<Collider2D>())
    if (!c->rt_.v.world) Register(c);
  for (Joint2D* j : o.GetComponents<Joint2D>())
    if (!j->rt_.v.world) Register(j);
}

void PhysicsWorld::BuildBody(Rigidbody2D* rb) {
  Register(rb);
  auto& rt = rb->rt_.v;
  // An existing body is left alone, so callers can ask for one without checking first.
  if (rt.body) return;
  GameObject& o = rb->gameObject();
  b2BodyDef def;
  def.type = ToB2(rb->type_);
  Vec2 p = o.transform.position();
  float r = o.transform.rotation();
  def.position = B(p);
  def.angle = r;
  def.linearVelocity = B(rb->velocity_);
  def.angularVelocity = rb->angularVelocity_;
  def.linearDamping = rb->linearDamping_;
  def.angularDamping = rb->angularDamping_;
  def.allowSleep = rb->sleepingAllowed_;
  def.fixedRotation = rb->freezeRotation_;
  def.gravityScale = rb->gravityScale_;
  def.enabled = o.activeInHierarchy() && rb->simulated_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rt.tag);
  rt.body = world_->CreateBody(&def);
  // Two records of the same pose: wrote* as the transform reports it, body* as Box2D does.
  // SyncPoses compares the first to spot objects moved from outside, WriteBack the second to spot
  // bodies moved by physics. Mixing them would take rounding for movement.
  rt.wrotePos = p;
  rt.wroteRot = r;
  rt.bodyPos = V(rt.body->GetPosition());
  rt.bodyRot = rt.body->GetAngle();
  dirty_ = true;
  ApplyMass(rb);
  Adopt(rb);
}

void PhysicsWorld::DestroyBody(Rigidbody2D* rb) {
  auto& rt = rb->rt_.v;
  if (!rt.body) return;
  // Must come before the body is destroyed, since the anchor positions are read from its joints.
  ReleaseJointsOn(rt.body);
  for (Collider2D* c : colliders_)
    if (c->rt_.v.host == rb) {  // its fixtures go with the body
      // The fixtures die with the body, so the pointers are dropped, not destroyed. With host
      // cleared, SyncCollider sees a mismatch and builds the shapes anew on whatever body then
      // applies.
      c->rt_.v.fixtures.clear();
      c->rt_.v.host = nullptr;
      c->rt_.v.builtVersion = 0;
    }
  world_->DestroyBody(rt.body);
  rt.body = nullptr;
  dirty_ = true;
}

void PhysicsWorld::BuildShapes(Collider2D* c, Rigidbody2D* host, const Affine2& toBody) {
  auto& rt = c->rt_.v;
  GameObject& o = c->gameObject();
  // Recorded before the validity check below, so a refused collider counts as built and is not
  // tried again at each sync until something about it changes.
  rt.host = host;
  rt.builtMatrix = toBody;
  rt.builtVersion = rt.version;
  b2Body* body;
  if (host) {
    body = host->rt_.v.body;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    rt.wrotePos = o.transform.position();
    rt.wroteRot = o.transform.rotation();
    def.position = B(rt.wrotePos);
    def.angle = rt.wroteRot;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rt.tag);
    body = rt.ownBody = world_->CreateBody(&def);
  }
  if (!c->IsValid()) {
    // One message per version: a refused collider that is rebuilt for another reason, such as a
    // scale change, stays quiet until it is edited.
    if (rt.reportedVersion != rt.version)
      std::fprintf(stderr, "physics: collider of \"%s\" refused: %s\n", o.name.c_str(),
                   c->Problem().c_str());
    rt.reportedVersion = rt.version;
    return;
  }
  rt.layer = (o.layer >= 0 && o.layer < LayerMask::kCount) ? o.layer : 0;
  b2FixtureDef fd;
  fd.density = c->density_;
  fd.friction = c->friction_;
  fd.restitution = c->bounciness_;
  fd.isSensor = c->isTrigger_;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&rt.tag);
  Vec2 center;
  float radius = 0;
  if (c->LocalCircle(center, radius)) {
    // A circle cannot become an ellipse, so the longer axis wins: radius 0.5 under scale (2,3)
    // becomes 1.5.
    float scale = std::max(toBody.a.Length(), toBody.b.Length());
    b2CircleShape shape;
    shape.m_p = B(toBody.Apply(center));
    shape.m_radius = radius * scale;
    if (shape.m_radius > 0.5f * b2_linearSlop) {
      // CreateFixture clones the shape, so a local one will do.
      fd.shape = &shape;
      rt.fixtures.push_back(body->CreateFixture(&fd));
    }
  } else {
    std::vector<ConvexPiece> pieces;
    c->LocalPieces(pieces);
    // A negative scale on one axis turns the winding round: axes (-1,0) and (0,1) have cross
    // product -1. Reversing the points restores the order the piece came in.
    bool mirrored = Cross(toBody.a, toBody.b) < 0;
    for (ConvexPiece& piece : pieces) {
      for (Vec2& p : piece) p = toBody.Apply(p);
      if (mirrored) std::reverse(piece.begin(), piece.end());
      // The size test also guards the fixed array v below against overflow.
      if (piece.size() > static_cast<size_t>(b2_maxPolygonVertices) || !UsablePiece(piece))
        continue;
      b2Vec2 v[b2_maxPolygonVertices];
      for (size_t i = 0; i < piece.size(); ++i) v[i] = B(piece[i]);
      b2PolygonShape shape;
      shape.Set(v, static_cast<int32>(piece.size()));
      fd.shape = &shape;
      rt.fixtures.push_back(body->CreateFixture(&fd));
    }
  }
  // CreateFixture recomputes the body's mass from its densities, which wipes out a mass or centre
  // set by hand; this puts them back.
  if (host) ApplyMass(host);
}

void PhysicsWorld::DestroyShapes(Collider2D* c) {
  auto& rt = c->rt_.v;
  if (rt.ownBody) {
    // Destroying the collider's own body takes its fixtures along, so they are not destroyed one
    // by one.
    world_->DestroyBody(rt.ownBody);
    rt.ownBody = nullptr;
  } else if (rt.host && rt.host->rt_.v.body) {
    for (b2Fixture* f : rt.fixtures) rt.host->rt_.v.body->DestroyFixture(f);
    ApplyMass(rt.host);
  }
  rt.fixtures.clear();
  rt.host = nullptr;
  rt.builtVersion = 0;
}

// Mass from the colliders, then the body's own mass and centre if it was given them.
void PhysicsWorld::ApplyMass(Rigidbody2D* rb) {
  b2Body* b = rb->rt_.v.body;
  if (!b || b->GetType() != b2_dynamicBody) return;
  b->ResetMassData();
  // A mass_ of zero or less means that the mass comes from the colliders.
  if (rb->mass_ <= 0 && !rb->customCenter_) return;
  b2MassData md;
  b->GetMassData(&md);
  // md.I is about the body origin; move it to the centre first.
  float iCenter = md.I - md.mass * b2Dot(md.center, md.center);
  if (rb->mass_ > 0) {
    if (md.mass > 0) iCenter *= rb->mass_ / md.mass;
    md.mass = rb->mass_;
  }
  if (rb->customCenter_) md.center = B(rb->center_);
  // SetMassData takes the offset term off again and asserts that the remainder is positive, so a
  // body without inertia passes plain zero.
  md.I = iCenter > 0 ? iCenter + md.mass * b2Dot(md.center, md.center) : 0.0f;
  b->SetMassData(&md);
}

// ---------------------------------------------------------------------------------------
// Joints.

void PhysicsWorld::SyncJoint(Joint2D* j) {
  auto& rt = j->rt_.v;
  Rigidbody2D* own = j->attachedRigidbody();
  Rigidbody2D* other = j->connected_.Get();
  if (own) BuildBody(own);
  if (other) BuildBody(other);
  // Without a connected body the joint holds on to the ground; with its own body on both ends
  // there is nothing to join. Any joint built earlier is dropped.
  if (!j->IsActiveAndEnabled() || !own || own == other) {
    DestroyJoint(j);
    return;
  }
  b2Body* a = own->rt_.v.body;
  b2Body* b = other ? other->rt_.v.body : ground_;
  // The body pointers are compared as well as the version, since either body may have been
  // replaced without the joint being edited.
  if (rt.joint && rt.builtVersion == rt.version && rt.joint->GetBodyA() == a &&
      rt.joint->GetBodyB() == b)
    return;
  DestroyJoint(j);
  BuildJoint(j, own, other);
}

void PhysicsWorld::BuildJoint(Joint2D* j, Rigidbody2D* own, Rigidbody2D* other) {
  auto& rt = j->rt_.v;
  GameObject& ao = own->gameObject();
  // The anchor goes through world space to pick up the object's scale, which the body frame lacks:
  // at (5,0) with scale 2, anchor (1,0) is (7,0) in the world and (2,0) on the body.
  Vec2 wa = ao.transform.TransformPoint(j->anchor_);
  Vec2 wb = j->connectedAnchor_;
  // Without a connected body the anchor is a world point, and it serves unchanged as the local one
  // because the ground body sits unrotated at the origin.
  Vec2 lb = wb;
  if (other) {
    GameObject& bo = other->gameObject();
    wb = bo.transform.TransformPoint(j->connectedAnchor_);
    lb = BodyFrame(bo).Inverse().Apply(wb);
  }
  // Measured once. Later rebuilds keep that distance, even if the bodies have drifted apart since.
  if (j->autoConfigureDistance_ && !rt.configured) {
    j->distance_ = Distance(wa, wb);
    rt.configured = true;
  }
  b2DistanceJointDef def;
  def.bodyA = own->rt_.v.body;
  def.bodyB = other ? other->rt_.v.body : ground_;
  def.localAnchorA = B(BodyFrame(ao).Inverse().Apply(wa));
  def.localAnchorB = B(lb);
  def.collideConnected = j->enableCollision_;
  def.length = std::max(j->distance_, b2_linearSlop);
  // Equal limits make a rigid rod, the default for both joint kinds.
  def.minLength = def.maxLength = def.length;
  if (auto* spring = dynamic_cast<SpringJoint2D*>(j); spring && spring->frequency_ > 0) {
    // Wide limits leave the spring force alone to hold the length. The stiffness is worked out
    // from the bodies' masses at this moment.
    def.minLength = 0;
    def.maxLength = kFarAway;
    b2LinearStiffness(def.stiffness, def.damping, spring->frequency_, spring->dampingRatio_,
                      def.bodyA, def.bodyB);
  } else if (auto* dist = dynamic_cast<DistanceJoint2D*>(j); dist && dist->maxDistanceOnly_) {
    // With no lower limit the joint acts like a rope: slack when the bodies are closer than
    // length, holding when they reach it.
    def.minLength = 0;
  }
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rt.tag);
  rt.joint = world_->CreateJoint(&def);
  rt.builtVersion = rt.version;
}

void PhysicsWorld::DestroyJoint(Joint2D* j) {
  auto& rt = j->rt_.v;
  if (!rt.joint) return;
  world_->DestroyJoint(rt.joint);
  rt.joint = nullptr;
}

// A body is going: joints held by it let go. A joint that loses its connected body keeps
// holding on at the point where that body's anchor last was.
void PhysicsWorld::ReleaseJointsOn(b2Body* b) {
  for (Joint2D* j : joints_) {
    b2Joint* joint = j->rt_.v.joint;
    if (!joint || (joint->GetBodyA() != b && joint->GetBodyB() != b)) continue;
    if (joint->GetBodyB() == b && joint->GetBodyA() != b) {
      // With connected_ reset, BuildJoint reads connectedAnchor_ as a world point, so the world
      // position of the anchor is what has to be stored.
      j->connectedAnchor_ = V(joint->GetAnchorB());
      j->connected_.Reset();
      ++j->rt_.v.version;
    }
    DestroyJoint(j);
    dirty_ = true;
  }
}

// ---------------------------------------------------------------------------------------
// Poses.

// Objects moved by anyone but the physics (or under a moved parent) carry their bodies.
void PhysicsWorld::SyncPoses() {
  for (Rigidbody2D* rb : bodies_) {
    auto& rt = rb->rt_.v;
    if (!rt.body || !rt.body->IsEnabled()) continue;
    const Transform& t = rb->gameObject().transform;
    Vec2 p = t.position();
    float r = t.rotation();
    // Exact comparison works because wrotePos and wroteRot are values the transform itself
    // returned. A disabled body was skipped above, so a move made meanwhile is caught once it is
    // enabled again.
    if (p == rt.wrotePos && r == rt.wroteRot) continue;
    rt.body->SetTransform(B(p), r);
    // A sleeping body would otherwise hang in the air at its new place.
    if (rt.body->GetType() == b2_dynamicBody) rt.body->SetAwake(true);
    rt.wrotePos = p;
    rt.wroteRot = r;
    rt.bodyPos = V(rt.body->GetPosition());
    rt.bodyRot = rt.body->GetAngle();
  }
  for (Collider2D* c : colliders_) {
    auto& rt = c->rt_.v;
    if (!rt.ownBody || !rt.ownBody->IsEnabled()) continue;
    const Transform& t = c->gameObject().transform;
    Vec2 p = t.position();
    float r = t.rotation();
    if (p == rt.wrotePos && r == rt.wroteRot) continue;
    rt.ownBody->SetTransform(B(p), r);
    rt.wrotePos = p;
    rt.wroteRot = r;
  }
}

// Physics moves become the velocities that carry the bodies there over this step.
void PhysicsWorld::ApplyMoves(float dt) {
  for (Rigidbody2D* rb : bodies_) {
    auto& rt = rb->rt_.v;
    if (!rt.hasMove && !rt.hasTurn) continue;
    b2Body* b = rt.body;
    // A move that cannot be carried out is dropped, not kept for a later step; the dt test also
    // prevents a division by zero below.
    if (!b || !b->IsEnabled() || dt <= 0) {
      rt.hasMove = rt.hasTurn = false;
      continue;
    }
    if (b->GetType() == b2_staticBody) {
      b->SetTransform(rt.hasMove ? B(rt.moveTarget) : b->GetPosition(),
                      rt.hasTurn ? rt.turnTarget : b->GetAngle());
      continue;
    }
    rt.savedVelocity = V(b->GetLinearVelocity());
    rt.savedAngular = b->GetAngularVelocity();
    // From (1,0) to (2,0) with a dt of 0.02 this gives a velocity of (50,0). Going by velocity
    // instead of teleporting lets the body meet and push others on the way.
    if (rt.hasMove) b->SetLinearVelocity(B((rt.moveTarget - V(b->GetPosition())) / dt));
    if (rt.hasTurn) b->SetAngularVelocity((rt.turnTarget - b->GetAngle()) / dt);
    b->SetAwake(true);
  }
}

void PhysicsWorld::FinishMoves() {
  for (Rigidbody2D* rb : bodies_) {
    auto& rt = rb->rt_.v;
    if (!rt.hasMove && !rt.hasTurn) continue;
    b2Body* b = rt.body;
    if (b && b->GetType() != b2_staticBody) {
      // A kinematic body lands exactly on its target; nothing can push it off.
      if (b->GetType() == b2_kinematicBody)
        b->SetTransform(rt.hasMove ? B(rt.moveTarget) : b->GetPosition(),
                        rt.hasTurn ? rt.turnTarget : b->GetAngle());
      // The borrowed velocity would otherwise carry the body on past its target in later steps.
      if (rt.hasMove) b->SetLinearVelocity(B(rt.savedVelocity));
      if (rt.hasTurn) b->SetAngularVelocity(rt.savedAngular);
    }
    // Cleared before Deliver runs, so a move requested in a callback survives until the next step.
    rt.hasMove = rt.hasTurn = false;
  }
}

// Moving bodies write their pose into their objects, parents before children.
void PhysicsWorld::WriteBack() {
  std::vector<std::pair<int, Rigidbody2D*>> order;
  for (Rigidbody2D* rb : bodies_) {
    b2Body* b = rb->rt_.v.body;
    if (!b || !b->IsEnabled() || b->GetType() == b2_staticBody) continue;
    order.emplace_back(Depth(rb->owner()), rb);
  }
  // Setting a parent's pose drags its children along, so a child's own pose has to be written
  // after it. The stable sort keeps registration order within one depth.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [depth, rb] : order) {
    auto& rt = rb->rt_.v;
    Vec2 p = V(rt.body->GetPosition());
    float r = rt.body->GetAngle();
    if (p == rt.bodyPos && r == rt.bodyRot) continue;
    Transform& t = rb->gameObject().transform;
    t.SetPosition(p);
    t.SetRotation(r);
    rt.bodyPos = p;
    rt.bodyRot = r;
    // Read back instead of copying p and r: converting through a parent can round, and SyncPoses
    // would then take the difference for an outside move.
    rt.wrotePos = t.position();
    rt.wroteRot = t.rotation();
  }
}

// ---------------------------------------------------------------------------------------
// The step and its callbacks.

void PhysicsWorld::Step(float dt) {
  SyncStructure();
  SyncPoses();
  ApplyMoves(dt);
  world_->Step(dt, kVelocityIterations, kPositionIterations);
  ++stepCount_;
  // Before WriteBack, so that the objects receive the exact target of a kinematic move.
  FinishMoves();
  WriteBack();
  Deliver();
  Sweep();
}

// Every component of the touched collider's object hears of it, and the components of its
// body's object when the collider sits on a child.
void PhysicsWorld::Deliver() {
  std::vector<Event> events;
  // Swapped out first, so an event added while callbacks run cannot disturb the list being walked.
  events.swap(events_);
  std::vector<Ref<Component>> targets;
  for (const Event& e : events) {
    for (int side = 0; side < 2; ++side) {
      int other = 1 - side;
      // Either side gone in an earlier callback: the contact no longer means anything.
      if (!e.col[side] || !e.obj[other]) continue;
      Collision hit;
      hit.other = e.obj[other];
      hit.otherBody = e.bodyObj[other];
      hit.contacts = e.points;
      // Seen from the receiver, the normal points towards the other side and the velocity is the
      // other's minus its own, hence the sign change for side 1.
      hit.normal = side == 0 ? e.normal : -e.normal;
      hit.relativeVelocity = side == 0 ? e.relative : -e.relative;
      targets.clear();
      GameObject* self = e.obj[side].Get();
      GameObject* body = e.bodyObj[side].Get();
      // When the collider sits on the body's own object the second entry is null, so its
      // components are not told twice.
      for (GameObject* o : {self, body == self ? nullptr : body}) {
        if (!o) continue;
        // The receivers are listed before the first call because a callback may add or remove
        // components; one that dies meanwhile reads as null below.
        for (auto& c : o->components())
          if (c->IsAlive()) targets.emplace_back(c.get());
      }
      for (Ref<Component>& r : targets) {
        Component* c = r.Get();
        if (!c) continue;
        if (e.trigger)
          c->OnTriggerEnter(hit);
        else
          c->OnCollisionEnter(hit);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Queries.

namespace {
class Gather : public b2QueryCallback {
 public:
  std::vector<b2Fixture*> found;
  bool ReportFixture(b2Fixture* f) override {
    found.push_back(f);
    // Returning true keeps the query going; false would end it at the first fixture.
    return true;
  }
};
}  // namespace

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 point, float radius, int layerMask,
                                                        size_t maxResults) {
  Sync();
  std::vector<Collider2D*> out;
  // A negative radius counts as zero, which makes this a point test.
  radius = std::max(radius, 0.0f);
  b2AABB box;
  box.lowerBound = B(point - Vec2{radius, radius});
  box.upperBound = B(point + Vec2{radius, radius});
  Gather g;
  world_->QueryAABB(&g, box);
  uint32_t mask = static_cast<uint32_t>(layerMask);
  for (b2Fixture* f : g.found) {
    if (out.size() >= maxResults) break;
    Collider2D* c = ColliderOf(f);
    if (!c || !c->IsActiveAndEnabled()) continue;
    int layer = c->gameObject().layer;
    if (layer < 0 || layer >= LayerMask::kCount) layer = 0;
    // The mask has one bit per layer: layer 3 is tested with 1 << 3 = 8.
    if (!(mask & (1u << layer))) continue;
    // A collider made of several convex pieces has several fixtures but is reported once.
    if (std::find(out.begin(), out.end(), c) != out.end()) continue;
    // QueryAABB compares enlarged bounding boxes, so its hits are just candidates; the collider's
    // own test decides.
    if (!c->OverlapsCircle(point, radius)) continue;
    out.push_back(c);
  }
  return out;
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vec2 point, int layerMask,
                                                       size_t maxResults) {
  return OverlapCircleAll(point, 0, layerMask, maxResults);
}

std::vector<Collider2D*> PhysicsWorld::TouchingAll(const Rigidbody2D& rb) {
  Sync();
  std::vector<Collider2D*> out;
  b2Body* self = rb.rt_.v.body;
  if (!self) return out;
  auto take = [&out](b2Fixture* f) {
    Collider2D* c = ColliderOf(f);
    if (c && !f->IsSensor() && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  // Contacts are updated by steps, so this tells what touched at the last one, even if Sync has
  // just moved a body.
  for (b2ContactEdge* e = self->GetContactList(); e; e = e->next) {
    b2Contact* k = e->contact;
    if (!k->IsTouching() || k->GetFixtureA()->IsSensor() || k->GetFixtureB()->IsSensor()) continue;
    take(k->GetFixtureA()->GetBody() == self ? k->GetFixtureB() : k->GetFixtureA());
  }
  // Bodies joined to this one count as touching, however far apart. The ground body is created
  // without fixtures and adds nothing.
  for (b2JointEdge* e = self->GetJointList(); e; e = e->next)
    for (b2Fixture* f = e->other->GetFixtureList(); f; f = f->GetNext()) take(f);
  return out;
}

namespace Physics2D {

namespace {
PhysicsWorld* CurrentWorld() {
  return Scene::HasCurrent() ? &Scene::Current().GetService<PhysicsWorld>() : nullptr;
}
}  // namespace

Collider2D* OverlapCircle(Vec2 point, float radius, int layerMask) {
  PhysicsWorld* w = CurrentWorld();
  if (!w) return nullptr;
  // The search stops at the first match in Box2D's query order, which need not be the nearest
  // collider.
  auto found = w->OverlapCircleAll(point, radius, layerMask, 1);
  return found.empty() ? nullptr : found.front();
}

std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius, int layerMask) {
  PhysicsWorld* w = CurrentWorld();
  return w ? w->OverlapCircleAll(point, radius, layerMask) : std::vector<Collider2D*>{};
}

Collider2D* OverlapPoint(Vec2 point, int layerMask) {
  PhysicsWorld* w = CurrentWorld();
  if (!w) return nullptr;
  auto found = w->OverlapPointAll(point, layerMask, 1);
  return found.empty() ? nullptr : found.front();
}

std::vector<Collider2D*> Touching(const Rigidbody2D& body) {
  PhysicsWorld* w = CurrentWorld();
  return w ? w->TouchingAll(body) : std::vector<Collider2D*>{};
}

}  // namespace Physics2D

}  // namespace bf
