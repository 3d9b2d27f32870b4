// Holding a stream together: neighbours that move apart are held back, so poured water
// runs as one stream instead of breaking into blobs.
//
// Every pair's hold is worked out from the velocities as they were before the pass and
// applied afterwards, equal and opposite: the order the pairs are visited in changes
// nothing but rounding, and the liquid's momentum is kept.
#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/fluid/fluid_pairs.h"

namespace bf {

constexpr int kHoldSteps = 64;  // the hold is tabled by q in this many steps

struct HoldTerms {
  const float* share;    // by q (kHoldSteps + 1 entries): share of a parting taken away per reference step
  const float* compound; // by that share (kHoldSteps + 1 entries): what it comes to over the step held
  const float* weight;   // per particle, 0 to 1: how much it takes part (0: thrown free)
};

// Kept from call to call, so a step allocates nothing.
struct HoldScratch {
  std::vector<int> keep;        // the pairs with a share, by their place among all pairs
  std::vector<float> shareOf;   // every pair's share
  int held = 0;                 // pairs in reach with a share, as rows in pair order:
  std::vector<int> pi, pj;      // their particles
  std::vector<float> dx, dy;    // their directions
  std::vector<float> share;     // their shares
  std::vector<float> half;      // half of each share (what moves each particle)
  std::vector<float> parting;   // their parting speeds in this pass
  std::vector<int> parts;       // which of them part, in order
  std::vector<float> sum;       // per particle
  std::vector<Vec2> dv;         // per particle
};

// Over the pairs in reach (q < 1): of each pair's parting speed its share (times the lesser
// weight of its two particles) is taken away, half from each, in `passes` passes. A
// particle's pairs together never take more than all of its parting in a reference step;
// the share is then compounded over the step held, so a longer step holds as two shorter
// ones would.
void HoldParting(const FluidPair* pairs, int count, const float* q, const float* dirX, const float* dirY,
                 HoldTerms terms, int passes, int n, Vec2* v, HoldScratch& scratch);

}  // namespace bf
