// Buttons: a tap (down and up over the same button) runs its listeners.
// While pressed the target graphic is tinted (its `tint`, not its `color`, so colour tweens
// on the same image keep working); a button that is not interactable shows disabledColor
// and ignores taps.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/component_kind.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_graphic.h"

namespace bf {

class CanvasGroup;

class Button : public Copyable<Button>,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
 public:
  bool interactable = true;
  // The graphic that shows the press; when unset, the graphic on the button's own object.
  Ref<UIGraphic> targetGraphic;
  Color normalColor = Color::White();
  Color pressedColor = {0.78f, 0.78f, 0.78f, 1};
  Color disabledColor = {0.78f, 0.78f, 0.78f, 0.5f};
  // Run in order on every click. A copied button copies them as they are.
  std::vector<std::function<void()>> onClick;

  // Heard on every click of every button before its listeners (the game's click sound).
  static inline std::function<void()> clickSound;

  void AddListener(std::function<void()> f) { onClick.push_back(std::move(f)); }
  void RemoveAllListeners() { onClick.clear(); }
  // Runs the listeners as a tap would (when interactable).
  void Click();
  bool pressed() const { return pressed_; }

  void OnCreate() override;
  void Update() override;
  void OnDisable() override;
  void RemapRefs(const RefRemap& m) override { targetGraphic.Remap(m); }

  void OnPointerDown(const PointerData& e) override;
  void OnPointerUp(const PointerData& e) override;
  void OnPointerClick(const PointerData& e) override;

 private:
  void ApplyTint();
  UIGraphic* Graphic() const;
  bool pressed_ = false;
  // Its own graphic and the canvas groups from its object up, as the tree stood at
  // `version` (Scene::treeVersion): the tint is put right every frame. Its own in a copy.
  struct Around {
    UIGraphic* own = nullptr;
    std::vector<CanvasGroup*> groups;
  };
  mutable ShapeKept<Around> around_;
  const Around& Fresh() const;
};

}  // namespace bf
