// The viscosity works the pairs in waves, four at a time; each particle must still meet its
// pairs in their order, so the velocities come out as the pairs one at a time give them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/fluid/fluid_pairs.h"

namespace bf {
namespace {

// A clump of particles with every pair closer than the reach, pairs in runs as the solver
// makes them (j > i, ordered by i), some out of reach, some particles at rest.
struct Clump {
  std::vector<FluidPair> pairs;
  std::vector<int> runStart;
  std::vector<float> q, dirX, dirY;
  std::vector<Vec2> v;
  explicit Clump(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> at(0, 1), speed(-2, 2);
    std::vector<Vec2> x(n);
    for (int i = 0; i < n; ++i) {
      x[i] = {at(rng), at(rng)};
      v.push_back(i % 7 == 0 ? Vec2{} : Vec2{speed(rng), speed(rng)});
    }
    const float reach = 0.3f;
    for (int i = 0; i < n; ++i) {
      runStart.push_back(static_cast<int>(pairs.size()));
      for (int j = i + 1; j < n; ++j) {
        Vec2 d = x[j] - x[i];
        float len = d.Length();
        if (len >= 1.2f * reach) continue;  // the grid's neighbours: some beyond reach
        pairs.push_back({i, j});
        q.push_back(len < reach ? len / reach : 1.0f);
        dirX.push_back(d.x / len);
        dirY.push_back(d.y / len);
      }
    }
    runStart.push_back(static_cast<int>(pairs.size()));
  }
};

// One pair at a time in pair order: what the waves must reproduce.
void ViscosityInOrder(const Clump& c, ViscosityTerms t, std::vector<Vec2>& v, std::vector<float>& rel) {
  for (size_t k = 0; k < c.pairs.size(); ++k) {
    if (c.q[k] >= 1) continue;
    const int i = c.pairs[k].i, j = c.pairs[k].j;
    const Vec2 dir{c.dirX[k], c.dirY[k]};
    Vec2 vi = v[i], vj = v[j];
    if (t.pull > 0) {
      Vec2 dv = (vj - vi) * (t.pull * (1 - c.q[k]));
      vi += dv;
      vj -= dv;
    }
    float u = Dot(vi - vj, dir);
    float au = std::fabs(u);
    rel[i] = std::max(rel[i], au);
    rel[j] = std::max(rel[j], au);
    if (!(u <= 0)) {
      float imp = std::min((1 - c.q[k]) * (t.lin * u + t.quad * u * u), u);
      Vec2 I = dir * (0.5f * imp);
      vi -= I;
      vj += I;
    }
    v[i] = vi;
    v[j] = vj;
  }
}

TEST(PairWaves, NoParticleTwiceInAWaveAndEachMeetsItsPairsInOrder) {
  const Clump c(120, 3);
  PairWaves waves;
  ScheduleWaves(c.runStart.data(), 120, c.pairs.data(), c.q.data(), waves);
  // Each pair in reach once; a wave's pairs come in any order, so the order a particle
  // meets its pairs is checked against the waves they are in.
  std::vector<int> waveOf(c.pairs.size(), -1);
  for (size_t w = 0; w < waves.first.size(); ++w) {
    std::vector<int> seen(120, 0);
    for (int k = waves.first[w]; k >= 0; k = waves.next[k]) {
      ASSERT_LT(c.q[k], 1.0f);
      ASSERT_EQ(waveOf[k], -1) << "pair " << k << " twice";
      waveOf[k] = static_cast<int>(w);
      for (int p : {c.pairs[k].i, c.pairs[k].j}) EXPECT_EQ(seen[p]++, 0) << "particle " << p << " twice in wave " << w;
    }
  }
  std::vector<int> lastWave(120, -1);
  for (size_t k = 0; k < c.pairs.size(); ++k) {
    if (c.q[k] >= 1) {
      EXPECT_EQ(waveOf[k], -1) << "pair " << k << " out of reach is worked";
      continue;
    }
    ASSERT_GE(waveOf[k], 0) << "pair " << k << " left out";
    for (int p : {c.pairs[k].i, c.pairs[k].j}) {
      EXPECT_GT(waveOf[k], lastWave[p]) << "particle " << p << " meets pair " << k << " out of order";
      lastWave[p] = waveOf[k];
    }
  }
}

TEST(PairWaves, GiveTheBitsOfThePairsOneAtATime) {
  const ViscosityTerms terms[] = {{0.05f, 0.15f, 0.05f}, {0, 0.3f, 0.1f}, {0.5f, 0, 0}};
  for (unsigned seed : {1u, 2u, 7u})
    for (const ViscosityTerms& t : terms) {
      const Clump c(90, seed);
      std::vector<Vec2> want = c.v, got = c.v;
      std::vector<float> wantRel(90, 0), gotRel(90, 0);
      ViscosityInOrder(c, t, want, wantRel);
      PairWaves waves;
      ScheduleWaves(c.runStart.data(), 90, c.pairs.data(), c.q.data(), waves);
      ViscosityWaves(waves, c.pairs.data(), c.q.data(), c.dirX.data(), c.dirY.data(), t, got.data(), gotRel.data());
      EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(Vec2)), 0) << "seed " << seed;
      EXPECT_EQ(std::memcmp(wantRel.data(), gotRel.data(), wantRel.size() * sizeof(float)), 0) << "seed " << seed;
    }
}

}  // namespace
}  // namespace bf
