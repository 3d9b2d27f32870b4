// Areas of the screen the ad views must leave free: a result card with its Retry and Home.
// A screen marks them with AdKeepClear on an element the size of the area; the house SDK
// moves its native views into the free space around them and shrinks them when the space
// is small (hiding a view only when even a small one would not fit).
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"

namespace bf {

// The areas now kept clear, in screen pixels (origin bottom left), one per owner.
class AdKeepClearService : public Service {
 public:
  explicit AdKeepClearService(Scene&) {}
  void Set(const void* owner, Rect screenRect);
  void Release(const void* owner);
  std::vector<Rect> areas() const;
  // Changes whenever the areas do, so a view is placed again only then.
  uint64_t serial() const { return serial_; }

 private:
  std::map<const void*, Rect> areas_;
  uint64_t serial_ = 0;
};

// Keeps its element's rectangle (its RectTransform on screen) clear of ad views while it
// is active. The element may be an empty box laid where a card ends up after it opens.
class AdKeepClear : public Copyable<AdKeepClear> {
 public:
  void OnEnable() override { Publish(); }
  void Update() override { Publish(); }
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Publish();
};

// Where a native view of `size` (canvas units) goes on a screen of `screen` units, given
// the areas to keep clear (canvas units, origin bottom left). Where it was asked for when
// that is clear; else centred in the free band that lets it be largest (the nearest to
// where it was asked for among equals), scaled down to fit; hidden when it would be
// smaller than kMinViewScale.
struct ViewPlacement {
  Vec2 centre;       // canvas units, origin bottom left
  float scale = 1;
  bool visible = true;
};
inline constexpr float kMinViewScale = 0.4f;
inline constexpr float kViewMargin = 16;
enum class ViewSide { Top, Centre, Bottom };
ViewPlacement PlaceView(Vec2 screen, Vec2 size, ViewSide asked, const std::vector<Rect>& keepClear);

}  // namespace bf
