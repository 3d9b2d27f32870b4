// A float-to-float curve through keyframes, each with its own in and out slope (cubic
// Hermite between neighbours); before the first key and after the last it holds their values.
#pragma once
#include <vector>

namespace bf {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at this key
  float outTangent = 0;  // slope leaving it
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys must be in rising time order (the catalogue loader checks that).
  explicit AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}
  // 0 for a curve without keys.
  float Evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace bf
