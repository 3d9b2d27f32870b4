/*
 * Derives every page's place from one scroll value, relatedPosition. Update first places the pages
 * and picks the one nearest the centre, then changes relatedPosition by the finger or by easing,
 * so a change shows at the next placement. A press stores where the drag began, and the release
 * decides between an edge tap, a flick and settling. SetupChapters has to run first, as it fills
 * the page list and the ends of the ring.
 */
#include "ui/kit/circular_slide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/render_service.h"

namespace bf {

void UI_circularSlide::OnCreate() { SetupChapters(); }

void UI_circularSlide::RemapRefs(const RefRemap& m) {
  for (auto& r : slidableGroup) r.Remap(m);
  for (auto& r : objects) r.Remap(m);
  closeToCenter.Remap(m);
}

// The list is copied first because pageCount and GetObject read the copy. Five pages 200 apart
// give ends of -400 and 600, a ring of 1000, which is one step per page.
void UI_circularSlide::SetupChapters() {
  objects = slidableGroup;
  leftendByCount = -2 * deltaPosition;
  rightendByCount = deltaPosition * static_cast<float>(pageCount() - 2);
  if (RectTransform* first = GetObject(0)) relatedPosition = first->anchoredPosition().x;
  UpdateCircularPosition();
}

void UI_circularSlide::UpdateCircularPosition() {
  const float L = leftendByCount, R = rightendByCount, ring = R - L;
  if (relatedPosition > R) relatedPosition -= ring;
  if (relatedPosition < L) relatedPosition += ring;
  int nearest = -1;
  float best = 0;
  for (int i = 0; i < pageCount(); ++i) {
    // With those five pages and relatedPosition 0, page 4 comes out at 800, past the right end,
    // and wraps to -200, just left of page 0.
    float x = deltaPosition * static_cast<float>(i) + relatedPosition;
    if (x > R) x -= ring;
    if (x < L) x += ring;
    if (RectTransform* page = objects[i].Get()) page->SetAnchoredPosition({x, 0});
    if (nearest < 0 || std::fabs(x) < best) {
      nearest = i;
      best = std::fabs(x);
    }
  }
  if (nearest < 0) return;
  nearestPage = nearest;
  // A forced target stays even while another page is nearer; otherwise the easing would pull back
  // to the page being left. The next press lifts this.
  if (!isForcedMove) closeToCenter = objects[nearest];
  // Runs at every placement, so once a frame, not just when the page changes.
  if (OnPageFocused) OnPageFocused(nearest);
}

Vec2 UI_circularSlide::FirstTouch() const {
  const Input& input = scene().GetService<Input>();
  return input.touchCount() > 0 ? input.GetTouch(0).position : input.mousePosition();
}

void UI_circularSlide::Update() {
  UpdateCircularPosition();
  if (isTouchDown) {
    const Vec2 p = FirstTouch();
    Remember(p.x);
    // Measured from the touch start rather than the last frame, so a wrap made by the placement in
    // between is simply redone.
    relatedPosition = targetRelatedPositionWhenTouchStarts + (p.x - touch_start.x) * touchDeltaMagnify;
    // Stays set until the release, so a finger that returns to its start no longer counts as a
    // tap.
    if ((p - touch_start).LengthSquared() > minDragThreshold) isDragging = true;
  } else if (RectTransform* target = closeToCenter.Get()) {
    relatedPosition += -kEaseRate * target->anchoredPosition().x;
  }
}

void UI_circularSlide::OnPointerDownHandle() {
  isTouchDown = true;
  touch_start = FirstTouch();
  isForcedMove = false;
  targetRelatedPositionWhenTouchStarts = relatedPosition;
  pageAtTouch = nearestPage;
  trail_.clear();
  Remember(touch_start.x);
}

void UI_circularSlide::Remember(float x) {
  const double now = scene().time.unscaledTime;
  // Only the last moments tell how fast the finger left; older ones are let go.
  while (trail_.size() > 1 && now - trail_[1].time >= kFlickWindow) trail_.erase(trail_.begin());
  trail_.push_back({now, x});
}

// +1 (the next page) for a quick swipe to the left, -1 to the right, 0 for no swipe.
int UI_circularSlide::FlickDirection(float liftX) const {
  const int width = scene().GetService<RenderService>().screenWidth();
  if (trail_.empty() || width <= 0) return 0;
  const double now = scene().time.unscaledTime;
  const Sample& from = trail_.front();
  // The floor of 1/120 s avoids a division by zero when press and release share a frame.
  const float seconds = static_cast<float>(std::max(now - from.time, 1.0 / 120));
  const float speed = (liftX - from.x) / seconds / static_cast<float>(width);
  const float travel = (liftX - touch_start.x) / static_cast<float>(width);
  // On a 1000 pixel screen, 600 to 500 in 0.1 s is speed -1 and travel -0.1, a flick to the next
  // page. A finger that turns back before lifting has opposite signs and gives 0.
  if (std::fabs(speed) < kFlickSpeed || std::fabs(travel) < kFlickTravel || (speed < 0) != (travel < 0)) return 0;
  return travel < 0 ? 1 : -1;
}

bool UI_circularSlide::OnPointerUpHandle(bool _isCallFromOther) {
  const Vec2 p = FirstTouch();
  const float travel = (p - touch_start).LengthSquared();
  if (!_isCallFromOther && !isDragging && travel < minDragThreshold) {
    const int width = scene().GetService<RenderService>().screenWidth();
    const float at = width > 0 ? touch_start.x / static_cast<float>(width) : 0.5f;
    if (at < kEdgeTap)
      ForceMove(-1);
    else if (at > 1 - kEdgeTap)
      ForceMove(1);
  }
  // A finger whose last move came in the frame it lifted has still dragged: the lift point
  // counts, so a quick flick over a stage button never starts the stage.
  const bool wasDragging = isDragging || (isTouchDown && travel > minDragThreshold);
  // A quick swipe turns one page, unless the drag has already brought another to the centre.
  if (wasDragging && pageAtTouch >= 0 && nearestPage == pageAtTouch)
    if (const int dir = FlickDirection(p.x)) ForceMove(dir);
  isDragging = false;
  isTouchDown = false;
  return wasDragging;
}

int UI_circularSlide::closeToCenterIndex() const {
  for (int i = 0; i < pageCount(); ++i)
    if (objects[i] && objects[i].Get() == closeToCenter.Get()) return i;
  return -1;
}

void UI_circularSlide::ForceMove(int _dir) {
  if (pageCount() == 0) return;
  isForcedMove = true;
  // Without a current target the step starts from page 0. Of five pages, 4 steps on to 0 and 0
  // steps back to 4.
  int i = std::max(0, closeToCenterIndex()) + _dir;
  if (i > pageCount() - 1) i = 0;
  if (i < 0) i = pageCount() - 1;
  closeToCenter = objects[i];
}

void UI_circularSlide::ForceToChapter(int _chap) {
  if (pageCount() == 0) return;
  _chap = std::clamp(_chap, 0, pageCount() - 1);
  isForcedMove = true;
  closeToCenter = objects[_chap];
}

RectTransform* UI_circularSlide::GetObject(int _index) const {
  if (_index < 0 || _index >= pageCount()) return nullptr;
  return objects[_index].Get();
}

}  // namespace bf
