/*
 * Turns a change of the enabled flag into the scene's Activate and Deactivate calls, and hands
 * routines to the scene under the component that owns them.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace bf {

Scene& Component::scene() const { return owner_->scene(); }

void Component::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (!owner_ || !owner_->activeInHierarchy() || scene().Building()) return;
  if (e) {
    // Marked before the call, so a hook that toggles the component does not run OnCreate again.
    if (!created_) { created_ = true; OnCreate(); }
    scene().Activate(this);
  } else {
    scene().Deactivate(this);
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && IsAlive() && owner_ && owner_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine r) { return scene().StartRoutine(this, std::move(r)); }

void Component::StopAllRoutines() { scene().StopRoutinesOf(this); }

}  // namespace bf
