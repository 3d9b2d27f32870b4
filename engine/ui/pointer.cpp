/*
 * Turns each frame's touches into down, drag, up and click calls on UI objects. Process lays out
 * the canvases, hit tests each touch that began, moved or ended, and climbs from the hit to the
 * nearest object with a matching handler. The targets found at the start of a touch are kept in
 * presses_ under its finger id, so later events go to them and not to whatever lies under the
 * finger by then.
 */
#include "engine/ui/pointer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "engine/ui/ui_canvas.h"

namespace bf {

namespace {

template <class H>
bool Handles(const GameObject& o) {
  for (Component* c : o.GetComponents<Component>())
    if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) return true;
  return false;
}

// The first object from `from` upwards with an active component handling H.
template <class H>
GameObject* FindHandler(GameObject* from) {
  for (GameObject* o = from; o; o = o->parent())
    if (Handles<H>(*o)) return o;
  return nullptr;
}

// Calls f on every live handler of H on the object (each checked again before its call,
// since an earlier handler may destroy or switch off the rest).
template <class H, class F>
void Send(const Ref<GameObject>& target, F&& f) {
  GameObject* o = target.Get();
  if (!o || !o->activeInHierarchy()) return;
  // Only the type is tested while collecting; whether a component is enabled is judged just before
  // its call, so one switched on by an earlier handler still gets the event.
  std::vector<Ref<Component>> list;
  for (Component* c : o->GetComponents<Component>())
    if (dynamic_cast<H*>(c)) list.emplace_back(c);
  for (auto& r : list) {
    Component* c = r.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    f(*dynamic_cast<H*>(c));
  }
}

}  // namespace

UIEventSystem::UIEventSystem(Scene& scene) : scene_(scene) {
  // Input reads this frame's touches in its own input-step system; ours must come after it.
  scene.GetService<Input>();
  scene.AddSystem(Phase::Input, [this](float) { Process(); });
}

void UIEventSystem::Register(UICanvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UIEventSystem::Unregister(UICanvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

std::vector<UICanvas*> UIEventSystem::CanvasesInDrawOrder() const {
  std::vector<UICanvas*> out = canvases_;
  std::stable_sort(out.begin(), out.end(), [](UICanvas* a, UICanvas* b) {
    // Canvases of equal sort order draw in order of registration, which also settles which of them
    // is hit first.
    if (a->SortOrder() != b->SortOrder()) return a->SortOrder() < b->SortOrder();
    return a->registration() < b->registration();
  });
  return out;
}

std::vector<GameObject*> UIEventSystem::RaycastAll(Vec2 screen) const {
  std::vector<GameObject*> all;
  auto order = CanvasesInDrawOrder();
  // Walks the draw order backwards, because the canvas drawn last lies on top.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto hits = (*it)->RaycastAll(screen);
    all.insert(all.end(), hits.begin(), hits.end());
  }
  return all;
}

GameObject* UIEventSystem::RaycastTopmost(Vec2 screen) const {
  auto order = CanvasesInDrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto hits = (*it)->RaycastAll(screen);
    if (!hits.empty()) return hits.front();
  }
  return nullptr;
}

void UIEventSystem::Process() {
  // Layout comes before the hit tests so that they use this frame's rectangles.
  for (UICanvas* c : CanvasesInDrawOrder()) c->Layout();
  Input& input = scene_.GetService<Input>();
  for (int i = 0; i < input.touchCount(); ++i) {
    const Touch t = input.GetTouch(i);
    auto press = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == t.fingerId; });
    if (t.phase == TouchPhase::Began) {
      if (press != presses_.end()) presses_.erase(press);  // a lost release: start over
      Press p;
      p.id = t.fingerId;
      p.data.pointerId = t.fingerId;
      p.data.position = p.data.pressPosition = t.position;
      GameObject* hit = RaycastTopmost(t.position);
      p.data.hit = hit;
      GameObject* down = FindHandler<PointerDownHandler>(hit);
      p.clickTarget = FindHandler<PointerClickHandler>(hit);
      p.dragTarget = FindHandler<DragHandler>(hit);
      // With no down handler, the click handler becomes the press target, so it still gets the up
      // if it handles one.
      p.data.pressTarget = down ? Ref<GameObject>(down) : p.clickTarget;
      presses_.push_back(p);
      PointerData e = p.data;
      if (down) Send<PointerDownHandler>(Ref<GameObject>(down), [&](PointerDownHandler& h) { h.OnPointerDown(e); });
      continue;
    }
    // A touch without a stored press, such as one whose start was not seen here, is ignored.
    if (press == presses_.end()) continue;
    if (t.phase == TouchPhase::Moved) {
      PointerData& d = press->data;
      // Taken before position is overwritten, since it is the step from the last event.
      d.delta = t.position - d.position;
      d.position = t.position;
      d.hit = RaycastTopmost(t.position);
      // Distance is measured from the press point, not the last step: with a threshold of 10,
      // moves to 6 and then 11 pixels away begin the drag on the second, and that same touch event
      // also gives the first OnDrag.
      if (!d.dragging && press->dragTarget && Distance(t.position, d.pressPosition) >= dragThreshold) {
        d.dragging = true;
        PointerData e = d;
        Send<DragHandler>(press->dragTarget, [&](DragHandler& h) { h.OnBeginDrag(e); });
      }
      if (d.dragging) {
        PointerData e = d;
        Send<DragHandler>(press->dragTarget, [&](DragHandler& h) { h.OnDrag(e); });
      }
      continue;
    }
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      // The press is copied and removed before any handler runs, so the calls below work from the
      // copy.
      Press p = *press;
      presses_.erase(press);
      p.data.delta = t.position - p.data.position;
      p.data.position = t.position;
      GameObject* hit = RaycastTopmost(t.position);
      p.data.hit = hit;
      PointerData e = p.data;
      Send<PointerUpHandler>(p.data.pressTarget, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
      if (p.data.dragging) Send<DragHandler>(p.dragTarget, [&](DragHandler& h) { h.OnEndDrag(e); });
      // A cancelled touch gets its up and end of drag but no click. Handlers are compared, not hit
      // objects, so going down on one child of a button and lifting over another still clicks.
      if (t.phase == TouchPhase::Ended && !p.data.dragging && p.clickTarget &&
          FindHandler<PointerClickHandler>(hit) == p.clickTarget.Get())
        Send<PointerClickHandler>(p.clickTarget, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    }
  }
}

}  // namespace bf
