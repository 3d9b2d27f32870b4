// The liquid's soundness: a step divided any way gives the same liquid, liquid in one place
// leaves the rest alone, momentum is kept against bodies, non-finite input never gets in,
// and sleeping liquid wakes when something comes to it. Then how it reads as water.
#include <gtest/gtest.h>

#include "tools/liquid_lab/lab_feel.h"

namespace bf {
namespace {

using namespace lab;

TEST(FluidSubsteps, DropsFarAwayLeaveAHangingCupAlone) {
  HangRun alone = HangingCup(false, 3), rain = HangingCup(true, 3);
  EXPECT_EQ(alone.least, kParticles);
  EXPECT_EQ(rain.least, kParticles);
  EXPECT_NEAR(alone.meanForce, alone.weight, 0.03f * alone.weight);
  EXPECT_NEAR(rain.meanForce, alone.meanForce, 0.01f * alone.weight);
}

// A splash is chaotic drop by drop, so the long fall is judged by the mean of five.
TEST(FluidSubsteps, ALandingKeepsAboutTheSameHoweverTheStepIsDivided) {
  float lo3 = kParticles, hi3 = 0, lo10 = kParticles, hi10 = 0;
  for (int n : {1, 2, 4, 8}) {
    SCOPED_TRACE(n);
    FluidSettings s;
    s.substeps = n;
    CupRun r = CupOnPlatform(3, 5, s);
    EXPECT_EQ(r.leaked, 0);
    lo3 = std::min<float>(lo3, r.final);
    hi3 = std::max<float>(hi3, r.final);
    float kept = MeanKeptFromTenMetres(s);
    lo10 = std::min(lo10, kept);
    hi10 = std::max(hi10, kept);
  }
  EXPECT_LE(hi3 - lo3, 10);
  EXPECT_LE(hi10 - lo10, 10);
}

TEST(FluidMomentum, LiquidPressingOnAFreeCupCreatesNoMomentum) {
  for (int n : {1, 8}) {
    FluidSettings s;
    s.substeps = n;
    MomentumRun r = PackedCupMomentum(2, s);
    EXPECT_LE(r.most, 0.005f) << n << " substeps";
  }
}

TEST(FluidNonFinite, RefusedAtTheDoorAndRetiredIfItBlowsUp) {
  NonFiniteRun r = NonFiniteInput();
  EXPECT_EQ(r.refused, 6);
  EXPECT_EQ(r.retired, 1);
  EXPECT_TRUE(r.strayOut);
  EXPECT_EQ(r.inside, kParticles);
}

TEST(FluidNonFinite, NonFiniteStepIsIgnored) {
  FluidSolver fluid;
  int first = fluid.Allocate(1);
  fluid.Emit(first, {0, 1}, {});
  fluid.Step(std::numeric_limits<float>::quiet_NaN());
  fluid.Step(-1);
  EXPECT_EQ(fluid.position(first), (Vec2{0, 1}));
}

TEST(FluidSleep, SleepingLiquidWakesForAPlatformBelowOrAPaddle) {
  WakeRun r = WakeSleepingLiquid();
  EXPECT_EQ(r.asleep, 30);
  EXPECT_GT(r.movedByPlatform, 1.0f);
  EXPECT_GE(r.onPlatform, 10);
  EXPECT_GT(r.movedByPaddle, 0.1f);
}

TEST(FluidFeel, RunsDownASlopeNearlyAsFastAsSliding) { EXPECT_GE(SlopeRun(2), 8.0f); }

TEST(FluidFeel, ACupTurnedOverPoursOutAndLevelsInside) {
  PourRun r = Pour();
  EXPECT_GE(r.poured, 93);
  EXPECT_LE(r.standing, r.level + 0.15f);
  EXPECT_EQ(r.leaked, 0);
}

}  // namespace
}  // namespace bf
