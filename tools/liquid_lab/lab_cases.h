// The liquid lab's cases, shared by the lab (full length) and the fluid tests (shorter).
#pragma once
#include <chrono>

#include "tools/liquid_lab/lab_scenes.h"

namespace bf::lab {

struct CupRun {
  int start = 0;       // inside after the first step
  int final = 0;
  int min = 0, max = 0;
  bool rose = false;   // the count ever went up from one step to the next
  int leaked = 0;      // particles that went through a wall or an obstacle
  int asleep = 0;
  float seconds = 0;   // game time simulated
};

// A cup standing (or falling from `height` above the top) on a flat static platform.
inline CupRun CupOnPlatform(float height, float seconds, FluidSettings settings = {}) {
  b2World world({0, -9.81f});
  b2Body* ground = AddBox(world, {0, -0.2f}, {6, 0.4f}, 0);
  b2Body* cup = AddCup(world, {0, 0.05f + height});
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  int first = FillCup(fluid, {0, 0.05f + height});
  LeakWatch watch;
  watch.Watch(cup);
  watch.Watch(ground);
  watch.Begin(fluid);
  CupRun r;
  int steps = static_cast<int>(std::lround(seconds / kDt));
  int last = -1;
  for (int s = 0; s < steps; ++s) {
    StepAll(world, fluid);
    watch.Check(fluid);
    int n = CountInside(cup, fluid, first);
    if (s == 0) r.start = r.min = r.max = n;
    if (last >= 0 && n > last) r.rose = true;
    r.min = std::min(r.min, n);
    r.max = std::max(r.max, n);
    last = n;
  }
  r.final = last;
  r.leaked = watch.leaked();
  r.asleep = fluid.asleepCount();
  r.seconds = steps * kDt;
  return r;
}

struct RainRun {
  int leaked = 0;
  float impactSpeed = 0;  // fastest particle speed seen (m/s)
  int asleep = 0;
};

// Loose liquid dropped `height` metres onto a thin (0.1 m) plate over a platform.
inline RainRun RainOnPlate(float height, float seconds, FluidSettings settings = {}) {
  b2World world({0, -9.81f});
  b2Body* ground = AddBox(world, {0, -3.2f}, {8, 0.4f}, 0);
  b2Body* plate = AddBox(world, {0, 0}, {1.2f, 0.1f}, 0.15f);
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  FillCup(fluid, {0, height});
  LeakWatch watch;
  watch.Watch(plate);
  watch.Watch(ground);
  watch.Begin(fluid);
  RainRun r;
  int steps = static_cast<int>(std::lround(seconds / kDt));
  for (int s = 0; s < steps; ++s) {
    StepAll(world, fluid);
    watch.Check(fluid);
    for (Vec2 v : fluid.velocities()) r.impactSpeed = std::max(r.impactSpeed, v.Length());
  }
  r.leaked = watch.leaked();
  r.asleep = fluid.asleepCount();
  return r;
}

// A full cup held still (kinematic) at (0, 2) over a floor, with a leak watch on both.
struct HeldCup {
  b2World world{{0, -9.81f}};
  b2Body* floor;
  b2Body* cup;
  FluidSolver fluid;
  int first;
  LeakWatch watch;
  HeldCup(float floorY, float floorWidth, const FluidSettings& settings)
      : floor(AddBox(world, {0, floorY}, {floorWidth, 0.4f}, 0)),
        cup(AddCup(world, {0, 2}, 0, b2_kinematicBody)),
        fluid(settings) {
    fluid.SetWorld(&world);
    first = FillCup(fluid, {0, 2});
    watch.Watch(cup);
    watch.Watch(floor);
    watch.Begin(fluid);
  }
  void Step() {
    StepAll(world, fluid);
    watch.Check(fluid);
  }
};

struct TiltRun {
  int before = 0;    // inside when the tilt starts
  int after = 0;     // inside `seconds` after the tilt started
  int leaked = 0;
};

// A cup held in the air, turned to 90 degrees over `turnSeconds` and held there.
inline TiltRun TiltAndHold(float settleSeconds, float turnSeconds, float seconds, FluidSettings settings = {}) {
  HeldCup h(-6, 12, settings);
  TiltRun r;
  int settle = static_cast<int>(std::lround(settleSeconds / kDt));
  int turn = std::max(1, static_cast<int>(std::lround(turnSeconds / kDt)));
  int hold = static_cast<int>(std::lround(seconds / kDt));
  for (int s = 0; s < settle; ++s) h.Step();
  r.before = CountInside(h.cup, h.fluid, h.first);
  float w = (kPi / 2) / (turn * kDt);
  for (int s = 0; s < hold; ++s) {
    h.cup->SetAngularVelocity(s < turn ? w : 0);
    h.Step();
  }
  r.after = CountInside(h.cup, h.fluid, h.first);
  r.leaked = h.watch.leaked();
  return r;
}

struct ReferenceRun {
  int inside = 0;
  int leaked = 0;
  double msPerStep = 0;
  std::vector<uint32_t> bits;
};

inline ReferenceRun RunReference(int steps, FluidSettings settings = {}) {
  FluidSolver fluid(settings);
  Reference ref = MakeReference(fluid);
  LeakWatch watch;
  watch.Watch(ref.cup);
  for (b2Body* b : ref.obstacles) watch.Watch(b);
  watch.Begin(fluid);
  ReferenceRun r;
  double total = 0;
  for (int s = 0; s < steps; ++s) {
    auto t0 = std::chrono::steady_clock::now();
    StepAll(*ref.world, fluid);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    watch.Check(fluid);
  }
  r.inside = CountInside(ref.cup, fluid);
  r.leaked = watch.leaked();
  r.msPerStep = steps ? total / steps : 0;
  r.bits = Bits(fluid);
  return r;
}

}  // namespace bf::lab
