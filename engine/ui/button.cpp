#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace bf {

UIGraphic* Button::Graphic() const {
  if (UIGraphic* g = targetGraphic.Get()) return g;
  return owner() ? owner()->GetComponent<UIGraphic>() : nullptr;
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
  bool usable = interactable && owner() && GroupsAllowInteraction(*owner());
  g->tint = !usable ? disabledColor : (pressed_ ? pressedColor : normalColor);
}

void Button::Click() {
  if (!interactable || !IsActiveAndEnabled() || !GroupsAllowInteraction(gameObject())) return;
  // A listener may destroy the button or change the list: run a copy.
  auto listeners = onClick;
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
