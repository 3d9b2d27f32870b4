// Escape as the phone's back button. One place decides what a press means: the screen on
// top. Anything back should close carries a BackHandler on its root; a press goes to the
// topmost live one, and down the stack while handlers decline.
//
//   root.AddComponent<BackHandler>()->onBack = [screen] { screen->Close(); return true; };
//
// Top means: the higher canvas sort order (full-screen ads over prompts' dim over the HUD),
// then the higher priority, then the handler activated last (a popup opened over another
// is above it). An inactive or destroyed object's handler is not asked.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace bf {

class BackHandler : public Copyable<BackHandler> {
 public:
  // True when the press was used (a screen busy opening may still swallow it).
  std::function<bool()> onBack;
  // Among handlers on the same canvas order: higher first. A screen's base handler (the
  // HUD's) sits below every popup with a negative one.
  int priority = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  uint64_t activation() const { return activation_; }
  int layer() const;  // the sort order of the canvas it is under, 0 outside a canvas

 private:
  friend class BackService;
  uint64_t activation_ = 0;
};

class BackService : public Service {
 public:
  explicit BackService(Scene& scene);

  // The live handlers in the order a press asks them, top first.
  std::vector<BackHandler*> Stack() const;
  BackHandler* Top() const;
  // One press: asks from the top until one uses it. False when none did.
  bool Dispatch();

  int presses() const { return presses_; }

 private:
  friend class BackHandler;
  void Add(BackHandler* h);
  void Remove(BackHandler* h);

  Scene& scene_;
  std::vector<BackHandler*> handlers_;
  uint64_t nextActivation_ = 1;
  int presses_ = 0;
};

}  // namespace bf
