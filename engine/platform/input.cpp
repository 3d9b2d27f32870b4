#include "engine/platform/input.h"

#include <algorithm>

namespace bf {

namespace {
bool Over(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }
}  // namespace

Input::Input(Scene& scene) {
  scene.AddSystem(Phase::Input, [this](float) { BeginFrame(); });
}

void Input::Push(const PointerEvent& e) { queue_.push_back(e); }

void Input::BeginFrame() {
  std::erase_if(touches_, Over);
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  mouseDown_ = mouseUp_ = false;
  back_ = backQueued_;
  backQueued_ = false;
  keys_.swap(keysQueued_);
  keysQueued_.clear();

  // Events that must wait for the next frame keep their order: once one event of a finger
  // waits, every later event of that finger waits behind it.
  std::vector<PointerEvent> later;
  std::vector<int> waiting;
  for (const PointerEvent& e : queue_) {
    bool deferred = false;
    auto defer = [&] {
      deferred = true;
      later.push_back(e);
      if (std::find(waiting.begin(), waiting.end(), e.fingerId) == waiting.end()) waiting.push_back(e.fingerId);
    };
    if (std::find(waiting.begin(), waiting.end(), e.fingerId) != waiting.end()) {
      defer();
      continue;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.fingerId; });
    const bool mouse = e.fingerId == 0;
    switch (e.kind) {
      case PointerEvent::Down:
        if (it != touches_.end()) {
          // Pressed again after lifting in this frame: the new press begins next frame.
          if (Over(*it)) defer();
          break;
        }
        if (!multiTouchEnabled && !touches_.empty()) {
          // Only the first finger counts; a finger that lifted this frame frees its place next frame.
          if (std::all_of(touches_.begin(), touches_.end(), Over)) {
            defer();
            break;
          }
        } else {
          touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
        }
        if (mouse && !mouseHeld_) mouseDown_ = mouseHeld_ = true;
        break;
      case PointerEvent::Move:
        if (it == touches_.end() || Over(*it)) break;
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        break;
      case PointerEvent::Up:
        // A press and release in one frame still shows its Began frame first.
        if ((it != touches_.end() && it->phase == TouchPhase::Began) || (mouse && mouseDown_)) {
          defer();
          break;
        }
        if (it != touches_.end() && !Over(*it)) {
          it->position = e.position;
          it->phase = TouchPhase::Ended;
        }
        if (mouse && mouseHeld_) {
          mouseUp_ = true;
          mouseHeld_ = false;
        }
        break;
    }
    if (mouse && !deferred) mouse_ = e.position;
  }
  queue_.swap(later);
}

bool Input::GetKeyDown(const std::string& key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

}  // namespace bf
