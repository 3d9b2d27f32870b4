#include "game/touch_effect.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"

namespace bf {

void TouchEffect::Update() {
  timestack += scene().time.deltaTime;
  if (timestack < deltaTime) return;
  timestack = 0;
  ++sheetIndex;
  if (sheetIndex > static_cast<int>(fireSprite.size()) - 1) {
    scene().Destroy(&gameObject());
    return;
  }
  if (SpriteRenderer* r = render.Get()) r->sprite = fireSprite[sheetIndex];
}

}  // namespace bf
