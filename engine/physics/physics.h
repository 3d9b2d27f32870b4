// Rigid bodies, colliders, joints, named layers and overlap queries as the game sees them.
// No Box2D header here: game code includes this file; engine code that needs the Box2D
// world includes physics_world.h.
//
// Units: metres, seconds, radians (counter-clockwise), kilograms.
//
// Contacts: after each fixed step, every begin-contact of that step reaches every component
// of both colliders' objects (and of the body's object when the collider sits on a child):
// OnTriggerEnter when either collider is a trigger, else OnCollisionEnter. In the Collision,
// `other` is the other collider's object, `otherBody` the object of its Rigidbody2D (the
// collider's own object when it has none), `contacts` the world contact points (none for
// triggers), `normal` points from the hearer towards the other (zero for triggers) and
// `relativeVelocity` is the other's velocity minus the hearer's at the first contact point.
// A contact whose either side was destroyed by an earlier callback is not delivered.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

class b2Body;
class b2Fixture;
class b2Joint;

namespace bf {

class PhysicsWorld;
class Rigidbody2D;
class Collider2D;

// ---------------------------------------------------------------------------------------
// Named layers. 32 slots; slot 0 is "Default". An object's layer is GameObject::layer.

struct LayerMask {
  static constexpr int kCount = 32;
  static constexpr int kAll = -1;  // every layer

  // Gives a name a slot (the next free one when layer < 0) and returns it; a name already
  // known keeps its slot. -1 (with a line on stderr) when no slot is left or the slot is
  // taken by another name.
  static int Define(const std::string& name, int layer = -1);
  // Slot of a name, -1 for a name nobody defined.
  static int NameToLayer(std::string_view name);
  // Name of a slot, "" when unnamed.
  static std::string LayerToName(int layer);
  // Bit mask of the named layers; unknown names add nothing.
  template <class... Names>
  static int GetMask(const Names&... names) {
    return MaskOf({std::string_view(names)...});
  }
  static int MaskOf(std::initializer_list<std::string_view> names);
};

// ---------------------------------------------------------------------------------------
// Bodies.

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

// Box2D state a component holds; a copy of the component starts without any.
template <class T>
struct Fresh {
  T v{};
  Fresh() = default;
  Fresh(const Fresh&) {}
  Fresh& operator=(const Fresh&) { return *this; }
};

// What the user data of every Box2D body, fixture and joint made by the world points at
// (see PhysicsWorld's lookups).
struct PhysicsTag {
  static constexpr uint32_t kMagic = 0xB21F0F11u;
  uint32_t magic = kMagic;
  Component* component = nullptr;
};

// A simulated body carrying its object's pose. Colliders on the object and on descendants
// (up to the next Rigidbody2D) are its shapes. Values set before the body exists are kept
// and applied when it is built.
class Rigidbody2D : public Copyable<Rigidbody2D> {
 public:
  Rigidbody2D() = default;
  Rigidbody2D(const Rigidbody2D&) = default;
  ~Rigidbody2D() override;  // leaves the world even if no destroy hook ever ran
  RigidbodyType2D bodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D t);
  bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }

  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float s);

  // Mass comes from the colliders' density and area unless set here (> 0); 0 goes back to
  // the colliders.
  float mass() const;
  void SetMass(float kg);
  float inertia() const;

  // Centre of mass in the body's frame (the object's position and rotation, unscaled).
  Vec2 centerOfMass() const;
  void SetCenterOfMass(Vec2 local);  // kept across collider changes
  void ResetCenterOfMass();          // back to the colliders' own centre
  Vec2 worldCenterOfMass() const;

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // radians per second
  void SetAngularVelocity(float w);
  Vec2 GetPointVelocity(Vec2 worldPoint) const;

  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }
  void Sleep();
  void WakeUp();
  bool sleepingAllowed() const { return sleepingAllowed_; }
  void SetSleepingAllowed(bool a);

  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool f);
  // Off: the body takes no part in the world (no contacts, no queries, no motion).
  bool simulated() const { return simulated_; }
  void SetSimulated(bool s);
  float linearDamping() const { return linearDamping_; }
  void SetLinearDamping(float d);
  float angularDamping() const { return angularDamping_; }
  void SetAngularDamping(float d);

  // The body's pose (the object's world position and rotation as of the last step).
  Vec2 position() const;
  float rotation() const;

  // Physics moves: over the next step the body travels to the target (kinematic bodies
  // arrive exactly; dynamic ones are pushed there and still collide).
  void MovePosition(Vec2 worldPosition);
  void MoveRotation(float worldRadians);

  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  // Engine side: the Box2D body, built on demand; null while the object was never active.
  b2Body* body() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float gravityScale_ = 1;
  float mass_ = 0;  // 0: from colliders
  bool customCenter_ = false;
  Vec2 center_;
  Vec2 velocity_;
  float angularVelocity_ = 0;
  bool sleepingAllowed_ = true;
  bool freezeRotation_ = false;
  bool simulated_ = true;
  float linearDamping_ = 0;
  float angularDamping_ = 0.05f;

  struct Runtime {
    PhysicsWorld* world = nullptr;
    b2Body* body = nullptr;
    PhysicsTag tag;
    bool hasMove = false, hasTurn = false;
    Vec2 moveTarget;
    float turnTarget = 0;
    Vec2 savedVelocity;  // velocity to go back to after a physics move
    float savedAngular = 0;
    Vec2 wrotePos;       // object pose the body last wrote or was set from
    float wroteRot = 0;
    Vec2 bodyPos;        // body pose at that moment
    float bodyRot = 0;
  };
  Fresh<Runtime> rt_;
  PhysicsWorld* Link() const;  // joins the world (once) without syncing it
};

