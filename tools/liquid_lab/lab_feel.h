// The liquid lab's cases for the solver's soundness (substeps, momentum, non-finite input,
// waking) and for how it reads as water (pour, slope, splash), shared with the fluid tests.
#pragma once
#include <limits>

#include "tools/liquid_lab/lab_cases.h"

namespace bf::lab {

// A cup hanging still from a pin above it; optionally 30 drops falling on a plate 10 m
// away, one every 4 steps, that never come near the cup.
// Drops from 8 to 12 m, one per metre: the mean kept, so one chaotic splash does not
// decide a comparison.
inline float MeanKeptFromTenMetres(FluidSettings settings = {}) {
  float sum = 0;
  for (int h = 8; h <= 12; ++h) sum += CupOnPlatform(static_cast<float>(h), 6, settings).final;
  return sum / 5;
}

struct HangRun {
  int least = 0;         // fewest particles inside at any step
  float meanForce = 0;   // what the pin carries, averaged over the run after settling (N)
  float weight = 0;      // cup plus its liquid (N)
};

inline HangRun HangingCup(bool drops, float seconds, FluidSettings settings = {}) {
  b2World world({0, -9.81f});
  b2Body* anchor = AddBox(world, {0, 2}, {0.2f, 0.2f}, 0);
  AddBox(world, {10, -0.1f}, {1.5f, 0.2f}, 0);  // the plate the drops land on
  b2Body* cup = AddCup(world, {0, 0});
  b2RevoluteJointDef jd;
  jd.Initialize(anchor, cup, {0, 1.4f});
  auto* pin = static_cast<b2RevoluteJoint*>(world.CreateJoint(&jd));
  cup->SetSleepingAllowed(false);  // a sleeping cup would hide the liquid's weight from the pin
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  int first = FillCup(fluid, {0, 0});
  const int rain = fluid.Allocate(30);
  HangRun r;
  r.least = kParticles;
  const int settle = 60, steps = static_cast<int>(std::lround(seconds / kDt));
  double force = 0;
  for (int s = 0; s < steps; ++s) {
    if (drops && s % 4 == 0 && s / 4 < 30) fluid.Emit(rain + s / 4, {10 + 0.03f * (s % 7), 6}, {0, -8});
    StepAll(world, fluid);
    r.least = std::min(r.least, CountInside(cup, fluid, first));
    if (s >= settle) force += pin->GetReactionForce(1 / kDt).Length();
  }
  r.meanForce = static_cast<float>(force / std::max(1, steps - settle));
  r.weight = (cup->GetMass() * cup->GetGravityScale() + fluid.particleMass() * kParticles) * 9.81f;
  return r;
}

// Without gravity, 100 particles packed tighter than rest in a free cup. The most that
// cup plus liquid ever carry (kg m/s; it starts at 0), and how fast the cup ends up moving.
struct MomentumRun {
  float most = 0;
  float cupSpeed = 0;
};

inline MomentumRun PackedCupMomentum(float seconds, FluidSettings settings = {}) {
  b2World world({0, 0});
  b2Body* cup = AddCup(world, {0, 0});
  cup->SetSleepingAllowed(false);
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  const int first = fluid.Allocate(kParticles);
  for (int i = 0; i < kParticles; ++i) fluid.Emit(first + i, {-0.33f + 0.066f * (i % 11), 0.1f + 0.06f * (i / 11)}, {});
  MomentumRun r;
  const int steps = static_cast<int>(std::lround(seconds / kDt));
  for (int s = 0; s < steps; ++s) {
    StepAll(world, fluid);
    b2Vec2 p = cup->GetMass() * cup->GetLinearVelocity();
    for (int i = first; i < first + kParticles; ++i) {
      p.x += fluid.particleMass() * fluid.velocity(i).x;
      p.y += fluid.particleMass() * fluid.velocity(i).y;
    }
    r.most = std::max(r.most, p.Length());
  }
  r.cupSpeed = cup->GetLinearVelocity().Length();
  return r;
}

// Non-finite input is refused where it enters, and a particle that blows up to infinity
// is retired; the cup beside it is untouched.
struct NonFiniteRun {
  int refused = 0;  // of the 6 non-finite writes tried
  int retired = 0;
  int inside = 0;   // the cup's count afterwards
  bool strayOut = false;  // the retired particle counts as out of the cup
};

inline NonFiniteRun NonFiniteInput() {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {6, 0.4f}, 0);
  b2Body* cup = AddCup(world, {0, 0.05f});
  FluidSettings settings;
  settings.maxSpeed = inf;  // no guard: the stray particle really runs away
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  int first = FillCup(fluid, {0, 0.05f});
  const int extra = fluid.Allocate(2);
  NonFiniteRun r;
  r.refused += !fluid.Emit(extra, {nan, 1}, {});
  r.refused += !fluid.Emit(extra, {1, 1}, {0, inf});
  r.refused += !fluid.Emit(extra, {-inf, 1}, {});
  r.refused += !fluid.SetPosition(first, {0, nan});
  r.refused += !fluid.SetVelocity(first, {inf, 0});
  r.refused += !fluid.SetVelocity(first, {nan, nan});
  // Finite, but so fast it leaves the float range within a few steps.
  fluid.Emit(extra + 1, {4, 1}, {3.0e38f, 0});
  for (int s = 0; s < 240; ++s) StepAll(world, fluid);
  r.retired = fluid.retiredCount();
  r.inside = CountInside(cup, fluid, first);
  r.strayOut = !InsideCup(cup, fluid.position(extra + 1));
  return r;
}

