// Liquid at rest sleeps where it lies and costs nothing; whatever could move it wakes it,
// and it is never left standing in a cup that moves or in the air.
#include <gtest/gtest.h>

#include <functional>

#include "tools/liquid_lab/lab_scenes.h"

namespace bf {
namespace {

using namespace lab;

// A full cup resting on a platform, liquid asleep.
struct RestingCup {
  // Members are built in declaration order, so the world has to stay first: the platform and cup
  // are created in it. The solver, declared after it, is destroyed before the world it was given.
  b2World world{{0, -9.81f}};
  b2Body* platform = AddBox(world, {0, -0.2f}, {3, 0.4f}, 0);
  b2Body* cup = AddCup(world, {0, 0.05f});
  FluidSolver fluid;
  int first = 0;
  RestingCup() {
    fluid.SetWorld(&world);
    first = FillCup(fluid, {0, 0.05f});
    // Four seconds at 60 steps a second; the tests below start from liquid that has fallen asleep
    // by then.
    Run(240);
  }
  void Run(int steps) {
    for (int s = 0; s < steps; ++s) StepAll(world, fluid);
  }
  // Averages only the cup's own slots, from first on, so liquid added later does not shift it.
  float MeanY() const {
    float y = 0;
    for (int i = first; i < first + kParticles; ++i) y += fluid.position(i).y / kParticles;
    return y;
  }
};

TEST(FluidRest, ACupAtRestSleepsAndItsLiquidStaysPut) {
  RestingCup s;
  ASSERT_FALSE(s.cup->IsAwake());
  EXPECT_EQ(s.fluid.asleepCount(), kParticles);
  EXPECT_EQ(CountInside(s.cup, s.fluid, s.first), kParticles);
  // Compared as bits, without a tolerance, so even the smallest drift in ten seconds fails.
  std::vector<uint32_t> before = Bits(s.fluid);
  s.Run(600);  // ten seconds of a player thinking
  EXPECT_EQ(Bits(s.fluid), before);
  EXPECT_EQ(s.fluid.activeCount(), 0);
}

struct Disturbance {
  const char* name;
  // Run once on a sleeping scene, before the steps that are watched.
  std::function<void(RestingCup&)> make;
  bool cupMoves;  // the cup itself is set moving
};

TEST(FluidRest, WakesForAnythingThatCouldMoveIt) {
  const Disturbance cases[] = {
      {"the platform is taken away", [](RestingCup& s) { s.world.DestroyBody(s.platform); }, true},
      {"the cup is bumped up", [](RestingCup& s) { s.cup->ApplyLinearImpulse({0, 1.5f * s.cup->GetMass()}, s.cup->GetWorldCenter(), true); },
       true},
      {"a ball is dropped into it",
       [](RestingCup& s) {
         b2BodyDef bd;
         bd.type = b2_dynamicBody;
         bd.position.Set(0.1f, 2.0f);
         b2CircleShape ball;
         ball.m_radius = 0.12f;
         s.world.CreateBody(&bd)->CreateFixture(&ball, 1.0f);
       },
       false},
      {"a box is placed in it", [](RestingCup& s) { AddBox(s.world, {0, 0.6f}, {0.3f, 0.1f}, 0); }, false},
      {"one particle is pushed", [](RestingCup& s) { s.fluid.SetVelocity(s.first + 95, {0, 2}); }, false},
      {"liquid is poured onto it",
       [](RestingCup& s) {
         const int more = s.fluid.Allocate(10);
         for (int k = 0; k < 10; ++k) s.fluid.Emit(more + k, {-0.2f + 0.04f * k, 1.6f}, {0, -1});
       },
       false},
  };
  for (const Disturbance& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so no disturbance carries over into the next.
    RestingCup s;
    ASSERT_EQ(s.fluid.asleepCount(), kParticles);
    const float y0 = s.MeanY();
    const b2Vec2 cup0 = s.cup->GetPosition();
    c.make(s);
    int awake = 0, leastInside = kParticles;
    float cupMoved = 0, liquidMoved = 0;
    for (int step = 0; step < 40; ++step) {
      // One step at a time, to catch the extremes on the way: the bumped cup starts up at 1.5 m/s
      // and falls back, so its final place alone could hide the move.
      s.Run(1);
      awake = std::max(awake, s.fluid.activeCount());
      leastInside = std::min(leastInside, CountInside(s.cup, s.fluid, s.first));
      cupMoved = std::max(cupMoved, (s.cup->GetPosition() - cup0).Length());
      liquidMoved = std::max(liquidMoved, std::fabs(s.MeanY() - y0));
    }
    // At least, not exactly: the poured case brings ten active particles of its own.
    EXPECT_GE(awake, kParticles) << "the cup's liquid never woke";
    if (c.cupMoves) {
      // It moves with its cup: nothing left standing where the cup was.
      EXPECT_GT(cupMoved, 0.05f);
      EXPECT_GT(liquidMoved, 0.5f * cupMoved);
      EXPECT_GE(leastInside, kParticles - 2);
    }
  }
}

TEST(FluidRest, NeverSleepsInTheAirOrWhileTheCupFalls) {
  b2World world({0, -9.81f});
  // Far enough down never to be reached: 120 steps are 2 s, a free fall of about 20 m.
  AddBox(world, {0, -40}, {3, 0.4f}, 0);
  b2Body* cup = AddCup(world, {0, 0});
  FluidSolver fluid;
  fluid.SetWorld(&world);
  const int first = FillCup(fluid, {0, 0});
  const int drop = fluid.Allocate(1);
  // At 6 m/s it tops out after about 0.6 s, near step 37, well inside the run.
  fluid.Emit(drop, {5, 0}, {0, 6});  // thrown up: slow at the top of its flight
  for (int s = 0; s < 120; ++s) {
    StepAll(world, fluid);
    ASSERT_EQ(fluid.asleepCount(), 0) << "step " << s;
  }
  EXPECT_EQ(CountInside(cup, fluid, first), kParticles);
}

TEST(FluidRest, SettingRestTimeToZeroKeepsItAwake) {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {3, 0.4f}, 0);
  AddCup(world, {0, 0.05f});
  FluidSettings settings;
  settings.restTime = 0;
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  FillCup(fluid, {0, 0.05f});
  // The same scene and 240 steps that put RestingCup's liquid to sleep, so only restTime makes the
  // difference.
  for (int s = 0; s < 240; ++s) StepAll(world, fluid);
  EXPECT_EQ(fluid.asleepCount(), 0);
  EXPECT_EQ(fluid.activeCount(), kParticles);
}

}  // namespace
}  // namespace bf
