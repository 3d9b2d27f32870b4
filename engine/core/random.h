// The one seeded generator behind every random range, so a seeded run repeats exactly.
#pragma once
#include <cstdint>

namespace bf {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Uniform in [0, 1], both ends included.
  float Value();
  // Float range: both ends included.
  float Range(float minInclusive, float maxInclusive);
  // Int range: upper end excluded; an empty range gives its lower end.
  int Range(int minInclusive, int maxExclusive);

 private:
  uint64_t state_ = 0, inc_ = 0;
};

}  // namespace bf
