// The chapter carousel: pages side by side on a ring that wraps around, dragged with the
// first finger, easing onto the page nearest the centre, stepped by taps near the screen
// edges and by a quick swipe. The stage list and the collection's grade pages both use it.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"

namespace bf {

class UI_circularSlide : public Copyable<UI_circularSlide>, public PointerDownHandler, public PointerUpHandler {
 public:
  // Authored.
  std::vector<Ref<RectTransform>> slidableGroup;
  std::function<void(int)> OnPageFocused;
  float relatedPosition = 0;
  float deltaPosition = 200;
  float minDragThreshold = 20;  // squared pixels
  float touchDeltaMagnify = 1.5f;

  // Share of the remaining distance the target page closes each frame while no finger is down.
  static constexpr float kEaseRate = 0.1f;
  // Taps this close to a screen edge (share of the width) step one page.
  static constexpr float kEdgeTap = 0.2f;
  // A swipe turns the page it started on when the finger was still this fast as it lifted
  // (screen widths a second, over the last kFlickWindow seconds) and had gone this far
  // (share of the width); a slower drag settles on the nearest page.
  static constexpr float kFlickSpeed = 0.8f;
  static constexpr float kFlickTravel = 0.05f;
  static constexpr float kFlickWindow = 0.1f;

  void SetupChapters();
  void UpdateCircularPosition();
  void ForceMove(int _dir);
  void ForceToChapter(int _chap);
  RectTransform* GetObject(int _index) const;
  void OnPointerDownHandle();
  bool OnPointerUpHandle(bool _isCallFromOther);

  void OnCreate() override;
  void Update() override;
  void OnPointerDown(const PointerData&) override { OnPointerDownHandle(); }
  void OnPointerUp(const PointerData&) override { OnPointerUpHandle(false); }
  void RemapRefs(const RefRemap& m) override;

  // Read-outs for the screens and tests.
  int pageCount() const { return static_cast<int>(objects.size()); }
  int closeToCenterIndex() const;
  bool touchIsDown() const { return isTouchDown; }
  bool dragging() const { return isDragging; }
  bool forcedMove() const { return isForcedMove; }
  float leftend() const { return leftendByCount; }
  float rightend() const { return rightendByCount; }

 private:
  struct Sample {
    double time;
    float x;
  };
  Vec2 FirstTouch() const;
  void Remember(float x);
  int FlickDirection(float liftX) const;

  std::vector<Ref<RectTransform>> objects;
  float leftendByCount = 0, rightendByCount = 0;
  float targetRelatedPositionWhenTouchStarts = 0;
  bool isTouchDown = false;
  Vec2 touch_start;
  Ref<RectTransform> closeToCenter;
  bool isForcedMove = false;
  bool isDragging = false;
  int nearestPage = -1;          // as of the last placement
  int pageAtTouch = -1;          // the page nearest the centre when the finger went down
  std::vector<Sample> trail_;    // where the finger was, frame by frame, while it is down
};

}  // namespace bf
