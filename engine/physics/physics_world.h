// The Box2D world of a scene, for engine code (the liquid reaches the bodies through it).
// Game code includes engine/physics/physics.h instead.
//
// One fixed step (a Phase::Fixed system registered when the world is made):
//   1 the world is brought in line with the scene: bodies of removed components go,
//     new ones are built, shapes follow collider edits and object scale, layers are
//     refiltered, and each body whose object (or an ancestor) moved is teleported there;
//     pending MovePosition/MoveRotation set the velocities that carry a body there;
//   2 b2World::Step(dt, 8, 3); begin-contacts are only collected here;
//   3 moving bodies (dynamic, and kinematic ones) write their pose into their objects;
//   4 trigger and collision callbacks run, on the main thread, outside the step;
//   5 bodies of components destroyed by those callbacks are removed.
// A liquid system registered after this one (make the world first with
// scene.GetService<PhysicsWorld>()) therefore sees the posed, cleaned-up world.
//
// User data: every b2Body made here carries the Component that owns it (a Rigidbody2D,
// or a Collider2D that is a static body of its own; 0 on the world's ground body); every
// b2Fixture carries its Collider2D. Use the lookups below rather than reading them.
#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/physics.h"

namespace bf {

class PhysicsWorld : public Service {
 public:
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  b2World& world() { return *world_; }
  Scene& scene() const { return scene_; }
  Vec2 gravity() const;
  void SetGravity(Vec2 g);
  // A static body at the origin; joints without a connected body hold on to it.
  b2Body* ground() const { return ground_; }

  // From Box2D back to the scene. Null for bodies and fixtures not made here.
  static Rigidbody2D* RigidbodyOf(const b2Body* b);   // null for a collider's own static body
  static Collider2D* ColliderOf(const b2Fixture* f);
  static GameObject* ObjectOf(const b2Body* b);       // the object whose pose the body carries
  static GameObject* ObjectOf(const b2Fixture* f);    // the collider's object
  // The object carrying the fixture's body: the Rigidbody2D's object, else the collider's.
  static GameObject* BodyObjectOf(const b2Fixture* f);

  // One fixed step (what the registered system runs).
  void Step(float dt);
  // Brings Box2D in line with the scene now (done at every step and query).
  void Sync();
  // Number of steps taken.
  uint64_t stepCount() const { return stepCount_; }

  // Queries (see Physics2D in physics.h).
  std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius, int layerMask,
                                            size_t maxResults = SIZE_MAX);
  std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask,
                                           size_t maxResults = SIZE_MAX);
  std::vector<Collider2D*> TouchingAll(const Rigidbody2D& rb);

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class Joint2D;
  struct Event;
  class Listener;
  class Filter;
  class Goodbye;

  // Joins a component to its scene's world once; null for a dead or unattached one.
  template <class T>
  static PhysicsWorld* LinkOf(const T* c) {
    T* self = const_cast<T*>(c);
    if (!self->rt_.v.world) {
      if (!c->IsAlive() || !c->owner()) return nullptr;
      self->scene().template GetService<PhysicsWorld>().Register(self);
    }
    return self->rt_.v.world;
  }
  template <class T>
  void Join(std::vector<T*>& list, T* c);
  template <class T>
  void Leave(std::vector<T*>& list, T* c);
  template <class T>
  void SweepList(std::vector<T*>& list);
  void Register(Rigidbody2D* rb);
  void Register(Collider2D* c);
  void Register(Joint2D* j);
  void Unregister(Rigidbody2D* rb);
  void Unregister(Collider2D* c);
  void Unregister(Joint2D* j);
  void MarkDirty() { dirty_ = true; }
  void SyncIfDirty() {
    if (dirty_) SyncStructure();
  }
  void SyncStructure();
  void SyncCollider(Collider2D* c);
  void SyncJoint(Joint2D* j);
  void SyncPoses();
  void ApplyMoves(float dt);
  void FinishMoves();
  void WriteBack();
  void Deliver();
  void Sweep();

  void Adopt(Rigidbody2D* rb);
  void BuildBody(Rigidbody2D* rb);
  void DestroyBody(Rigidbody2D* rb);
  void BuildShapes(Collider2D* c, Rigidbody2D* host, const Affine2& toBody);
  void DestroyShapes(Collider2D* c);
  void BuildJoint(Joint2D* j, Rigidbody2D* own, Rigidbody2D* other);
  void DestroyJoint(Joint2D* j);
  void ReleaseJointsOn(b2Body* b);
  void ApplyMass(Rigidbody2D* rb);
  static int LayerOf(const Collider2D* c);

  Scene& scene_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<Goodbye> goodbye_;
  b2Body* ground_ = nullptr;
  std::vector<Rigidbody2D*> bodies_;  // registration order: Box2D sees the same order each run
  std::vector<Collider2D*> colliders_;
  std::vector<Joint2D*> joints_;
  std::vector<Event> events_;
  bool dirty_ = true;
  uint64_t stepCount_ = 0;
};

namespace physics_detail {
// Bumped whenever the layer collision matrix changes, so fixtures are refiltered.
uint64_t CollisionMatrixVersion();
inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }
inline b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}
}  // namespace physics_detail

}  // namespace bf
