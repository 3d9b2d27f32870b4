// Pointer events for the UI: the finger (or mouse) that goes down on a raycast target.
//
// Each frame, in the input step right after Input has read this frame's touches, the
// UIEventSystem finds the topmost raycast target under every touch that began, moved or
// ended (topmost = drawn last: later canvases, later siblings and children over parents),
// and delivers, to the first object from the hit upwards that handles the event:
//   Began: OnPointerDown (the receiver becomes the press target; it gets the up later).
//   Moved: past dragThreshold pixels, OnBeginDrag then OnDrag to the nearest drag handler.
//   Ended: OnPointerUp to the press target (wherever the finger is), then OnEndDrag when
//          dragging, then OnPointerClick when the finger lifts over the same click handler
//          it went down on and no drag happened.
// Inactive objects, graphics with raycastTarget false, and groups that block no raycasts
// are skipped. A handler whose object is destroyed or deactivated meanwhile gets nothing.
#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace bf {

class UICanvas;
class UIGraphic;

struct PointerData {
  int pointerId = 0;          // finger id; the mouse is 0
  Vec2 position;              // screen pixels, origin bottom left (as Input gives them)
  Vec2 pressPosition;         // where it went down
  Vec2 delta;                 // movement since the last event of this pointer
  bool dragging = false;      // a drag began (moved past the threshold with a drag handler)
  Ref<GameObject> hit;        // the raycast target under the pointer now (may be empty)
  Ref<GameObject> pressTarget;  // what got OnPointerDown (or the click handler pressed)
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(const PointerData&) {}
  virtual void OnDrag(const PointerData& e) = 0;
  virtual void OnEndDrag(const PointerData&) {}
};

// Owns the canvases' hit testing and the per-finger press state.
class UIEventSystem : public Service {
 public:
  explicit UIEventSystem(Scene& scene);
  // Canvases register while enabled (UICanvas does this itself).
  void Register(UICanvas* c);
  void Unregister(UICanvas* c);
  // Pixels a finger must travel before a drag begins.
  float dragThreshold = 10;
  // Topmost raycast target under a screen point (bottom-left pixels), or nullptr.
  GameObject* RaycastTopmost(Vec2 screen) const;
  // Every raycast target under the point, topmost first.
  std::vector<GameObject*> RaycastAll(Vec2 screen) const;
  // Canvases in draw order (first drawn first).
  std::vector<UICanvas*> CanvasesInDrawOrder() const;
  // Lays out every canvas and delivers this frame's touches (the input step does this).
  void Process();

 private:
  struct Press {
    int id;
    PointerData data;
    Ref<GameObject> clickTarget;  // click handler under the finger when it went down
    Ref<GameObject> dragTarget;   // drag handler under the finger when it went down
  };
  Scene& scene_;
  std::vector<UICanvas*> canvases_;
  std::vector<Press> presses_;
};

}  // namespace bf
