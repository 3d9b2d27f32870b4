// Components: the behaviour attached to scene objects, with the engine's hooks.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace bf {

class GameObject;
class Scene;

// What a physics callback hands to a component (filled by engine/physics).
struct Collision {
  Ref<GameObject> other;        // the object whose collider was touched
  Ref<GameObject> otherBody;    // the object carrying the other rigid body (may equal other)
  std::vector<Vec2> contacts;   // world contact points (collisions only)
  Vec2 normal;                  // from this collider towards the other
  Vec2 relativeVelocity;
};

class Component : public Live {
 public:
  Component() = default;
  Component(const Component& o) : Live(o), enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  // Hooks, all optional.
  virtual void OnCreate() {}      // once, when its object is first active after building
  virtual void OnEnable() {}      // each time it becomes active (after OnCreate the first time)
  virtual void OnDisable() {}     // each time it stops being active
  virtual void OnStart() {}       // once, before its first update
  virtual void Update() { updates_ = false; }  // every frame while active (not overridden: never again)
  virtual void OnTriggerEnter(const Collision&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnDestroy() {}     // when it really goes, at the end of the frame

  // Copying a live object copies each component through this (see CopyableComponent).
  virtual std::unique_ptr<Component> Clone() const = 0;
  // After a copy: point handles that targeted the source tree at the copy.
  virtual void RemapRefs(const RefRemap&) {}

  GameObject& gameObject() const { return *owner_; }
  GameObject* owner() const { return owner_; }
  Scene& scene() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  // Active and enabled and its object active in the hierarchy, not destroyed.
  bool IsActiveAndEnabled() const;

  // Routines owned by this component; they end when its object is destroyed or deactivated.
  RoutineHandle StartRoutine(Routine r);
  void StopAllRoutines();

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;   // OnCreate ran
  bool started_ = false;   // OnStart ran
  bool startQueued_ = false;
  bool updates_ = true;    // false once the plain Update ran: the frame loop passes it by
  bool enabledHookOn_ = false;  // OnEnable ran without a matching OnDisable
  uint64_t order_ = 0;     // creation order for updates
};

// Gives a component its copy: configured fields copy, engine state starts fresh.
template <class Derived, class Base = Component>
class Copyable : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace bf
