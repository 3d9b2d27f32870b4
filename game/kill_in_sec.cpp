/*
 * Sleeps killTime seconds in a routine, then destroys the whole object.
 */
#include "game/kill_in_sec.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace bf {

Routine killInSec::Run() {
  co_await WaitSeconds(killTime);
  scene().Destroy(&gameObject());
}

}  // namespace bf
