// What every popup screen shares: joining the HUD's popup layer, and buttons bound to an
// operation of a screen that may be gone by the time the tap lands.
#pragma once
#include <functional>

#include "engine/core/ref.h"

namespace bf {

class GameObject;

// Moves a screen under the HUD's popup layer, keeping its local layout (nothing without a HUD).
void AttachToPopupLayer(GameObject& screen);

// Back (Escape) takes this way out of the screen, as the phone's back button would. The
// press counts as used even when the way out ignores it (a screen still opening), so it
// never falls through to the screen below. See engine/platform/back.h.
void BackTakes(GameObject& screen, std::function<void()> wayOut);

// A button's action: an operation of its screen, skipped once the screen is gone.
template <class T>
std::function<void()> OnScreen(T* screen, void (T::*op)()) {
  return [s = Ref<T>(screen), op] {
    if (s) (s.Get()->*op)();
  };
}

}  // namespace bf
