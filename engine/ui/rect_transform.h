// Rect transforms: where a UI element sits inside its parent's rectangle.
//
// As a UI designer expects: the anchors are fractions of the parent's rectangle (equal
// anchors pin a point, different ones stretch); the pivot is the fraction of this element's
// own rectangle that sits at the anchored position. With point anchors the size is
// sizeDelta; with stretched anchors the size is the anchored span plus sizeDelta.
// Units are canvas reference units, y up. Rotation and scale come from the object's
// transform (localRotation, localScale), so transform tweens work on UI elements.
//
// The element drives its object's transform.localPosition from anchoredPosition and the
// parent's rectangle. Moving the transform directly (a world-position tween, SetPosition)
// is taken back into anchoredPosition at the next read or layout, so both ways agree.
#pragma once
#include <array>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/component_kind.h"

namespace bf {

class RectTransform final : public Copyable<RectTransform> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // The same against the parent's rectangle already known (parentRect()).
  void SetAnchoredPosition(Vec2 p, const Rect& parentRect);
  void SetAnchoredX(float x);
  void SetAnchoredY(float y);

  // The element's rectangle in its own space (its pivot at the origin).
  Rect rect() const;
  Vec2 size() const;
  // The parent element's rectangle in the parent's space; an element whose parent has no
  // rect transform (the canvas root) gets an empty rectangle at its parent's origin.
  Rect parentRect() const;
  RectTransform* parentRectTransform() const;
  // The point of the parent's space that anchoredPosition is measured from.
  Vec2 AnchorReference() const;

  // Anchors and size at once: stretch over the whole parent (offsets 0).
  void StretchToParent();
  // Point anchors at `anchor` with the pivot there too, at anchored position p and size s.
  void SetPoint(Vec2 anchor, Vec2 p, Vec2 s);

  // Corners in world space (canvas pixels, origin bottom left): bottom-left, top-left,
  // top-right, bottom-right.
  std::array<Vec2, 4> WorldCorners() const;
  // Whether a world (screen pixel) point falls inside the rectangle.
  bool ContainsWorldPoint(Vec2 world) const;

  // Writes transform.localPosition from anchoredPosition and the parent's rectangle.
  void Sync();
  // The same against the parent's rectangle already known (parentRect(), as a tree laid out
  // from the top hands it down); gives this element's own rectangle for its children, kept
  // under `stamp` (see HoldLayout).
  Rect SyncWithin(const Rect& parentRect, uint64_t stamp = 0);

  // A canvas lays its tree out under a fresh stamp, then tells the looks of its graphics
  // (nothing can move in between) with the stamp held: rect() is then the rectangle laid out
  // instead of one worked out again up the parent chain.
  static uint64_t NewLayoutStamp();
  class HoldLayout {
   public:
    explicit HoldLayout(uint64_t stamp);
    ~HoldLayout();
    HoldLayout(const HoldLayout&) = delete;
    HoldLayout& operator=(const HoldLayout&) = delete;

   private:
    uint64_t was_;
  };

 private:
  void Adopt() const;  // takes a direct transform move back into anchoredPosition
  mutable Vec2 anchored_;
  mutable Vec2 written_;  // what Sync last wrote into transform.localPosition
  mutable Vec2 lastRef_;  // the anchor reference it was written against
  // The rectangle of the latest layout and its stamp; a copy starts without one.
  struct Laid {
    Rect rect;
    uint64_t stamp = 0;
    Laid() = default;
    Laid(const Laid&) {}
    Laid& operator=(const Laid&) { return *this; }
  } laid_;
  mutable ShapeKept<RectTransform*> parent_;
};

// The object's rect transform (null: none, or no object). Asked for every graphic and up every
// parent chain several times a frame: nothing derives from a rect transform, so its type
// alone finds it, without casts that compare type names.
RectTransform* RectTransformOf(const GameObject* o);

}  // namespace bf
