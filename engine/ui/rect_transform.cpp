/*
 * Works out UI rectangles from anchors, pivot and parent, and keeps the anchored position and the
 * transform's local position in step. Adopt first takes in any direct move of the transform, then
 * Sync or SyncWithin writes the position back. Sync finds the parent's rectangle up the chain,
 * while SyncWithin is handed it and stores the result under a stamp, which rect() returns while
 * that stamp is held.
 */
#include "engine/ui/rect_transform.h"

#include <typeinfo>

namespace bf {

namespace {
Vec2 LerpAxes(Vec2 a, Vec2 b, Vec2 t) { return {Lerp(a.x, b.x, t.x), Lerp(a.y, b.y, t.y)}; }
// The layout whose rectangles rect() gives as laid (0: none).
thread_local uint64_t t_held = 0;
}  // namespace

// Counts from 1 on each thread, leaving 0 to mean no layout.
uint64_t RectTransform::NewLayoutStamp() {
  static thread_local uint64_t last = 0;
  return ++last;
}

// The earlier stamp is remembered and put back on destruction, so holds can nest.
RectTransform::HoldLayout::HoldLayout(uint64_t stamp) : was_(t_held) { t_held = stamp; }
RectTransform::HoldLayout::~HoldLayout() { t_held = was_; }

RectTransform* RectTransformOf(const GameObject* o) {
  if (!o) return nullptr;
  for (const auto& c : o->components())
    if (c->IsAlive() && typeid(*c) == typeid(RectTransform)) return static_cast<RectTransform*>(c.get());
  return nullptr;
}

RectTransform* RectTransform::parentRectTransform() const {
  GameObject* o = owner();
  if (!o) return nullptr;
  // A null parent is kept as well, so an element without one does not search again until the tree
  // changes.
  if (!parent_.Fresh(*o)) parent_.value = RectTransformOf(o->parent());
  return parent_.value;
}

Rect RectTransform::parentRect() const {
  if (RectTransform* p = parentRectTransform()) return p->rect();
  return {};
}

Vec2 RectTransform::size() const {
  if (RectTransform* p = parentRectTransform()) {
    Rect pr = p->rect();
    // For a parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of -20 give 800 * 0.5 - 20 =
    // 380.
    return {pr.w * (anchorMax.x - anchorMin.x) + sizeDelta.x, pr.h * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  }
  return sizeDelta;
}

Rect RectTransform::rect() const {
  if (t_held != 0 && laid_.stamp == t_held) return laid_.rect;
  Vec2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
  Rect pr = parentRect();
  // With stretched anchors the pivot picks the point between them: anchors 0 and 1 with pivot 0.5
  // give the parent's middle.
  Vec2 a = LerpAxes(anchorMin, anchorMax, pivot);
  return {pr.x + pr.w * a.x, pr.y + pr.h * a.y};
}

void RectTransform::Adopt() const {
  GameObject* o = owner();
  if (!o) return;
  Vec2 now = o->transform.localPosition;
  if (now == written_) return;
  // Measured from the reference of the last write, as the parent may have changed since: written
  // at 150 against 100, then moved to 170, gives 70.
  anchored_ = now - lastRef_;
  written_ = now;
}

Vec2 RectTransform::anchoredPosition() const {
  Adopt();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  // Settles a pending direct move first; otherwise the Adopt inside Sync would find it and
  // overwrite p.
  Adopt();
  anchored_ = p;
  Sync();
}
void RectTransform::SetAnchoredPosition(Vec2 p, const Rect& pr) {
  Adopt();
  anchored_ = p;
  SyncWithin(pr);
}

void RectTransform::SetAnchoredX(float x) { SetAnchoredPosition({x, anchoredPosition().y}); }
void RectTransform::SetAnchoredY(float y) { SetAnchoredPosition({anchoredPosition().x, y}); }

void RectTransform::Sync() {
  GameObject* o = owner();
  if (!o) return;
  Adopt();
  Vec2 ref = AnchorReference();
  written_ = ref + anchored_;
  lastRef_ = ref;
  o->transform.localPosition = written_;
}

Rect RectTransform::SyncWithin(const Rect& pr, uint64_t stamp) {
  Vec2 s{pr.w * (anchorMax.x - anchorMin.x) + sizeDelta.x, pr.h * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  if (GameObject* o = owner()) {
    Adopt();
    Vec2 a = LerpAxes(anchorMin, anchorMax, pivot);
    Vec2 ref{pr.x + pr.w * a.x, pr.y + pr.h * a.y};
    written_ = ref + anchored_;
    lastRef_ = ref;
    o->transform.localPosition = written_;
  }
  laid_.rect = {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
  // With the default stamp 0 the stored rectangle is never used by rect(), which then works it out
  // afresh.
  laid_.stamp = stamp;
  return laid_.rect;
}

void RectTransform::StretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  // Comes last because the reference point depends on the anchors set above.
  SetAnchoredPosition({0, 0});
}

void RectTransform::SetPoint(Vec2 anchor, Vec2 p, Vec2 s) {
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = s;
  SetAnchoredPosition(p);
}

std::array<Vec2, 4> RectTransform::WorldCorners() const {
  // Brings only this element's position up to date; its ancestors' transforms are used as they
  // stand.
  const_cast<RectTransform*>(this)->Sync();
  Rect r = rect();
  Affine2 m = owner() ? owner()->transform.WorldMatrix() : Affine2{};
  return {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h}),
          m.Apply({r.x + r.w, r.y})};
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
  if (!owner()) return false;
  const_cast<RectTransform*>(this)->Sync();
  // Testing in the element's own space makes the answer follow its rotation and scale.
  return rect().Contains(owner()->transform.InverseTransformPoint(world));
}

}  // namespace bf
