// The liquid as it is tuned today: six scenes stepped a few hundred times must give
// exactly these bits for every particle's position and velocity (liquid settling and
// sleeping at rest in the first two). Stages are proven against this liquid; a faster
// solver must not move a single particle, and a change that does must prove them again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tools/liquid_lab/lab_scenes.h"

namespace bf {
namespace {

using namespace lab;

uint64_t HashLiquid(const FluidSolver& f) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int b = 0; b < 4; ++b) {
      h ^= (bits >> (8 * b)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  for (int i = 0; i < f.slotCount(); ++i) {
    mix(f.position(i).x);
    mix(f.position(i).y);
    mix(f.velocity(i).x);
    mix(f.velocity(i).y);
  }
  return h;
}

uint64_t Reference600() {
  FluidSolver fluid;
  Reference r = MakeReference(fluid);
  for (int s = 0; s < 600; ++s) StepAll(*r.world, fluid);
  return HashLiquid(fluid);
}

uint64_t TenCups300() {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {16, 0.4f}, 0);
  FluidSolver fluid;
  fluid.SetWorld(&world);
  for (int k = 0; k < 10; ++k) {
    Vec2 at{-6.75f + 1.5f * k, 1.05f};
    AddCup(world, at);
    FillCup(fluid, at);
  }
  for (int s = 0; s < 300; ++s) StepAll(world, fluid);
  return HashLiquid(fluid);
}

// A cup dropped 10 m splashes; loose drops rain onto a turned plate beside it.
uint64_t DropSplash400() {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {8, 0.4f}, 0);
  AddBox(world, {2.5f, 2}, {1.2f, 0.1f}, 0.4f);
  FluidSolver fluid;
  fluid.SetWorld(&world);
  AddCup(world, {0, 10});
  FillCup(fluid, {0, 10});
  const int drops = fluid.Allocate(30);
  for (int k = 0; k < 30; ++k) fluid.Emit(drops + k, {2.2f + 0.03f * k, 6 + 0.2f * k}, {0.5f, -1});
  for (int s = 0; s < 400; ++s) StepAll(world, fluid);
  return HashLiquid(fluid);
}

// A cup dropped 3 m lands in one body of liquid and splashes while it settles.
uint64_t CupDrop300() {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {6, 0.4f}, 0);
  AddCup(world, {0, 3.05f});
  FluidSolver fluid;
  fluid.SetWorld(&world);
  FillCup(fluid, {0, 3.05f});
  for (int s = 0; s < 300; ++s) StepAll(world, fluid);
  return HashLiquid(fluid);
}

// Every other kind of shape and path: liquid poured over a circle, an edge and a chain,
// stirred by a spinning kinematic paddle and a falling dynamic ball, a fast drop that
// takes many substeps, and drops far away that make the neighbour grid hash its cells.
uint64_t ShapesOfEveryKind400() {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {8, 0.4f}, 0);
  b2BodyDef bd;
  b2Body* still = world.CreateBody(&bd);
  b2CircleShape circle;
  circle.m_p.Set(-1.2f, 1.0f);
  circle.m_radius = 0.3f;
  still->CreateFixture(&circle, 0);
  b2EdgeShape edge;
  edge.SetTwoSided({0.3f, 1.6f}, {1.6f, 1.1f});
  still->CreateFixture(&edge, 0);
  b2ChainShape chain;
  const b2Vec2 links[4] = {{-3.5f, 0.8f}, {-3.0f, 0.4f}, {-2.4f, 0.3f}, {-2.0f, 0.6f}};
  chain.CreateChain(links, 4, {-3.6f, 1.0f}, {-1.9f, 0.8f});
  still->CreateFixture(&chain, 0);
  b2Body* paddle = AddBox(world, {1.0f, 0.5f}, {0.8f, 0.08f}, 0, b2_kinematicBody);
  paddle->SetAngularVelocity(3.0f);
  b2BodyDef ballDef;
  ballDef.type = b2_dynamicBody;
  ballDef.position.Set(-2.8f, 3.0f);
  b2Body* ball = world.CreateBody(&ballDef);
  b2CircleShape ballShape;
  ballShape.m_radius = 0.2f;
  ball->CreateFixture(&ballShape, 1.5f);
  FluidSolver fluid;
  fluid.SetWorld(&world);
  const int first = fluid.Allocate(160);
  for (int k = 0; k < 160; ++k) {
    const float x = -3.4f + 0.06f * static_cast<float>(k % 80), y = 2.5f + 0.07f * static_cast<float>(k / 80);
    fluid.Emit(first + k, {x, y}, {0.3f, k < 20 ? -25.0f : -1.0f});
  }
  const int far = fluid.Allocate(6);
  for (int k = 0; k < 6; ++k) fluid.Emit(far + k, {400.0f + 0.05f * k, 2.0f}, {0, 0});
  for (int s = 0; s < 400; ++s) StepAll(world, fluid);
  return HashLiquid(fluid);
}

// Liquid thrown at bodies that turn fast, with few substeps allowed: a paddle turning 25 rad/s
// and a tumbling dynamic box sweep through it, so only their turn reaches some of it.
uint64_t FastTurns300() {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {8, 0.4f}, 0);
  b2Body* paddle = AddBox(world, {-1.2f, 1.2f}, {1.8f, 0.08f}, 0.3f, b2_kinematicBody);
  paddle->SetAngularVelocity(25);
  b2Body* box = AddBox(world, {1.2f, 2.5f}, {0.8f, 0.3f}, 0, b2_dynamicBody);
  box->SetAngularVelocity(-18);
  box->SetLinearVelocity({-2, 0});
  FluidSettings settings;
  settings.maxSubsteps = 2;
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  const int first = fluid.Allocate(140);
  for (int k = 0; k < 140; ++k) {
    const float x = -2.4f + 0.07f * static_cast<float>(k % 70), y = 1.6f + 0.07f * static_cast<float>(k / 70);
    fluid.Emit(first + k, {x, y}, {k % 2 ? 3.0f : -3.0f, -6.0f});
  }
  for (int s = 0; s < 300; ++s) StepAll(world, fluid);
  return HashLiquid(fluid);
}

TEST(FluidReplay, EveryParticleKeepsItsBits) {
  struct Case {
    const char* name;
    uint64_t (*run)();
    uint64_t want;
  } cases[] = {
      {"reference 600 steps", Reference600, 0x49dbe5913aa5a772ull},
      {"ten cups 300 steps", TenCups300, 0x8c8db8ebecb1bed5ull},
      {"drop and splash 400 steps", DropSplash400, 0xff32c6a65a2c38a2ull},
      {"cup dropped 3 m, 300 steps", CupDrop300, 0xc9e339709bd339aaull},
      {"shapes of every kind 400 steps", ShapesOfEveryKind400, 0xd71f58a734b55032ull},
      {"fast turns, two substeps at most, 300 steps", FastTurns300, 0x652e3784ab261f9bull},
  };
  for (const Case& c : cases) {
    uint64_t got = c.run();
    std::printf("%s: 0x%016llxull\n", c.name, static_cast<unsigned long long>(got));
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace bf
