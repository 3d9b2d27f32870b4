// The special effects of top-grade cups in the collection: turning light rays behind the
// cup and sparkles thrown out again and again, in a colour of each look. Which look a cup
// wears is its `cupId` (wrapped around the looks there are).
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/template.h"

namespace bf {

// Plays its object's particle burst every `every` seconds while active.
class SparkleLoop : public Copyable<SparkleLoop> {
 public:
  float every = 0.7f;
  void OnEnable() override { wait_ = 0; }
  void Update() override;

 private:
  float wait_ = 0;
};

// One effect template per look, sized for a cup button.
std::vector<Template> MakeTopGradeEffects();

}  // namespace bf
