// A star line across the stage: when the cup's liquid passes it with enough water, the
// HUD lights the star it stands for.
#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace bf {

class SpriteRenderer;
class TextMesh;

class PointLineHandler : public Copyable<PointLineHandler> {
 public:
  Ref<SpriteRenderer> star, me, starframe;
  Ref<TextMesh> number;
  int pointNumber = 0;  // which star, from 1

  void OnCreate() override;
  void OnTriggerEnter(const Collision& c) override;
  void SetNumber(int num);
  void AnimStarEarn();
  void RemapRefs(const RefRemap& m) override;
};

}  // namespace bf
