// Poured water holds together as one stream: neighbours that move apart are held back,
// whatever order the pairs come in, with the liquid's momentum kept, and the same however a
// step is divided. Splashes still fly and liquid at rest still sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>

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

// The hold as one pair at a time in pair order, a pass after another: what the four-at-a-time
// passes must give bit for bit.
void HoldInOrder(const std::vector<FluidPair>& pairs, const std::vector<float>& q, const std::vector<float>& dirX,
                 const std::vector<float>& dirY, HoldTerms t, int passes, std::vector<Vec2>& v) {
  const size_t n = v.size();
  auto shareOf = [&](size_t k) {
    const int at = std::min(kHoldSteps, static_cast<int>(q[k] * kHoldSteps + 0.5f));
    return t.share[at] * std::min(t.weight[pairs[k].i], t.weight[pairs[k].j]);
  };
  auto partingOf = [&](size_t k) {
    return std::min(0.0f, Dot(v[pairs[k].i] - v[pairs[k].j], Vec2{dirX[k], dirY[k]}));
  };
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<float> sum(n, 0.0f);
    std::vector<Vec2> dv(n);
    for (size_t k = 0; k < pairs.size(); ++k) {
      if (q[k] >= 1 || !(shareOf(k) > 0) || !(partingOf(k) < 0)) continue;
      sum[pairs[k].i] += 0.5f * shareOf(k);
      sum[pairs[k].j] += 0.5f * shareOf(k);
    }
    for (size_t k = 0; k < pairs.size(); ++k) {
      if (q[k] >= 1 || !(shareOf(k) > 0) || !(partingOf(k) < 0)) continue;
      const float c = shareOf(k) / std::max({1.0f, sum[pairs[k].i], sum[pairs[k].j]});
      const float at = c * kHoldSteps;
      const int lo = std::min(kHoldSteps - 1, static_cast<int>(at));
      const float taken = Lerp(t.compound[lo], t.compound[lo + 1], at - lo);
      const Vec2 I = Vec2{dirX[k], dirY[k]} * (0.5f * taken * partingOf(k));
      dv[pairs[k].i] -= I;
      dv[pairs[k].j] += I;
    }
    for (size_t m = 0; m < n; ++m) v[m] += dv[m];
  }
}

TEST(FluidHold, GivesTheBitsOfThePairsOneAtATime) {
  // Clumps of every size around four pairs at a time, some particles thrown free or half
  // held, some pairs out of reach, the step longer and shorter than the reference.
  for (unsigned seed : {1u, 2u, 5u})
    for (int n : {2, 5, 9, 40, 121})
      for (float hs : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << n << " particles, step " << hs);
        std::mt19937 rng(seed * 131 + n);
        std::uniform_real_distribution<float> at(0, 1), speed(-2, 2);
        std::vector<Vec2> x(n), v(n);
        std::vector<float> weight(n);
        for (int i = 0; i < n; ++i) {
          x[i] = {at(rng), at(rng)};
          v[i] = {speed(rng), speed(rng)};
          weight[i] = i % 5 == 4 ? 0.0f : i % 7 == 6 ? 0.5f : 1.0f;
        }
        std::vector<FluidPair> pairs;
        std::vector<float> q, dirX, dirY;
        const float reach = 0.35f;
        for (int i = 0; i < n; ++i)
          for (int j = i + 1; j < n; ++j) {
            const Vec2 d = x[j] - x[i];
            const float len = d.Length();
            if (len >= 1.3f * reach) continue;
            pairs.push_back({i, j});
            q.push_back(len < reach ? len / reach : 1.0f);
            dirX.push_back(d.x / len);
            dirY.push_back(d.y / len);
          }
        std::vector<float> share, compound;
        for (int k = 0; k <= kHoldSteps; ++k) {
          const float c = static_cast<float>(k) / kHoldSteps;
          share.push_back(std::min(1.0f, 1.5f * c));
          compound.push_back(k == kHoldSteps ? 1 : 1 - std::pow(1 - c, hs));
        }
        const HoldTerms terms{share.data(), compound.data(), weight.data()};
        std::vector<Vec2> want = v, got = v;
        HoldInOrder(pairs, q, dirX, dirY, terms, 6, want);
        HoldScratch scratch;
        for (int again = 0; again < 2; ++again) {  // the scratch kept from a call before changes nothing
          got = v;
          HoldParting(pairs.data(), static_cast<int>(pairs.size()), q.data(), dirX.data(), dirY.data(), terms, 6, n,
                      got.data(), scratch);
          EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(Vec2)), 0);
        }
        if (n >= 9) {
          EXPECT_NE(std::memcmp(v.data(), got.data(), v.size() * sizeof(Vec2)), 0) << "nothing was held";
        }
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
