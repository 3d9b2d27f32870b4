/*
 * Runs coroutines as routines owned by components. Starting one moves its frame into a shared
 * RoutineState, runs it at once to its first wait, and leaves it in the scene's list; each await
 * records a WaitSpec there, and RunRoutines resumes those whose wait is over, once after updates
 * and once at end of frame. A routine that awaits another becomes its parent and sleeps until the
 * child ends. A frame is destroyed only while suspended, so stopping a running routine just flags
 * it.
 */
#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace bf {

void Routine::promise_type::unhandled_exception() {
  // A failing routine ends; the frame goes on.
  try {
    // Rethrowing is how the current exception is sorted by type. Once this function returns, the
    // coroutine goes to its final suspend, so ResumeRoutine sees it as done and a waiting parent
    // carries on.
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "routine ended by an error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "routine ended by an unknown error\n");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
  auto ps = parent.promise().state;
  Scene& scene = ps->owner->scene();
  // Release gives the frame to the child's state; otherwise this Routine's destructor would
  // destroy it a second time. The child shares the parent's owner and so stops with it.
  auto child = scene.Register(ps->owner, Release());
  child->parent = ps;
  ps->child = child;
  ps->wait = {WaitKind::Child, 0, {}};
  // The parent still counts as running here, so a child that ends at once does not resume it from
  // inside this call; returning false below does that instead.
  scene.ResumeRoutine(child);
  if (child->done || child->stopped) {
    ps->wait = {};
    return false;  // finished at once: carry on without a frame's pause
  }
  ps->suspendFrame = scene.time.frameCount;
  return true;
}

bool RoutineHandle::IsRunning() const {
  auto s = s_.lock();
  return s && !s->done && !s->stopped;
}

namespace {
// Stops the chain of children below, but not a parent above, which wakes on a later pass. A
// running frame can't be destroyed under its own feet, so ResumeRoutine frees it once control
// comes back.
void StopState(const std::shared_ptr<RoutineState>& s) {
  if (s->stopped || s->done) return;
  s->stopped = true;
  if (auto c = s->child.lock()) StopState(c);
  if (!s->running && s->handle) {
    s->handle.destroy();
    s->handle = nullptr;
  }
}
}  // namespace

void RoutineHandle::Stop() {
  if (auto s = s_.lock()) StopState(s);
}

namespace detail {
void SetWait(std::coroutine_handle<Routine::promise_type> h, WaitSpec w) {
  auto& s = h.promise().state;
  Scene& scene = s->owner->scene();
  // Turns the duration into a moment of game time: 0.5 asked for at time 2.0 is stored as 2.5.
  if (w.kind == WaitKind::Seconds) w.until += scene.time.time;
  s->wait = std::move(w);
  s->suspendFrame = scene.time.frameCount;
  s->suspendPass = scene.Pass();
}
}  // namespace detail

std::shared_ptr<RoutineState> Scene::Register(Component* owner, Routine::Handle h) {
  auto s = std::make_shared<RoutineState>();
  s->handle = h;
  s->owner = owner;
  s->ownerToken = owner->Token();
  // The frame holds its state strongly, so the state lives at least as long as the frame;
  // destroying the frame breaks the cycle.
  h.promise().state = s;
  routines_.push_back(s);
  return s;
}

RoutineHandle Scene::StartRoutine(Component* owner, Routine r) {
  Routine::Handle h = r.Release();
  if (!h) return {};
  if (!owner || !owner->IsAlive() || !owner->owner_->activeInHierarchy()) {
    h.destroy();  // an object that is off cannot run routines
    return {};
  }
  auto s = Register(owner, h);
  ResumeRoutine(s);  // runs to its first wait right away
  return RoutineHandle(s);
}

void Scene::ResumeRoutine(const std::shared_ptr<RoutineState>& s) {
  if (s->stopped || s->done || s->running || !s->handle) return;
  s->running = true;
  s->wait = {};
  s->handle.resume();
  s->running = false;
  if (s->handle.done()) {
    s->done = true;
    s->handle.destroy();
    s->handle = nullptr;
    auto parent = s->parent.lock();
    // The parent goes on in the same pass its child ends in, without losing a frame.
    if (parent && !parent->running && parent->wait.kind == WaitKind::Child) ResumeRoutine(parent);
  } else if (s->stopped) {
    s->handle.destroy();
    s->handle = nullptr;
  }
}

void Scene::StopRoutinesOf(const Component* owner) {
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (s->owner == owner) StopState(s);
  }
}

void Scene::RunRoutines(bool endOfFrame) {
  const uint64_t pass = ++pass_;
  const uint64_t frame = time.frameCount;
  // Routines started during this pass lie beyond n; they have already run to their first wait.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<RoutineState> s = routines_[i];
    if (s->stopped || s->done || s->running) continue;
    if (!s->ownerToken->alive || !s->owner->owner_->activeInHierarchy()) {
      StopState(s);
      continue;
    }
    const WaitSpec& w = s->wait;
    bool ready = false;
    if (endOfFrame) {
      // The pass check makes a routine that waits again during the end-of-frame pass sleep until
      // the next frame's, instead of going round twice.
      ready = w.kind == WaitKind::EndOfFrame && s->suspendPass < pass;
    } else if (s->suspendFrame < frame) {
      switch (w.kind) {
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::Seconds: ready = time.time + 1e-6 >= w.until; break;
        case WaitKind::Until: ready = !w.predicate || w.predicate(); break;
        case WaitKind::Child: {
          auto c = s->child.lock();
          // Covers a child that was stopped, since only one that runs to its end wakes the parent
          // itself.
          ready = !c || c->done || c->stopped;
          break;
        }
        default: break;
      }
    }
    if (ready) ResumeRoutine(s);
  }
  CollectRoutineGarbage();
}

void Scene::CollectRoutineGarbage() {
  // A stopped routine that still has its frame is running right now and must stay listed until
  // that frame is freed.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](auto& s) { return s->done || (s->stopped && !s->handle); }),
                  routines_.end());
}

}  // namespace bf