// ---------------------------------------------------------------------------------------
// Colliders.

// A convex piece of a collider in its own local frame (before object scale).
using ConvexPiece = std::vector<Vec2>;

class Collider2D : public Component {
 public:
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 o);
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool t);
  float density() const { return density_; }
  void SetDensity(float d);
  float friction() const { return friction_; }
  void SetFriction(float f);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b);

  // The body this collider's shapes belong to: the nearest Rigidbody2D on its object or
  // an ancestor; null when it is a static body of its own.
  Rigidbody2D* attachedRigidbody() const;
  // Whether a world point lies inside the collider's full shape (a point on the outline
  // counts as inside). Uses the object's current transform.
  bool OverlapPoint(Vec2 worldPoint) const;
  // Whether the collider's full shape and a world circle overlap (touching counts).
  bool OverlapsCircle(Vec2 worldCenter, float radius) const;
  // Whether the collider holds usable shapes (a degenerate polygon does not), and why not.
  virtual bool IsValid() const { return true; }
  virtual std::string Problem() const { return {}; }

  // Engine side: the Box2D body carrying the shapes and the fixtures of this collider.
  b2Body* body() const;
  const std::vector<b2Fixture*>& fixtures() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Collider2D() = default;
  Collider2D(const Collider2D&) = default;
  ~Collider2D() override;
  void Changed();  // shapes must be rebuilt before the next step
  // The shape in the object's local frame, offset applied: a circle, or an outline
  // (counter-clockwise) with its convex pieces (each at most 8 points).
  virtual bool LocalCircle(Vec2& /*center*/, float& /*radius*/) const { return false; }
  virtual void LocalOutline(std::vector<Vec2>& /*out*/) const {}
  virtual void LocalPieces(std::vector<ConvexPiece>& out) const = 0;

 private:
  friend class PhysicsWorld;
  Vec2 offset_;
  bool isTrigger_ = false;
  float density_ = 1;
  float friction_ = 0.4f;
  float bounciness_ = 0;

  struct Runtime {
    PhysicsWorld* world = nullptr;
    PhysicsTag tag;
    b2Body* ownBody = nullptr;          // static body of its own, when no Rigidbody2D
    Rigidbody2D* host = nullptr;        // body it is built on
    std::vector<b2Fixture*> fixtures;
    Affine2 builtMatrix;                // object frame to body frame when built
    int seenLayer = 0;                  // the object's layer the filter was set for
    int layer = 0;                      // the same, made valid
    uint64_t matrixVersion = 0;
    uint64_t version = 1, builtVersion = 0, reportedVersion = 0;
    Vec2 wrotePos;                      // own body: object pose it was set from
    float wroteRot = 0;
  };
  Fresh<Runtime> rt_;
  PhysicsWorld* Link() const;
};

class BoxCollider2D : public Copyable<BoxCollider2D, Collider2D> {
 public:
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s);

 protected:
  void LocalOutline(std::vector<Vec2>& out) const override;
  void LocalPieces(std::vector<ConvexPiece>& out) const override;

 private:
  Vec2 size_{1, 1};
};

class CircleCollider2D : public Copyable<CircleCollider2D, Collider2D> {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);

 protected:
  void LocalPieces(std::vector<ConvexPiece>&) const override {}
  bool LocalCircle(Vec2& center, float& radius) const override;

 private:
  float radius_ = 0.5f;
};

