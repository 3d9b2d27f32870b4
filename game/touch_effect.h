// The flash shown where a tap broke an obstacle: plays its frames once, then goes.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/render/sprite.h"

namespace bf {

class SpriteRenderer;

class TouchEffect : public Copyable<TouchEffect> {
 public:
  std::vector<Sprite> fireSprite;  // authored frames
  Ref<SpriteRenderer> render;      // authored
  int sheetIndex = 0;
  float deltaTime = 0.1f;
  float timestack = 0;

  void Update() override;
  void RemapRefs(const RefRemap& m) override { render.Remap(m); }
};

// The catalogue's touch effect: a six-frame burst, about 0.7 m across.
Template MakeTouchEffectTemplate();

}  // namespace bf