// Liquid asleep far below everything, then a platform placed under it, or a paddle moved
// into it: the least any particle moves after that, and how many land on the platform.
struct WakeRun {
  int asleep = 0;              // asleep before anything is placed
  float movedByPlatform = 0;   // m
  int onPlatform = 0;
  float movedByPaddle = 0;     // m
};

inline WakeRun WakeSleepingLiquid() {
  WakeRun r;
  for (int paddle = 0; paddle < 2; ++paddle) {
    b2World world({0, -9.81f});
    AddBox(world, {0, 0}, {1, 0.2f}, 0);
    FluidSolver fluid;
    fluid.SetWorld(&world);
    const int n = 30, first = fluid.Allocate(n);
    for (int i = 0; i < n; ++i) fluid.Emit(first + i, {3.0f + 0.08f * (i % 6), 1.0f + 0.08f * (i / 6)}, {});
    for (int s = 0; s < 240; ++s) StepAll(world, fluid);
    if (!paddle) r.asleep = fluid.asleepCount();
    std::vector<Vec2> before;
    float lowest = 1e30f, mid = 0;
    for (int i = 0; i < n; ++i) {
      before.push_back(fluid.position(first + i));
      lowest = std::min(lowest, before.back().y);
      mid += before.back().x / n;
    }
    if (paddle) {
      b2Body* b = AddBox(world, {mid - 3, lowest + 0.2f}, {0.2f, 1.5f}, 0, b2_kinematicBody);
      b->SetLinearVelocity({5, 0});
    } else {
      AddBox(world, {mid, lowest - 1.5f}, {4, 0.3f}, 0);  // a stage added underneath
    }
    for (int s = 0; s < 120; ++s) StepAll(world, fluid);
    float least = 1e30f;
    for (int i = 0; i < n; ++i) least = std::min(least, Distance(before[i], fluid.position(first + i)));
    (paddle ? r.movedByPaddle : r.movedByPlatform) = least;
    if (!paddle)
      for (int i = 0; i < n; ++i) {
        Vec2 p = fluid.position(first + i);
        r.onPlatform += p.y > lowest - 1.5f && p.y < lowest - 0.5f && std::fabs(p.x - mid) < 2 ? 1 : 0;
      }
  }
  return r;
}

