// The scene: owns every object, runs the frame in its fixed order, keeps time and random.
//
// One frame:
//   1 input systems  2 fixed steps (physics, callbacks, liquid)  3 start hooks
//   4 updates  5 routines  6 late systems (tweens)  7 render  8 end-of-frame routines
//   9 deferred destroys
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/template.h"
#include "engine/core/time.h"

namespace bf {

enum class Phase { Input, Fixed, Late, Render };

// Scene-wide servers (physics world, tweens, UI, renderer) live as services,
// created on first use and destroyed after every object.
class Service {
 public:
  virtual ~Service() = default;
};

struct RoutineState {
  Routine::Handle handle;
  Component* owner = nullptr;
  std::shared_ptr<LifeToken> ownerToken;
  WaitSpec wait;
  uint64_t suspendFrame = 0;
  uint64_t suspendPass = 0;
  bool running = false;
  bool done = false;
  bool stopped = false;
  std::weak_ptr<RoutineState> parent;  // waiting for this one to end
  std::weak_ptr<RoutineState> child;   // this one waits for it
};

class Scene {
 public:
  explicit Scene(uint64_t seed = 1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene game code runs in (the latest one made that still exists).
  static Scene& Current();
  static bool HasCurrent();

  Time time;
  Random random;

  // Objects.
  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  // Builds the tree and runs its creation hooks before returning.
  GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);
  // Copies a live tree; handles into the copied tree point at the copy.
  GameObject* Clone(const GameObject& source, GameObject* parent = nullptr);
  // Deferred to the end of the frame; the object reports itself destroyed at once.
  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  GameObject* Find(const std::string& path) const;
  bool Building() const { return buildDepth_ > 0; }
  // Moves on whenever the tree's shape changes: an object made, moved in or between
  // parents, switched on or off, destroyed or removed, or a component added or destroyed.
  // What is read from the shape (a UI canvas's walk) is kept while it stands still.
  uint64_t treeVersion() const { return treeVersion_; }
  void TreeChanged() { ++treeVersion_; }

  // Systems run at their phase, in the order added.
  void AddSystem(Phase phase, std::function<void(float dt)> fn);

  template <class T>
  T& GetService() {
    auto it = services_.find(typeid(T));
    if (it == services_.end()) {
      auto s = std::make_unique<T>(*this);
      T* raw = s.get();
      services_.emplace(typeid(T), std::move(s));
      serviceOrder_.push_back(typeid(T));
      return *raw;
    }
    return static_cast<T&>(*it->second);
  }
  template <class T>
  T* FindService() {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // One frame of frameDt seconds (already capped by the caller).
  void Tick(float frameDt);
  // Which step of the frame is running (for tests of the order and for assertions).
  int CurrentStep() const { return step_; }
  uint64_t Pass() const { return pass_; }

  // Routines.
  RoutineHandle StartRoutine(Component* owner, Routine r);
  void StopRoutinesOf(const Component* owner);
  std::shared_ptr<RoutineState> Register(Component* owner, Routine::Handle h);
  void ResumeRoutine(const std::shared_ptr<RoutineState>& s);

 private:
  friend class GameObject;
  friend class Component;
  void OnAttached(Component* c);
  void RunCreationHooks(GameObject& root);
  void Activate(Component* c);
  void Deactivate(Component* c);
  void RunStarts();
  void RunUpdates();
  void RunRoutines(bool endOfFrame);
  void RunSystems(Phase p, float dt);
  void FlushDestroys();
  void ReallyDestroy(GameObject* obj);
  GameObject* CloneTree(const GameObject& src, GameObject* parent, RefRemap& map,
                        std::vector<Component*>& made);
  void CollectRoutineGarbage();

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> updateOrder_;
  std::vector<Ref<Component>> startQueue_;
  std::vector<GameObject*> doomed_;
  std::vector<Component*> doomedComponents_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  // A deque: a system may add another while it runs without moving itself.
  std::deque<std::function<void(float)>> systems_[4];
  std::unordered_map<std::type_index, std::unique_ptr<Service>> services_;
  std::vector<std::type_index> serviceOrder_;
  double fixedAccumulator_ = 0;
  uint64_t nextOrder_ = 0;
  uint64_t pass_ = 0;
  uint64_t treeVersion_ = 1;
  int buildDepth_ = 0;
  int step_ = 0;
  Scene* previous_ = nullptr;
  bool tearingDown_ = false;
};

}  // namespace bf
