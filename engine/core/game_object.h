// Scene objects: name, active flag, layer, transform, ordered children, components.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace bf {

class Scene;
class GameObject;

// Local pose plus the parent chain; world values are derived on demand.
class Transform {
 public:
  Vec2 localPosition;
  float localRotation = 0;  // radians, counter-clockwise
  Vec2 localScale{1, 1};
  float z = 0;              // draw depth hint; lower draws later (nearer), as a camera sees it

  Affine2 LocalMatrix() const { return Affine2::TRS(localPosition, localRotation, localScale); }
  Affine2 WorldMatrix() const;
  Vec2 position() const { return WorldMatrix().t; }
  float rotation() const;
  Vec2 lossyScale() const { return WorldMatrix().LossyScale(); }
  void SetPosition(Vec2 world);
  void SetRotation(float worldRadians);
  Vec2 TransformPoint(Vec2 local) const { return WorldMatrix().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return WorldMatrix().Inverse().Apply(world); }
  Vec2 TransformDirection(Vec2 v) const { return Rotate(v, rotation()); }

  GameObject& gameObject() const { return *owner_; }
  GameObject* parent() const;

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

// The object at path "a/b/c" among these objects and their children.
GameObject* FindPath(const std::vector<std::unique_ptr<GameObject>>& list, const std::string& path);

class GameObject : public Live {
 public:
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  int layer = 0;
  Transform transform;

  Scene& scene() const { return *scene_; }
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool IsDestroyed() const { return !IsAlive(); }

  // Children, in order.
  GameObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  GameObject* GetChild(size_t i) const { return children_[i].get(); }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // New parent (nullptr: scene root). keepWorld keeps the world pose, else the local pose.
  void SetParent(GameObject* newParent, bool keepWorld = true);
  GameObject* AddChild(const std::string& childName);
  // Direct child by name, or a path "a/b/c".
  GameObject* Find(const std::string& path) const;
  // First descendant (depth first, this object included) with this name.
  GameObject* FindDeep(const std::string& childName);
  bool IsChildOf(const GameObject* ancestor) const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object and its descendants; includeInactive as the engine's flag says.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    Walk([&](GameObject& o) {
      if (!includeInactive && !o.activeInHierarchy()) return;
      for (T* t : o.GetComponents<T>()) out.push_back(t);
    });
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  T* GetComponentInParent() {
    for (GameObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Depth-first over this object and every descendant.
  template <class F>
  void Walk(F&& f) {
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Walk(f);
  }

 private:
  friend class Scene;
  friend class Transform;
  friend GameObject* FindPath(const std::vector<std::unique_ptr<GameObject>>&, const std::string&);
  GameObject(Scene* scene, std::string n);
  void Attach(std::unique_ptr<Component> c);
  void PropagateActive(bool wasActive);
  void MarkDestroyed();

  Scene* scene_;
  mutable uint64_t activeKnownAt_ = 0;  // the tree version activeInHierarchy_ was found at
  mutable bool activeInHierarchy_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroyQueued_ = false;
};

}  // namespace bf
