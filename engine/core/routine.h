// Routines: timed behaviour written as C++20 coroutines, resumed by the frame loop.
//   co_await WaitSeconds(0.5f);   game time
//   co_await NextFrame();         after the next frame's updates
//   co_await EndOfFrame();        after this frame is drawn
//   co_await WaitUntil(pred);     the first frame pred() holds
//   co_await OtherRoutine();      runs it to its end first
#pragma once
#include <coroutine>
#include <functional>
#include <memory>

namespace bf {

class Component;
struct LifeToken;
struct RoutineState;

enum class WaitKind { None, NextFrame, Seconds, Until, EndOfFrame, Child };

class Routine {
 public:
  struct promise_type {
    std::shared_ptr<RoutineState> state;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  Handle Release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

  // Awaiting a routine runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

// A handle to a started routine: check it or stop it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : s_(std::move(s)) {}
  bool IsRunning() const;
  void Stop();
  explicit operator bool() const { return IsRunning(); }

 private:
  std::weak_ptr<RoutineState> s_;
};

struct WaitSpec {
  WaitKind kind = WaitKind::None;
  double until = 0;                  // Seconds: given as a duration, stored as game time
  std::function<bool()> predicate;   // Until
};

namespace detail {
// Shared by every awaitable: records the wait on the routine's state.
void SetWait(std::coroutine_handle<Routine::promise_type> h, WaitSpec w);
}  // namespace detail

struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::SetWait(h, {WaitKind::Seconds, seconds, {}});
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::SetWait(h, {WaitKind::NextFrame, 0, {}});
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::SetWait(h, {WaitKind::EndOfFrame, 0, {}});
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::SetWait(h, {WaitKind::Until, 0, predicate});
  }
  void await_resume() const noexcept {}
};

}  // namespace bf
