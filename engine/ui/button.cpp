/*
 * Turns pointer events into a pressed flag, a tint and calls to the listeners. Down sets the flag,
 * up and disabling clear it, and ApplyTint picks the colour from it. Running that each update
 * shows a change of interactable or of a group above without any pointer event.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace bf {

const Button::Around& Button::Fresh() const {
  Around& a = around_.value;
  // A false result has already marked this tree version as seen, so both parts of the value must
  // be rebuilt before returning.
  if (around_.Fresh(gameObject())) return a;
  a.own = FirstOf<UIGraphic>(gameObject());
  a.groups.clear();
  for (const GameObject* o = owner(); o; o = o->parent())
    for (CanvasGroup* g : AllOf<CanvasGroup>(*o)) a.groups.push_back(g);
  return a;
}

UIGraphic* Button::Graphic() const {
  if (UIGraphic* g = targetGraphic.Get()) return g;
  return owner() ? Fresh().own : nullptr;
}

void Button::OnCreate() { ApplyTint(); }

void Button::Update() { ApplyTint(); }

void Button::OnDisable() {
  pressed_ = false;
  ApplyTint();
}

void Button::ApplyTint() {
  UIGraphic* g = Graphic();
  if (!g) return;
  bool usable = interactable && owner();
  if (usable)
    for (const CanvasGroup* group : Fresh().groups)
      if (StopsInteraction(*group)) usable = false;
  g->tint = !usable ? disabledColor : (pressed_ ? pressedColor : normalColor);
}

void Button::Click() {
  if (!interactable || !IsActiveAndEnabled() || !GroupsAllowInteraction(gameObject())) return;
  // A listener may destroy the button or change the list: run a copy.
  auto listeners = onClick;
  // Nothing held by this button is read from here on, so the sound may destroy it too.
  if (clickSound) clickSound();
  for (auto& f : listeners)
    if (f) f();
}

void Button::OnPointerDown(const PointerData&) {
  if (!interactable || !GroupsAllowInteraction(gameObject())) return;
  pressed_ = true;
  ApplyTint();
}

void Button::OnPointerUp(const PointerData&) {
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerClick(const PointerData&) { Click(); }

}  // namespace bf
