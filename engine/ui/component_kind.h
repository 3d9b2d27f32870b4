// What a component is, found quickly: the UI's walks ask every element for its rect
// transform, graphics, groups and mask several times a frame, and a failed dynamic_cast
// compares type names. Each kind of component is asked once (per thread), then looked up.
#pragma once
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace bf {

template <class T>
T* As(Component* c) {
  static thread_local std::unordered_map<const std::type_info*, bool> known;
  const std::type_info* kind = &typeid(*c);
  auto it = known.find(kind);
  if (it == known.end()) it = known.emplace(kind, dynamic_cast<T*>(c) != nullptr).first;
  return it->second ? static_cast<T*>(c) : nullptr;
}

// The first live component of a kind on an object.
template <class T>
T* FirstOf(const GameObject& o) {
  for (const auto& c : o.components())
    if (c->IsAlive())
      if (T* t = As<T>(c.get())) return t;
  return nullptr;
}

// The live components of one kind on an element, in order, without a heap allocation for
// the usual one or two.
template <class T>
struct AllOf {
  T* few[4];
  std::vector<T*> more;
  size_t n = 0;
  explicit AllOf(const GameObject& o) {
    for (const auto& c : o.components())
      if (c->IsAlive())
        if (T* t = As<T>(c.get())) {
          if (n < 4) few[n] = t;
          else more.push_back(t);
          ++n;
        }
  }
  struct It {
    const AllOf* all;
    size_t i;
    T* operator*() const { return i < 4 ? all->few[i] : all->more[i - 4]; }
    It& operator++() { return ++i, *this; }
    bool operator!=(const It& o) const { return i != o.i; }
  };
  It begin() const { return {this, 0}; }
  It end() const { return {this, n}; }
};

// Worked out from the tree's shape, kept while the shape stands (Scene::treeVersion): the
// walks up and down that every frame asks again cost a compare. A copied component starts
// without it.
template <class T>
struct ShapeKept {
  T value{};
  uint64_t version = 0;
  ShapeKept() = default;
  ShapeKept(const ShapeKept&) {}
  ShapeKept& operator=(const ShapeKept&) { return *this; }
  // Fresh for the object's scene as it stands; false: make value again (then it is kept).
  bool Fresh(const GameObject& o) {
    const uint64_t now = o.scene().treeVersion();
    if (version == now) return true;
    version = now;
    return false;
  }
};

}  // namespace bf
