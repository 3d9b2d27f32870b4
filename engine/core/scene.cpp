/*
 * Owns the object tree and drives it through each frame. New components get their creation hook,
 * then their enable hook, and are queued for a start hook; updates reach only started, active
 * ones. Destroying marks things dead at once but frees them in the flush at the end of the frame,
 * which is why raw pointers in the update list and in hooks stay usable until then. Building a
 * tree holds hooks back until the outermost build ends, so parts can find each other. Tick fixes
 * the order of the steps, and time advances before any of them.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <cstdio>

namespace bf {

namespace {
Scene* g_current = nullptr;
}

// Scenes form a stack through previous_, so destroying the newest makes the one before it current
// again.
Scene::Scene(uint64_t seed) : random(seed), previous_(g_current) { g_current = this; }

Scene::~Scene() {
  tearingDown_ = true;
  FlushDestroys();
  for (auto& s : routines_) {
    s->stopped = true;
    if (s->handle) s->handle.destroy();
    s->handle = nullptr;
  }
  routines_.clear();
  // Every object goes, hooks included, before the servers they talk to.
  while (!roots_.empty()) {
    // The loop ends because ReallyDestroy takes the object out of roots_. A root made by a destroy
    // hook is picked up too.
    GameObject* last = roots_.back().get();
    last->MarkDestroyed();
    ReallyDestroy(last);
  }
  // Newest first: a service that fetched another in its constructor was listed after it, so it
  // goes while the other still exists.
  for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
  if (g_current == this) g_current = previous_;
}

Scene& Scene::Current() { return *g_current; }
bool Scene::HasCurrent() { return g_current != nullptr; }

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
  std::unique_ptr<GameObject> obj(new GameObject(this, name));
  GameObject* raw = obj.get();
  raw->parent_ = parent;
  TreeChanged();
  (parent ? parent->children_ : roots_).push_back(std::move(obj));
  return raw;
}

namespace {
// Keeps the build depth right when a builder throws (a broken content file, say).
struct BuildScope {
  int& depth;
  explicit BuildScope(int& d) : depth(d) { ++depth; }
  ~BuildScope() { --depth; }
};
}  // namespace

GameObject* Scene::Instantiate(const Template& t, GameObject* parent) {
  GameObject* root;
  {
    BuildScope scope(buildDepth_);
    root = CreateObject(t.name, parent);
    if (t.build) t.build(*root);
  }
  // An Instantiate called inside a builder still sees a depth above zero and skips this; the
  // outermost call runs the hooks.
  if (buildDepth_ == 0) RunCreationHooks(*root);
  return root;
}

GameObject* Scene::CloneTree(const GameObject& src, GameObject* parent, RefRemap& map,
                             std::vector<Component*>& made) {
  GameObject* copy = CreateObject(src.name, parent);
  copy->layer = src.layer;
  copy->active_ = src.active_;
  TreeChanged();
  copy->transform.localPosition = src.transform.localPosition;
  copy->transform.localRotation = src.transform.localRotation;
  copy->transform.localScale = src.transform.localScale;
  copy->transform.z = src.transform.z;
  map.Add(&src, copy);
  for (auto& c : src.components_) {
    // A component already destroyed but not yet freed is left out of the copy.
    if (!c->IsAlive()) continue;
    std::unique_ptr<Component> cc = c->Clone();
    map.Add(c.get(), cc.get());
    made.push_back(cc.get());
    copy->Attach(std::move(cc));
  }
  for (auto& ch : src.children_)
    if (ch->IsAlive()) CloneTree(*ch, copy, map, made);
  return copy;
}

GameObject* Scene::Clone(const GameObject& source, GameObject* parent) {
  RefRemap map;
  std::vector<Component*> made;
  GameObject* copy;
  {
    BuildScope scope(buildDepth_);
    copy = CloneTree(source, parent, map, made);
    // Remapping waits until the whole tree is copied, because a handle may point at a sibling
    // copied later. Handles to things outside the tree aren't in the map and keep their target.
    for (Component* c : made) c->RemapRefs(map);
  }
  if (buildDepth_ == 0) RunCreationHooks(*copy);
  return copy;
}

void Scene::OnAttached(Component* c) {
  TreeChanged();
  c->order_ = nextOrder_++;
  updateOrder_.push_back(c);
  // During a build, or on an object that is off, the component is only listed; its creation and
  // enable hooks don't run here.
  if (Building() || !c->owner_->activeInHierarchy()) return;
  c->created_ = true;
  c->OnCreate();
  Activate(c);
}

// All creation hooks of a fresh tree, then all enable hooks, so a tree's parts can find
// each other when they become active.
void Scene::RunCreationHooks(GameObject& root) {
  std::vector<Component*> live;
  root.Walk([&](GameObject& o) {
    if (!o.activeInHierarchy()) return;
    // Gathered before any hook runs, since a hook may add components or children and change the
    // lists being walked.
    for (auto& c : o.components_) live.push_back(c.get());
  });
  for (Component* c : live)
    if (!c->created_ && c->IsAlive()) {
      c->created_ = true;
      c->OnCreate();
    }
  for (Component* c : live) Activate(c);
}

void Scene::Activate(Component* c) {
  // enabledHookOn_ pairs the hooks: OnEnable can't run twice without an OnDisable between.
  if (!c->IsActiveAndEnabled() || !c->created_ || c->enabledHookOn_) return;
  c->enabledHookOn_ = true;
  c->OnEnable();
  // startQueued_ keeps a component that is switched off and on before its start from being queued
  // twice.
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.emplace_back(c);
  }
}

void Scene::Deactivate(Component* c) {
  // A switched-off object ends its routines; a merely disabled component keeps them.
  if (!c->IsAlive() || !c->owner_->activeInHierarchy()) StopRoutinesOf(c);
  if (!c->enabledHookOn_) return;
  // Cleared before the hook, so a hook that leads back here doesn't run OnDisable again.
  c->enabledHookOn_ = false;
  c->OnDisable();
}

void Scene::Destroy(GameObject* obj) {
  if (!obj || obj->destroyQueued_ || !obj->IsAlive()) return;
  obj->destroyQueued_ = true;
  obj->MarkDestroyed();
  TreeChanged();
  doomed_.push_back(obj);
}

void Scene::Destroy(Component* c) {
  if (!c || !c->IsAlive()) return;
  c->MarkDead();
  TreeChanged();
  doomedComponents_.push_back(c);
}

GameObject* Scene::Find(const std::string& path) const { return FindPath(roots_, path); }

void Scene::AddSystem(Phase phase, std::function<void(float)> fn) {
  systems_[static_cast<int>(phase)].push_back(std::move(fn));
}

void Scene::RunSystems(Phase p, float dt) {
  auto& list = systems_[static_cast<int>(p)];
  // The size is read again each time round, so a system added to this phase while it runs is
  // called in the same frame.
  for (size_t i = 0; i < list.size(); ++i) list[i](dt);
}

void Scene::Tick(float frameDt) {
  frameDt = std::min(frameDt, time.maxDeltaTime);
  ++time.frameCount;
  time.unscaledDeltaTime = frameDt;
  time.unscaledTime += frameDt;
  // A timeScale of 0 freezes game time and adds nothing to the fixed steps, while unscaled time
  // goes on.
  time.deltaTime = frameDt * time.timeScale;
  time.time += time.deltaTime;

  step_ = 1;
  RunSystems(Phase::Input, time.deltaTime);
  step_ = 2;
  fixedAccumulator_ += time.deltaTime;
  const double fixed = time.fixedDeltaTime;
  int steps = 0;
  // Whole fixed steps are taken and the rest is carried over: with a step of 0.02, a frame of 0.05
  // runs two and keeps 0.01. The small tolerance stops rounding from delaying a step that is due.
  while (fixedAccumulator_ >= fixed - 1e-7 && steps < 8) {
    RunSystems(Phase::Fixed, time.fixedDeltaTime);
    fixedAccumulator_ -= fixed;
    ++steps;
  }
  // After eight steps, backlog beyond one step is dropped, so a slow stretch can't pile up ever
  // more work.
  if (steps == 8) fixedAccumulator_ = std::min(fixedAccumulator_, fixed);
  step_ = 3;
  RunStarts();
  step_ = 4;
  RunUpdates();
  step_ = 5;
  RunRoutines(false);
  step_ = 6;
  RunSystems(Phase::Late, time.deltaTime);
  step_ = 7;
  RunSystems(Phase::Render, time.deltaTime);
  step_ = 8;
  RunRoutines(true);
  step_ = 9;
  FlushDestroys();
  step_ = 0;
}

void Scene::RunStarts() {
  std::vector<Ref<Component>> queue;
  // Swapped out first, so a component queued by a start hook waits for the next frame's starts.
  queue.swap(startQueue_);
  for (auto& r : queue) {
    Component* c = r.Get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_) continue;
    if (!c->IsActiveAndEnabled()) continue;  // queued again when it becomes active
    c->started_ = true;
    c->OnStart();
  }
}

void Scene::RunUpdates() {
  // Components attached during this loop lie past n and wait for the next frame. Removal waits
  // until after the loop so that no index shifts.
  size_t n = updateOrder_.size();
  bool idle = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateOrder_[i];
    if (!c->updates_ || !c->started_ || !c->IsActiveAndEnabled()) continue;
    c->Update();
    idle = idle || !c->updates_;
  }
  // Most components have nothing to do each frame: after their first update they leave the list.
  if (idle)
    updateOrder_.erase(std::remove_if(updateOrder_.begin(), updateOrder_.end(), [](Component* c) { return !c->updates_; }),
                       updateOrder_.end());
}

void Scene::FlushDestroys() {
  if (doomed_.empty() && doomedComponents_.empty()) return;
  TreeChanged();
  std::vector<GameObject*> objs;
  // Working on swapped-out lists means a Destroy called from a hook below lands in the next flush
  // instead of changing the list being walked.
  objs.swap(doomed_);
  std::vector<Component*> comps;
  comps.swap(doomedComponents_);
  // Objects under another doomed object go with it.
  std::vector<GameObject*> tops;
  for (GameObject* o : objs) {
    bool under = false;
    // Looks up the ancestors for a doomed one. If a crate and its lid are both destroyed, only the
    // crate becomes a top, and the lid's hooks run once, in the crate's walk.
    for (GameObject* p = o->parent_; p && !under; p = p->parent_) under = p->destroyQueued_;
    if (!under) tops.push_back(o);
  }
  for (Component* c : comps) {
    if (c->owner_->destroyQueued_) continue;
    bool under = false;
    for (GameObject* p = c->owner_->parent_; p && !under; p = p->parent_) under = p->destroyQueued_;
    if (under) continue;
    if (c->enabledHookOn_) { c->enabledHookOn_ = false; c->OnDisable(); }
    StopRoutinesOf(c);
    c->OnDestroy();
  }
  for (GameObject* o : tops) {
    // Hooks run for all the tops before anything is freed, so one may still reach its siblings and
    // parent.
    o->Walk([&](GameObject& g) {
      for (auto& c : g.components_) {
        StopRoutinesOf(c.get());
        if (c->enabledHookOn_) { c->enabledHookOn_ = false; c->OnDisable(); }
        if (c->created_) c->OnDestroy();
      }
    });
  }
  // Must come before the erases below: they free the components, and this test reads each one.
  updateOrder_.erase(std::remove_if(updateOrder_.begin(), updateOrder_.end(),
                                    [](Component* c) { return !c->IsAlive(); }),
                     updateOrder_.end());
  for (Component* c : comps) {
    if (c->owner_->destroyQueued_) continue;
    auto& list = c->owner_->components_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }),
               list.end());
  }
  for (GameObject* o : tops) {
    auto& list = o->parent_ ? o->parent_->children_ : roots_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == o; }),
               list.end());
  }
  CollectRoutineGarbage();
}

// Frees an object at once, along with anything else queued. The caller must have marked it dead
// first, or its components would stay in updateOrder_ after being freed.
void Scene::ReallyDestroy(GameObject* obj) {
  obj->destroyQueued_ = true;
  doomed_.push_back(obj);
  FlushDestroys();
}

}  // namespace bf
