/*
 * Keeps the tree of scene objects: poses worked out through the parent chain, activity, order
 * among siblings, and lookup by name. A parent owns its children and the scene owns the roots, so
 * moving an object means moving its unique_ptr between lists. Changes to the tree's shape,
 * activity or life call TreeChanged, which makes the cached activity stale; SetActive and
 * SetParent then compare activity before and after to decide whether hooks run.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <functional>

#include "engine/core/scene.h"

namespace bf {

Affine2 Transform::WorldMatrix() const {
  Affine2 m = LocalMatrix();
  // Each ancestor multiplies from the left, so a point passes through the local pose first and the
  // root's last.
  for (GameObject* p = owner_->parent_; p; p = p->parent_) m = p->transform.LocalMatrix() * m;
  return m;
}

float Transform::rotation() const {
  float r = localRotation;
  for (GameObject* p = owner_->parent_; p; p = p->parent_) r += p->transform.localRotation;
  return r;
}

GameObject* Transform::parent() const { return owner_->parent_; }

void Transform::SetPosition(Vec2 world) {
  GameObject* p = owner_->parent_;
  localPosition = p ? p->transform.WorldMatrix().Inverse().Apply(world) : world;
}

void Transform::SetRotation(float worldRadians) {
  GameObject* p = owner_->parent_;
  localRotation = worldRadians - (p ? p->transform.rotation() : 0.0f);
}

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {
  transform.owner_ = this;
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  // Only a change of the tree's shape can change it (Scene::treeVersion).
  const uint64_t version = scene_->treeVersion();
  if (activeKnownAt_ == version) return activeInHierarchy_;
  bool active = IsAlive();
  for (const GameObject* o = this; o && active; o = o->parent_) active = o->active_;
  activeKnownAt_ = version;
  activeInHierarchy_ = active;
  return active;
}

void GameObject::SetActive(bool active) {
  if (active == active_ || !IsAlive()) return;
  bool was = activeInHierarchy();
  active_ = active;
  // Must come between the two activity reads, or the second would return the cached answer and no
  // hook would run.
  scene_->TreeChanged();
  if (was != activeInHierarchy()) PropagateActive(was);
}

// Runs enable or disable hooks on the part of the subtree whose activity just flipped:
// descendants switched off themselves did not change.
void GameObject::PropagateActive(bool wasActive) {
  if (scene_->Building()) return;
  // Listed before hooks run, so a hook that changes the children does not disturb the walk.
  std::vector<GameObject*> objs;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    if (&o != this && !o.active_) return;
    objs.push_back(&o);
    for (auto& c : o.children_) collect(*c);
  };
  collect(*this);
  if (wasActive) {
    for (GameObject* o : objs)
      for (auto& c : o->components_) scene_->Deactivate(c.get());
    return;
  }
  // OnCreate goes through the whole list before the first Activate. Counting by index allows for a
  // hook that adds components, since growing the vector would break an iterator.
  for (GameObject* o : objs)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (!c->created_ && c->IsAlive()) { c->created_ = true; c->OnCreate(); }
    }
  for (GameObject* o : objs)
    for (size_t i = 0; i < o->components_.size(); ++i) scene_->Activate(o->components_[i].get());
}

int GameObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int cur = GetSiblingIndex();
  if (cur < 0) return;
  auto self = std::move(list[cur]);
  list.erase(list.begin() + cur);
  // Counted with the object already taken out: A moved to 2 in A, B, C, D gives B, C, A, D.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, std::move(self));
  scene_->TreeChanged();
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
  // Going under itself or its own descendant would cut the branch off from the root and make it
  // own itself.
  if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) return;
  Affine2 world = transform.WorldMatrix();
  bool was = activeInHierarchy();
  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  parent_ = newParent;
  (newParent ? newParent->children_ : scene_->roots_).push_back(std::move(self));
  scene_->TreeChanged();
  if (keepWorld) {
    // With an unturned, unscaled parent at (10, 0), a world position of (12, 3) becomes (2, 3).
    Affine2 local = newParent ? newParent->transform.WorldMatrix().Inverse() * world : world;
    transform.localPosition = local.t;
    transform.localRotation = local.Rotation();
    transform.localScale = local.LossyScale();
  }
  if (was != activeInHierarchy()) PropagateActive(was);
}

GameObject* GameObject::AddChild(const std::string& childName) {
  return scene_->CreateObject(childName, this);
}

GameObject* FindPath(const std::vector<std::unique_ptr<GameObject>>& list, const std::string& path) {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& c : list) {
    if (c->name != head || !c->IsAlive()) continue;
    if (slash == std::string::npos) return c.get();
    // A failed branch does not end the search: for a/b, a second a is tried when the first has no
    // b.
    if (GameObject* f = FindPath(c->children_, path.substr(slash + 1))) return f;
  }
  return nullptr;
}

GameObject* GameObject::Find(const std::string& path) const { return FindPath(children_, path); }

GameObject* GameObject::FindDeep(const std::string& childName) {
  GameObject* found = nullptr;
  Walk([&](GameObject& o) {
    // Walk cannot stop early, so the first match is kept by testing found.
    if (!found && o.IsAlive() && o.name == childName) found = &o;
  });
  return found;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  scene_->OnAttached(raw);
}

void GameObject::MarkDestroyed() {
  // Marks only; the objects stay in their lists. The whole subtree is marked because
  // activeInHierarchy tests life on the object itself, not on its ancestors.
  Walk([](GameObject& o) {
    o.MarkDead();
    for (auto& c : o.components_) c->MarkDead();
  });
  scene_->TreeChanged();
}

}  // namespace bf