// An outline in the object's local frame (before offset). Outlines of more than 8 points
// or concave ones are split into convex pieces; a degenerate outline (fewer than 3
// distinct points, no area, crossing itself) makes no shapes, with a line on stderr
// naming the object.
class PolygonCollider2D : public Copyable<PolygonCollider2D, Collider2D> {
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> pts);
  bool IsValid() const override;
  std::string Problem() const override;
  // The convex pieces the outline was split into, in the points' frame (no offset).
  const std::vector<ConvexPiece>& pieces() const;

 protected:
  void LocalOutline(std::vector<Vec2>& out) const override;
  void LocalPieces(std::vector<ConvexPiece>& out) const override;

 private:
  void Split() const;
  std::vector<Vec2> points_;
  struct Cache {
    bool done = false;
    bool valid = false;
    std::string why;
    std::vector<ConvexPiece> pieces;
  };
  mutable Fresh<Cache> cache_;
};

// ---------------------------------------------------------------------------------------
// Joints. A joint sits on an object carrying a Rigidbody2D and ties that body to
// `connectedBody`, or to a fixed world point when there is none.
//
// anchor: point in the object's local frame (scaled as the object is). connectedAnchor:
// point in the connected body object's local frame, or a world point without one. When the
// connected body is destroyed the joint keeps holding at the connected anchor's last world
// point (connectedAnchor becomes that world point, connectedBody none).

class Joint2D : public Component {
 public:
  Rigidbody2D* connectedBody() const { return connected_.Get(); }
  void SetConnectedBody(Rigidbody2D* rb);
  Vec2 anchor() const { return anchor_; }
  void SetAnchor(Vec2 a);
  Vec2 connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(Vec2 a);
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool e);
  float distance() const { return distance_; }
  void SetDistance(float d);  // also turns autoConfigureDistance off
  // On: the distance is measured between the anchors when the joint is first built.
  bool autoConfigureDistance() const { return autoConfigureDistance_; }
  void SetAutoConfigureDistance(bool a);

  Rigidbody2D* attachedRigidbody() const;
  // Engine side: the Box2D joint, or null while it cannot exist.
  b2Joint* joint() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemap& m) override { connected_.Remap(m); }

 protected:
  Joint2D() = default;
  Joint2D(const Joint2D&) = default;
  ~Joint2D() override;
  void Changed();
  virtual bool IsSpring() const = 0;

 private:
  friend class PhysicsWorld;
  Ref<Rigidbody2D> connected_;
  Vec2 anchor_;
  Vec2 connectedAnchor_;
  bool enableCollision_ = false;
  float distance_ = 1;
  bool autoConfigureDistance_ = true;

  struct Runtime {
    PhysicsWorld* world = nullptr;
    PhysicsTag tag;
    b2Joint* joint = nullptr;
    bool configured = false;    // automatic distance taken
    uint64_t version = 1, builtVersion = 0;
  };
  Fresh<Runtime> rt_;
  PhysicsWorld* Link() const;
};

// A spring pulling the anchors towards `distance` apart.
class SpringJoint2D : public Copyable<SpringJoint2D, Joint2D> {
 public:
  float frequency() const { return frequency_; }  // Hz; 0 holds the distance rigidly
  void SetFrequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void SetDampingRatio(float r);

 protected:
  bool IsSpring() const override { return true; }

 private:
  friend class PhysicsWorld;
  float frequency_ = 1;
  float dampingRatio_ = 0;
};

// Holds the anchors exactly `distance` apart, or at most that far with maxDistanceOnly.
class DistanceJoint2D : public Copyable<DistanceJoint2D, Joint2D> {
 public:
  bool maxDistanceOnly() const { return maxDistanceOnly_; }
  void SetMaxDistanceOnly(bool m);

 protected:
  bool IsSpring() const override { return false; }

 private:
  friend class PhysicsWorld;
  bool maxDistanceOnly_ = false;
};

// ---------------------------------------------------------------------------------------
// Queries and layer settings of the running scene (Scene::Current()).

namespace Physics2D {
// Which layers collide; every pair does until told otherwise. Applies to every scene.
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
// Every pair collides again.
void ResetLayerCollisions();

// Colliders (triggers included) on the mask's layers whose shape overlaps the circle.
// Exact shape tests. The first found, or null.
Collider2D* OverlapCircle(Vec2 point, float radius, int layerMask = LayerMask::kAll);
std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius,
                                          int layerMask = LayerMask::kAll);
Collider2D* OverlapPoint(Vec2 point, int layerMask = LayerMask::kAll);
// What holds a body where it is: the solid colliders of other bodies in contact with it as
// of the last step, and those of the bodies its joints tie it to (none for a joint to
// nothing). Triggers are left out.
std::vector<Collider2D*> Touching(const Rigidbody2D& body);
}  // namespace Physics2D

}  // namespace bf
