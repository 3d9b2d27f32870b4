#include "engine/platform/input.h"

#include <algorithm>

namespace bf {

Input::Input(Scene& scene) {
  scene.AddSystem(Phase::Input, [this](float) { BeginFrame(); });
}

void Input::Push(const PointerEvent& e) { queue_.push_back(e); }

void Input::BeginFrame() {
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  mouseDown_ = mouseUp_ = false;
  back_ = backQueued_;
  backQueued_ = false;

  std::vector<PointerEvent> later;
  for (const PointerEvent& e : queue_) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.fingerId; });
    if (e.fingerId == 0) mouse_ = e.position;
    switch (e.kind) {
      case PointerEvent::Down:
        if (e.fingerId == 0) { mouseDown_ = true; mouseHeld_ = true; }
        if (it != touches_.end()) break;
        if (!multiTouchEnabled && !touches_.empty()) break;  // only the first finger counts
        touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
        break;
      case PointerEvent::Move:
        if (it == touches_.end()) break;
        it->deltaPosition += e.position - it->position;
        it->position = e.position;
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        break;
      case PointerEvent::Up:
        if (it == touches_.end()) {
          if (e.fingerId == 0 && mouseHeld_ && !mouseDown_) { mouseUp_ = true; mouseHeld_ = false; }
          break;
        }
        // A press and release in one frame still shows its Began frame first.
        if (it->phase == TouchPhase::Began) { later.push_back(e); break; }
        it->position = e.position;
        it->phase = TouchPhase::Ended;
        if (e.fingerId == 0) { mouseUp_ = true; mouseHeld_ = false; }
        break;
    }
  }
  queue_.swap(later);
}

}  // namespace bf
