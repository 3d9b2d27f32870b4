// The liquid against bare Box2D worlds: the lab's cases at shorter lengths, coupling,
// shapes, sleeping and slots.
#include <gtest/gtest.h>

#include "tools/liquid_lab/lab_feel.h"

namespace bf {
namespace {

using namespace lab;

TEST(FluidCup, StaysInACupAtRestAndLetsItSleep) {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {6, 0.4f}, 0);
  b2Body* cup = AddCup(world, {0, 0.05f});
  FluidSolver fluid;
  fluid.SetWorld(&world);
  int first = FillCup(fluid, {0, 0.05f});
  int least = kParticles;
  for (int s = 0; s < 600; ++s) {
    StepAll(world, fluid);
    least = std::min(least, CountInside(cup, fluid, first));
  }
  EXPECT_EQ(least, kParticles);
  // Resting liquid must not keep the cup awake: the game waits for it to sleep on the goal.
  EXPECT_FALSE(cup->IsAwake());
  float fastest = 0;
  for (Vec2 v : fluid.velocities()) fastest = std::max(fastest, v.Length());
  EXPECT_LT(fastest, 0.05f);
}

// A landing costs liquid by how hard it is: a step down keeps nearly all, a long fall splashes.
TEST(FluidCup, LandingSplashesMoreTheHarderItIs) {
  struct Case {
    float height;
    int least, most;
  };
  const Case cases[] = {{1, 98, 100}, {3, 90, 100}, {10, 55, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    CupRun r = CupOnPlatform(c.height, 6);
    EXPECT_EQ(r.start, kParticles);
    EXPECT_GE(r.final, c.least);
    EXPECT_LE(r.final, c.most);
    EXPECT_LE(r.max, r.start);  // never more than was in the cup
    EXPECT_EQ(r.leaked, 0);
  }
}

TEST(FluidCup, FiftyAndHundredMetreFallsAndAThrowLeakNothing) {
  for (float h : {50.0f, 100.0f}) {
    CupRun r = CupOnPlatform(h, h / 10 + 1);
    EXPECT_EQ(r.leaked, 0) << h << " m";
    EXPECT_LE(r.max, r.start);
  }
  EXPECT_EQ(ThrowAtRamp(3), 0);
  RainRun rain = RainOnPlate(50, 4.5f);
  EXPECT_GT(rain.impactSpeed, 25.0f);  // they really arrive fast
  EXPECT_EQ(rain.leaked, 0);
}

TEST(FluidCup, TiltedToNinetyDegreesItPours) {
  TiltRun r = TiltAndHold(1.0f, 0.25f, 3.0f);
  EXPECT_EQ(r.before, kParticles);
  EXPECT_GT(r.before - r.after, 80);
  EXPECT_EQ(r.leaked, 0);
}

TEST(FluidCup, SameInputsGiveTheSameBits) {
  ReferenceRun a = RunReference(240), b = RunReference(240);
  EXPECT_EQ(a.bits, b.bits);
  EXPECT_EQ(a.inside, kParticles);
}

// Sums what the ground pushes up on one body through its contacts.
struct Scale : b2ContactListener {
  const b2Body* body = nullptr;
  float impulse = 0;
  void PostSolve(b2Contact* c, const b2ContactImpulse* imp) override {
    if (c->GetFixtureA()->GetBody() != body && c->GetFixtureB()->GetBody() != body) return;
    for (int k = 0; k < imp->count; ++k) impulse += imp->normalImpulses[k];
  }
};

TEST(FluidCoupling, LiquidWeighsOnTheCup) {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {6, 0.4f}, 0);
  b2Body* cup = AddCup(world, {0, 0.05f});
  cup->SetSleepingAllowed(false);  // keep the contacts solving so they can be weighed
  Scale scale;
  scale.body = cup;
  world.SetContactListener(&scale);
  FluidSolver fluid;
  fluid.SetWorld(&world);
  FillCup(fluid, {0, 0.05f});
  for (int s = 0; s < 180; ++s) StepAll(world, fluid);
  scale.impulse = 0;
  const int steps = 120;
  for (int s = 0; s < steps; ++s) StepAll(world, fluid);
  float measured = scale.impulse / (steps * kDt);
  float expected = (cup->GetMass() * cup->GetGravityScale() + fluid.particleMass() * kParticles) * 9.81f;
  float emptyCup = cup->GetMass() * cup->GetGravityScale() * 9.81f;
  EXPECT_NEAR(measured, expected, 0.1f * expected) << "empty cup would weigh " << emptyCup;
}

TEST(FluidCoupling, AMovingCupCarriesItsLiquid) {
  b2World world({0, -9.81f});
  b2Body* cup = AddCup(world, {0, 0}, 0, b2_kinematicBody);
  FluidSolver fluid;
  fluid.SetWorld(&world);
  int first = FillCup(fluid, {0, 0});
  for (int s = 0; s < 60; ++s) StepAll(world, fluid);
  cup->SetLinearVelocity({1.5f, 1.0f});  // up and sideways: the floor and a wall push it
  for (int s = 0; s < 90; ++s) StepAll(world, fluid);
  EXPECT_EQ(CountInside(cup, fluid, first), kParticles);
  Vec2 mean;
  for (Vec2 v : fluid.velocities()) mean += v / kParticles;
  EXPECT_NEAR(mean.x, 1.5f, 0.3f);
  EXPECT_NEAR(mean.y, 1.0f, 0.3f);
}

TEST(FluidCoupling, AFastThinWallSweepsLiquidAlong) {
  // A 0.1 m paddle at 20 m/s moves 0.33 m a step: far more than its thickness.
  b2World world({0, 0});
  b2Body* paddle = AddBox(world, {-1, 0}, {0.1f, 1.0f}, 0, b2_kinematicBody);
  FluidSolver fluid;
  fluid.SetWorld(&world);
  int first = fluid.Allocate(20);
  for (int i = 0; i < 20; ++i) fluid.Emit(first + i, {0.2f + 0.08f * (i % 4), -0.3f + 0.12f * (i / 4)}, {});
  paddle->SetLinearVelocity({20, 0});
  for (int s = 0; s < 12; ++s) StepAll(world, fluid);
  float px = paddle->GetPosition().x;
  for (int i = 0; i < 20; ++i) EXPECT_GT(fluid.position(first + i).x, px) << "particle " << i << " was passed";
}

// Particles that went through the body while stepping.
int LeakedWhileStepping(b2World& world, FluidSolver& fluid, const b2Body* body, int steps) {
  LeakWatch watch;
  watch.Watch(body);
  watch.Begin(fluid);
  for (int s = 0; s < steps; ++s) {
    StepAll(world, fluid);
    watch.Check(fluid);
  }
  return watch.leaked();
}

TEST(FluidCoupling, AFastTurningPaddleSweepsLiquidAlong) {
  // A 2 m paddle turning 30 rad/s, stepped whole: its tips sweep 0.5 m a step, far more than
  // its thickness. It comes level at the end of the first step, and the liquid lies in what
  // it sweeps on the way, clear of it at both ends: only the turn itself reaches that liquid.
  b2World world({0, 0});
  b2Body* paddle = AddBox(world, {0, 0}, {2.0f, 0.1f}, -0.5f, b2_kinematicBody);
  paddle->SetAngularVelocity(30);
  FluidSettings settings;
  settings.maxSubsteps = 1;
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  const int first = fluid.Allocate(32);
  for (int i = 0; i < 32; ++i) {
    const float side = i < 16 ? 1.0f : -1.0f;  // both tips
    fluid.Emit(first + i, {side * (0.6f + 0.1f * (i % 4)), -side * (0.14f + 0.012f * ((i / 4) % 4))}, {});
  }
  EXPECT_EQ(LeakedWhileStepping(world, fluid, paddle, 30), 0);
}

// Loose liquid poured onto each kind of shape: none goes through, some comes to rest on it.
struct ShapeCase {
  const char* name;
  bool holds;  // flat or hollow: some liquid must stay on it (a dome sheds it all)
  void (*make)(b2Body*);
};

TEST(FluidShapes, LiquidRestsOnEveryShapeKindAndNeverCrosses) {
  const ShapeCase cases[] = {
      {"box", true,
       [](b2Body* b) {
         b2PolygonShape s;
         s.SetAsBox(0.6f, 0.05f);
         b->CreateFixture(&s, 1);
       }},
      {"edge", true,
       [](b2Body* b) {
         b2EdgeShape s;
         s.SetTwoSided({-0.6f, 0}, {0.6f, 0});
         b->CreateFixture(&s, 1);
       }},
      {"chain", true,
       [](b2Body* b) {
         b2Vec2 pts[4] = {{-0.6f, 0.3f}, {-0.3f, 0}, {0.3f, 0}, {0.6f, 0.3f}};
         b2ChainShape s;
         s.CreateChain(pts, 4, {-0.9f, 0.3f}, {0.9f, 0.3f});
         b->CreateFixture(&s, 1);
       }},
      {"circle", false,
       [](b2Body* b) {
         b2CircleShape s;
         s.m_radius = 0.5f;
         s.m_p = {0, -0.5f};
         b->CreateFixture(&s, 1);
       }},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    b2World world({0, -9.81f});
    b2BodyDef bd;
    b2Body* body = world.CreateBody(&bd);
    c.make(body);
    FluidSolver fluid;
    fluid.SetWorld(&world);
    int first = fluid.Allocate(40);
    // Fast enough to splash, slow enough that some stays.
    for (int i = 0; i < 40; ++i) fluid.Emit(first + i, {-0.3f + 0.08f * (i % 8), 1.0f + 0.08f * (i / 8)}, {0, -4});
    EXPECT_EQ(LeakedWhileStepping(world, fluid, body, 180), 0);
    int resting = 0;
    for (int i = 0; i < 40; ++i) {
      Vec2 p = fluid.position(first + i);
      resting += p.y > -0.1f && std::fabs(p.x) < 0.6f ? 1 : 0;
    }
    if (c.holds) {
      EXPECT_GT(resting, 0) << "nothing piled on it";
    }
  }
}

TEST(FluidSleep, LiquidFarBelowEverythingSleepsAndStops) {
  b2World world({0, -9.81f});
  AddBox(world, {0, 0}, {1, 0.2f}, 0);
  FluidSolver fluid;
  fluid.SetWorld(&world);
  int first = fluid.Allocate(30);
  for (int i = 0; i < 30; ++i) fluid.Emit(first + i, {3.0f + 0.08f * (i % 6), 1.0f + 0.08f * (i / 6)}, {});
  for (int s = 0; s < 240; ++s) StepAll(world, fluid);  // 4 s: falls ~78 m, past the 20 m line
  EXPECT_EQ(fluid.asleepCount(), 30);
  EXPECT_EQ(fluid.activeCount(), 0);
  std::vector<uint32_t> before = Bits(fluid);
  StepAll(world, fluid);
  EXPECT_EQ(Bits(fluid), before);
}

TEST(FluidSlots, RangesAreReusedAndParkedUntilEmitted) {
  FluidSolver fluid;
  int a = fluid.Allocate(100);
  int b = fluid.Allocate(50);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 100);
  EXPECT_EQ(fluid.position(120), kParkedPosition);
  EXPECT_EQ(fluid.state(120), ParticleState::Free);
  fluid.Emit(a + 3, {1, 2}, {0, 0});
  EXPECT_EQ(fluid.state(3), ParticleState::Active);
  fluid.Release(a, 100);
  EXPECT_EQ(fluid.position(3), kParkedPosition);
  EXPECT_EQ(fluid.Allocate(60), 0);   // first fit in the freed range
  EXPECT_EQ(fluid.Allocate(60), 150);  // 40 left there: too few
  fluid.Emit(-1, {}, {});             // out of range: ignored
  fluid.Emit(10000, {}, {});
  EXPECT_EQ(fluid.slotCount(), 210);
}

}  // namespace
}  // namespace bf
