// Canvas groups: fade a whole UI subtree, or make it ignore the pointer.
#pragma once
#include "engine/core/component.h"

namespace bf {

class CanvasGroup : public Copyable<CanvasGroup> {
 public:
  float alpha = 1;             // multiplies the alpha of every graphic below
  bool blocksRaycasts = true;  // false: graphics below are not hit (taps pass through)
  bool interactable = true;    // false: buttons below ignore taps
};

// Whether this group keeps taps from the controls below it.
inline bool StopsInteraction(const CanvasGroup& g) { return g.enabled() && !g.interactable; }

// Whether every canvas group above (and on) this object lets taps reach controls.
class GameObject;
bool GroupsAllowInteraction(const GameObject& obj);

}  // namespace bf
