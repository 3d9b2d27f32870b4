// Pointer input in the game's "first touch" model, fed by the window or a headless script.
#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene.h"

namespace bf {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;  // screen pixels, origin bottom left (as the game's screen-to-world expects)
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// Raw pointer events as the window or a script delivers them between frames.
struct PointerEvent {
  enum Kind { Down, Move, Up } kind;
  int fingerId = 0;  // mouse is finger 0
  Vec2 position;     // screen pixels, origin bottom left
};

class Input : public Service {
 public:
  explicit Input(Scene& scene);
  // Queued until the next frame's input step.
  void Push(const PointerEvent& e);
  // The input step: turns queued events into this frame's touches and phases.
  void BeginFrame();

  bool multiTouchEnabled = true;
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_[i]; }
  Vec2 mousePosition() const { return mouse_; }
  bool GetMouseButton() const { return mouseHeld_; }
  bool GetMouseButtonDown() const { return mouseDown_; }
  bool GetMouseButtonUp() const { return mouseUp_; }
  // Escape / the back key this frame.
  bool backPressed() const { return back_; }
  void PushBack() { backQueued_ = true; }
  // Other keys by lower-case name ("space", "return", "r"): pressed this frame.
  bool GetKeyDown(const std::string& key) const;
  void PushKey(const std::string& key) { keysQueued_.push_back(key); }

 private:
  std::vector<PointerEvent> queue_;
  std::vector<Touch> touches_;
  Vec2 mouse_;
  bool mouseHeld_ = false, mouseDown_ = false, mouseUp_ = false;
  bool back_ = false, backQueued_ = false;
  std::vector<std::string> keys_, keysQueued_;
};

}  // namespace bf
