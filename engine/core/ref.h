// Weak references: a handle knows at once when what it points at is gone.
#pragma once
#include <memory>
#include <unordered_map>

namespace bf {

// Shared by an object and every handle to it; `alive` turns false on destroy.
struct LifeToken {
  bool alive = true;
};

// Anything that can be pointed at weakly: scene objects and components.
class Live {
 public:
  Live() : token_(std::make_shared<LifeToken>()) {}
  Live(const Live&) : token_(std::make_shared<LifeToken>()) {}
  Live& operator=(const Live&) { return *this; }
  virtual ~Live() { token_->alive = false; }
  bool IsAlive() const { return token_->alive; }
  const std::shared_ptr<LifeToken>& Token() const { return token_; }

 protected:
  void MarkDead() { token_->alive = false; }

 private:
  std::shared_ptr<LifeToken> token_;
};

// Maps handles inside a copied tree to the copy (see Scene::Clone).
class RefRemap {
 public:
  void Add(const Live* from, Live* to) { map_[from] = to; }
  Live* Find(const Live* from) const {
    auto it = map_.find(from);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<const Live*, Live*> map_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U>
  Ref(const Ref<U>& o) : ptr_(o.ptr_), token_(o.token_) {}

  void Reset(T* p = nullptr) {
    ptr_ = p;
    token_ = p ? static_cast<const Live*>(p)->Token() : nullptr;
  }
  T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

  // Points a copied handle at the copy of its target when the target was copied too.
  void Remap(const RefRemap& m) {
    if (!ptr_) return;
    if (Live* to = m.Find(static_cast<const Live*>(ptr_))) Reset(dynamic_cast<T*>(to));
  }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace bf