// Pieces of liquid: particles closer than `link` belong to one piece. The size of the
// largest piece and how many pieces there are.
inline std::pair<int, int> Pieces(const std::vector<Vec2>& pts, float link) {
  const int n = static_cast<int>(pts.size());
  std::vector<int> parent(n);
  for (int i = 0; i < n; ++i) parent[i] = i;
  auto root = [&](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (Distance(pts[i], pts[j]) < link) parent[root(i)] = root(j);
  std::vector<int> size(n, 0);
  int pieces = 0, largest = 0;
  for (int i = 0; i < n; ++i) {
    int s = ++size[root(i)];
    pieces += s == 1 ? 1 : 0;
    largest = std::max(largest, s);
  }
  return {largest, pieces};
}

// A held cup turned to 90 degrees over 0.5 s and held, high over a floor.
struct PourRun {
  int poured = 0;          // out of the cup 3 s after the turn began
  float streamShare = 0;   // mean share of the stream's first 2 m in its largest piece
  float pieces = 0;        // mean number of pieces it is in
  float standing = 0;      // 0.5 s at 90 degrees: height of the liquid still in the cup (m)
  float level = 0;         // the height that liquid would have lying level (m)
  int leaked = 0;
};

inline PourRun Pour(FluidSettings settings = {}) {
  HeldCup h(-8, 20, settings);
  for (int s = 0; s < 60; ++s) h.Step();
  const int turn = 30, hold = 150;
  const float w = (kPi / 2) / (turn * kDt);
  const float link = 2.2f * settings.restSpacing * settings.radius;
  PourRun r;
  int samples = 0;
  for (int s = 0; s < turn + hold; ++s) {
    h.cup->SetAngularVelocity(s < turn ? w : 0);
    h.Step();
    std::vector<Vec2> falling, held;
    for (int i = h.first; i < h.first + kParticles; ++i) {
      Vec2 p = h.fluid.position(i);
      if (InsideCup(h.cup, p))
        held.push_back(p);
      else if (p.y > 0)  // the stream's first 2 m below the cup
        falling.push_back(p);
    }
    if (falling.size() >= 10) {
      auto [largest, pieces] = Pieces(falling, link);
      r.streamShare += static_cast<float>(largest) / falling.size();
      r.pieces += pieces;
      ++samples;
    }
    if (s == 2 * turn - 1) {
      float lo = 1e30f, hi = -1e30f;
      for (Vec2 p : held) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
      }
      r.standing = held.empty() ? 0 : hi - lo;
      float area = held.size() * h.fluid.particleMass() / settings.density;
      r.level = area / (kInnerHi.y - kInnerLo.y);
    }
  }
  if (samples) {
    r.streamShare /= samples;
    r.pieces /= samples;
  }
  r.poured = kParticles - CountInside(h.cup, h.fluid, h.first);
  r.leaked = h.watch.leaked();
  return r;
}

// 100 particles set at rest on a long 30 degree incline: how far they run down it in 2 s.
inline float SlopeRun(float seconds, FluidSettings settings = {}) {
  b2World world({0, -9.81f});
  const float angle = -kPi / 6;
  const Vec2 down{std::cos(angle), std::sin(angle)}, up{-down.y, down.x};
  AddBox(world, {0, 0}, {40, 0.4f}, angle);
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  const int first = fluid.Allocate(kParticles);
  const float d = settings.restSpacing * settings.radius;
  const Vec2 start = down * -15.0f + up * (0.2f + settings.radius);
  for (int i = 0; i < kParticles; ++i)
    fluid.Emit(first + i, start + down * (d * (i % 20)) + up * (d * 0.9f * (i / 20)), {});
  const int steps = static_cast<int>(std::lround(seconds / kDt));
  for (int s = 0; s < steps; ++s) StepAll(world, fluid);
  float run = 0;
  for (int i = 0; i < kParticles; ++i)
    run += Dot(fluid.position(first + i) - (start + down * (d * (i % 20)) + up * (d * 0.9f * (i / 20))), down);
  return run / kParticles;
}

// The cup thrown at 15 m/s against a 30 degree ramp.
inline int ThrowAtRamp(float seconds, FluidSettings settings = {}) {
  b2World world({0, -9.81f});
  b2Body* ground = AddBox(world, {0, -0.2f}, {30, 0.4f}, 0);
  b2Body* ramp = AddBox(world, {3, 0.5f}, {3, 0.3f}, kPi / 6);
  b2Body* cup = AddCup(world, {-3, 0.6f});
  cup->SetLinearVelocity({15, 0});
  FluidSolver fluid(settings);
  fluid.SetWorld(&world);
  const int first = fluid.Allocate(kParticles);
  const std::vector<Vec2> fill = CupFill();
  for (int i = 0; i < kParticles; ++i) fluid.Emit(first + i, fill[i] + Vec2{-3, 0.6f}, {15, 0});
  LeakWatch watch;
  watch.Watch(cup);
  watch.Watch(ground);
  watch.Watch(ramp);
  watch.Begin(fluid);
  const int steps = static_cast<int>(std::lround(seconds / kDt));
  for (int s = 0; s < steps; ++s) {
    StepAll(world, fluid);
    watch.Check(fluid);
  }
  return watch.leaked();
}

}  // namespace bf::lab
