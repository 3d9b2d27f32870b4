// The liquid: a fixed pool of particle slots stepped against a Box2D world.
//
// Particles relax towards a rest density with a near-density term that keeps them apart
// (double density relaxation), which also gives the cohesion that makes them pour as one
// body of water. Every particle is swept against the fixtures around it in the frame of
// each body, over the body's own motion in the step, so a fast particle or a fast cup
// never lets liquid through a wall. Contacts push the bodies back with the same impulse.
//
// Deterministic: fixed order everywhere, no threads, no hashing of pointers into order.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

class b2World;
class b2Body;

namespace bf {

struct FluidSettings {
  float radius = 0.045f;          // particle radius (m): collision distance against shapes
  float interaction = 3.6f;       // neighbour reach, in radii
  float restSpacing = 1.6f;       // spacing the liquid settles at, in radii
  float stiffness = 0.06f;        // pull towards the rest density, per substep
  float nearStiffness = 0.5f;     // keeps particles from clumping
  float cohesion = 0.6f;          // share of the pull kept when the liquid is thinner than rest
  float viscosity = 0.15f;        // linear velocity smoothing between neighbours
  float viscosityQuad = 0.05f;    // quadratic part (damps hard impacts)
  float xsph = 0.1f;              // pull of each particle's velocity towards its neighbours'

  float pressureAccel = 40.0f;    // m/s^2: most that pressure speeds a particle up by (no
                                  // rebound from a hard squeeze: the liquid lands dead)
  float friction = 0.05f;         // tangential loss on shapes
  float density = 1.0f;           // kg per square metre of liquid at rest (sets the weight)
  float gravityScale = 1.0f;
  int relaxIterations = 2;        // density passes per substep
  int substeps = 1;               // per fixed step; more when something moves fast
  int maxSubsteps = 8;
  float maxSpeed = 80.0f;         // m/s, a guard against a blown-up step
  float sleepDepth = 20.0f;       // m below the lowest fixture where particles go to sleep
  uint16_t collisionMask = 0xFFFF;  // fixture categories the liquid touches
};

enum class ParticleState : uint8_t { Free, Active, Asleep };

// Where slots park before they are emitted: far from any stage.
constexpr Vec2 kParkedPosition{1.0e6f, 1.0e6f};

class FluidSolver {
 public:
  explicit FluidSolver(FluidSettings s = {});
  ~FluidSolver();
  FluidSolver(const FluidSolver&) = delete;
  FluidSolver& operator=(const FluidSolver&) = delete;
  void SetWorld(b2World* world) { world_ = world; }
  b2World* world() const { return world_; }
  const FluidSettings& settings() const { return s_; }
  // Changing the radius or reach takes effect at the next step.
  FluidSettings& mutableSettings() { return s_; }

  // Slots: a contiguous range, parked until emitted. Returns the first slot.
  int Allocate(int count);
  void Release(int first, int count);
  int slotCount() const { return static_cast<int>(x_.size()); }

  void Emit(int slot, Vec2 position, Vec2 velocity);
  void Park(int slot);
  ParticleState state(int slot) const { return state_[slot]; }
  Vec2 position(int slot) const { return x_[slot]; }
  Vec2 velocity(int slot) const { return v_[slot]; }
  std::span<const Vec2> positions() const { return x_; }
  std::span<const Vec2> velocities() const { return v_; }
  int activeCount() const;   // emitted and awake
  int asleepCount() const;
  float particleMass() const;

  // One fixed step of dt seconds. Gravity is the world's.
  void Step(float dt);
  int lastSubsteps() const { return lastSubsteps_; }

 // Internal to the step (public so the geometry helpers can see them).
  struct Shape;  // a fixture child seen from its body, with its motion over the step
  struct Pose;   // a body's placement at one instant of the step

 private:
  struct Pair {
    int i, j;
  };
  struct Group {  // liquid in one block, with the fixtures it may touch this step
    Vec2 lo, hi;
    int firstShape = 0, shapeCount = 0;
  };
  struct BodyPose {
    const b2Body* body;
    Vec2 center;
    float angle;
  };
  struct Bin {
    int first, count;
  };

  void Substep(float h, float s0, float s1, Vec2 gravity);
  void FindPairs();
  void Relax(float h);
  void Viscosity(float h);
  void Collide(float h, float s0, float s1);
  void GatherShapes(Vec2 lo, Vec2 hi, std::vector<Shape>& out);
  void CollideWith(const Shape* shapes, const Pose* p0, const Pose* p1, int count, float h, Vec2 a,
                   Vec2 vel, Vec2& b);
  void UpdatePoses(float dt);
  void UpdateSleepLine();
  int ChooseSubsteps(float dt) const;

  FluidSettings s_;
  b2World* world_ = nullptr;
  std::vector<Vec2> x_, v_, prev_, push_;
  std::vector<ParticleState> state_;
  std::vector<int> awake_;           // active slots, ascending
  std::vector<Pair> pairs_;
  std::vector<uint8_t> taken_;       // slot belongs to an emitter
  std::vector<int> cellOf_, order_, binStart_, fill_, cx_, cy_;
  std::vector<float> rho_, rhoNear_, pairQ_;
  std::vector<Vec2> pairDir_, sorted_;
  float rho0_ = 0, rho0Spacing_ = -1, rho0Reach_ = -1;
  std::vector<Shape> shapes_, extra_;
  std::vector<Pose> pose0_, pose1_, extraPose0_, extraPose1_;
  std::vector<Group> groups_;
  std::vector<int> groupOf_;
  std::vector<int> blockOrder_;
  std::vector<int64_t> blockKey_;
  std::vector<BodyPose> poses_, nextPoses_;  // sorted by body address, for lookup only
  float dtStep_ = 1.0f / 60;
  float sleepLine_ = -1.0e30f;
  int stepsSinceSleepLine_ = 1 << 30;
  int lastSubsteps_ = 0;
  float lastCorrection_ = 0;  // largest push a shape gave last step (m), for substeps
  float lastRelSpeed_ = 0;    // fastest approach of two neighbours last step (m/s)
  float predictedRel_ = 0;    // fastest particle relative to a body it may meet (m/s)
};

}  // namespace bf
