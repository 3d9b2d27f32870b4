// Poured water holds together as one stream: neighbours that move apart are held back,
// whatever order the pairs come in, with the liquid's momentum kept, and the same however a
// step is divided. Splashes still fly and liquid at rest still sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "tools/liquid_lab/lab_feel.h"

namespace bf {
namespace {

using namespace lab;

// A small knot of particles moving every which way, with every pair of them in reach.
struct Knot {
  static constexpr int kCount = 7;
  std::vector<Vec2> v;
  std::vector<FluidPair> pairs;
  std::vector<float> q, dirX, dirY, weight;
  std::vector<float> share, compound;
  Knot() {
    for (int i = 0; i < kCount; ++i) v.push_back({std::sin(3.1f * i) * 2, std::cos(1.7f * i + 0.4f) * 3});
    for (int i = 0; i < kCount; ++i)
      for (int j = i + 1; j < kCount; ++j) {
        pairs.push_back({i, j});
        const float a = 0.9f * i + 1.3f * j;
        q.push_back(0.2f + 0.1f * ((i + 2 * j) % 7));
        dirX.push_back(std::cos(a));
        dirY.push_back(std::sin(a));
      }
    weight.assign(kCount, 1);
    for (int k = 0; k <= kHoldSteps; ++k) {
      const float c = static_cast<float>(k) / kHoldSteps;
      share.push_back(std::min(1.0f, 1.5f * c));
      compound.push_back(c);  // a step of the reference length
    }
  }
  // The velocities after one hold with the pairs taken in the given order.
  std::vector<Vec2> Held(const std::vector<int>& order) const {
    std::vector<FluidPair> p;
    std::vector<float> qs, xs, ys;
    for (int k : order) {
      p.push_back(pairs[k]);
      qs.push_back(q[k]);
      xs.push_back(dirX[k]);
      ys.push_back(dirY[k]);
    }
    std::vector<Vec2> out = v;
    HoldScratch scratch;
    HoldParting(p.data(), static_cast<int>(p.size()), qs.data(), xs.data(), ys.data(),
                {share.data(), compound.data(), weight.data()}, 1, kCount, out.data(), scratch);
    return out;
  }
  std::vector<int> InOrder() const {
    std::vector<int> o(pairs.size());
    std::iota(o.begin(), o.end(), 0);
    return o;
  }
};

Vec2 Momentum(const std::vector<Vec2>& v) { return std::accumulate(v.begin(), v.end(), Vec2{}); }

TEST(FluidHold, TheOrderOfThePairsChangesNothingAndMomentumIsKept) {
  Knot k;
  std::vector<int> forward = k.InOrder(), backward(forward.rbegin(), forward.rend()), shuffled = forward;
  for (size_t i = 0; i < shuffled.size(); ++i) std::swap(shuffled[i], shuffled[(i * 7 + 3) % shuffled.size()]);
  const std::vector<Vec2> a = k.Held(forward);
  for (const auto& order : {backward, shuffled}) {
    const std::vector<Vec2> b = k.Held(order);
    for (int i = 0; i < Knot::kCount; ++i) {
      EXPECT_NEAR(a[i].x, b[i].x, 1e-5f) << i;
      EXPECT_NEAR(a[i].y, b[i].y, 1e-5f) << i;
    }
  }
  const Vec2 before = Momentum(k.v), after = Momentum(a);
  EXPECT_NEAR(after.x, before.x, 1e-5f);
  EXPECT_NEAR(after.y, before.y, 1e-5f);
  // Something was held: the knot flies apart less fast.
  float spreadBefore = 0, spreadAfter = 0;
  for (size_t p = 0; p < k.pairs.size(); ++p) {
    const Vec2 dir{k.dirX[p], k.dirY[p]};
    spreadBefore += std::max(0.0f, Dot(k.v[k.pairs[p].j] - k.v[k.pairs[p].i], dir));
    spreadAfter += std::max(0.0f, Dot(a[k.pairs[p].j] - a[k.pairs[p].i], dir));
  }
  EXPECT_LT(spreadAfter, 0.8f * spreadBefore);
}

TEST(FluidHold, OnlyPartingPairsOfHeldParticlesAreTouched) {
  struct Case {
    const char* name;
    Vec2 vi, vj;
    float weightJ;
    bool held;
  };
  const Case cases[] = {
      {"parting", {-1, 0}, {1, 0}, 1, true},
      {"closing", {1, 0}, {-1, 0}, 1, false},
      {"sliding past", {0, 1}, {0, -1}, 1, false},
      {"parting from a splash", {-1, 0}, {1, 0}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Knot k;  // only for its tables
    std::vector<Vec2> v{c.vi, c.vj};
    std::vector<float> weight{1, c.weightJ};
    HoldScratch scratch;
    const FluidPair pair{0, 1};
    const float q = 0.9f, dx = 1, dy = 0;
    HoldParting(&pair, 1, &q, &dx, &dy, {k.share.data(), k.compound.data(), weight.data()}, 1, 2, v.data(), scratch);
    const float partingBefore = c.vj.x - c.vi.x, partingAfter = v[1].x - v[0].x;
    if (c.held) {
      EXPECT_NEAR(partingAfter, 0, 1e-6f);  // a pair about to lose touch is held whole
    } else {
      EXPECT_EQ(partingAfter, partingBefore);
      EXPECT_EQ(v[0].y, c.vi.y);
    }
    EXPECT_NEAR(v[0].x + v[1].x, c.vi.x + c.vj.x, 1e-6f);
  }
}

TEST(FluidHold, APourFallsAsOneStreamHoweverTheStepIsDivided) {
  for (int n : {1, 2, 4, 8}) {
    SCOPED_TRACE(n);
    FluidSettings s;
    s.substeps = n;
    PourRun r = Pour(s);
    EXPECT_GE(r.streamShare, 0.75f) << r.pieces << " pieces";
    EXPECT_GE(r.poured, 93);
    EXPECT_EQ(r.leaked, 0);
  }
}

}  // namespace
}  // namespace bf
