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

TEST(FluidSubsteps, ALandingKeepsAboutTheSameHoweverTheStepIsDivided) {
  for (float h : {3.0f, 10.0f}) {
    SCOPED_TRACE(h);
    int lo = kParticles, hi = 0;
    for (int n : {1, 2, 4, 8}) {
      FluidSettings s;
      s.substeps = n;
      CupRun r = CupOnPlatform(h, 5, s);
      lo = std::min(lo, r.final);
      hi = std::max(hi, r.final);
      EXPECT_EQ(r.leaked, 0) << n << " substeps";
    }
    EXPECT_LE(hi - lo, 12);
  }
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

}  // namespace
}  // namespace bf
