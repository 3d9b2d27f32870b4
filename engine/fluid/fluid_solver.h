// The liquid: a fixed pool of particle slots stepped against a Box2D world.
//
// Particles relax towards a rest density with a near-density term that keeps them apart
// (double density relaxation), which also gives the cohesion that makes them pour as one
// body of water. Every particle is swept against the fixtures around it in the frame of
// each body, over the body's own motion in the step, so a fast particle or a fast cup
// never lets liquid through a wall. Contacts push the bodies back with the same impulse.
//
// Every term is written per unit of time, so a step cut into more substeps gives the same
// liquid; each connected body of liquid picks its own substeps, so a splash in one place
// never changes the liquid elsewhere.
//
// Deterministic: fixed order everywhere, no threads, no hashing of pointers into order.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/fluid/fluid_hold.h"
#include "engine/fluid/fluid_pairs.h"

class b2World;
class b2Body;
class b2Fixture;

namespace bf {

struct FluidSettings {
  float radius = 0.045f;          // particle radius (m): collision distance against shapes
  float interaction = 3.6f;       // neighbour reach, in radii
  float restSpacing = 1.6f;       // spacing the liquid settles at, in radii
  // The liquid's terms are given for a step of kReferenceStep and scale with the substep.
  float stiffness = 0.06f;        // pull towards the rest density
  float nearStiffness = 0.5f;     // keeps particles from clumping
  float cohesion = 0.6f;          // share of the pull kept when the liquid is thinner than rest
  float viscosity = 0.15f;        // linear velocity smoothing between neighbours
  float viscosityQuad = 0.05f;    // quadratic part (damps hard impacts)
  float xsph = 0.1f;              // pull of each particle's velocity towards its neighbours'
  float hold = 1.5f;              // share of neighbours' parting held back per step, times q
                                  // (all of it from q = 1 / hold): a pour stays one stream (0: none)
  int holdPasses = 6;             // passes of the hold a step, each free of the pairs' order

  float pressureAccel = 40.0f;    // m/s^2: most that pressure drives two neighbours apart by
  float splashSpeed = 2.0f;       // m/s: liquid hitting a shape harder than this splashes...
  float splash = 0.95f;           // ...its far surface thrown back by this share of the excess...
  float scatter = 1.0f;           // ...spread up to this far either side of the shape's normal (rad)
  float friction = 0.01f;         // on shapes: tangential slowing per unit of normal push
  float density = 1.0f;           // kg per square metre of liquid at rest (sets the weight)
  float gravityScale = 1.0f;
  int relaxIterations = 2;        // density passes per substep
  int substeps = 1;               // per fixed step; more when something moves fast
  int maxSubsteps = 8;
  float maxSpeed = 80.0f;         // m/s, a guard against a blown-up step
  float sleepDepth = 20.0f;       // m below the lowest fixture where particles go to sleep
  float restTime = 0.15f;         // s a body of liquid lies still, touching nothing that moves,
                                  // before it sleeps where it lies (0: never)
  uint16_t collisionMask = 0xFFFF;  // fixture categories the liquid touches
};

enum class ParticleState : uint8_t { Free, Active, Asleep };

// The step the liquid's settings are written for (the game's fixed step).
constexpr float kReferenceStep = 1.0f / 60;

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

  // Non-finite positions or velocities are refused (false): the slot stays as it was.
  bool Emit(int slot, Vec2 position, Vec2 velocity);
  bool SetPosition(int slot, Vec2 position);
  bool SetVelocity(int slot, Vec2 velocity);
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
  // Most substeps any body of liquid took in the last step.
  int lastSubsteps() const { return lastSubsteps_; }
  // Particles taken out because they became non-finite (they sit parked, out of every cup).
  int retiredCount() const { return retired_; }

 // Internal to the step (public so the geometry helpers can see them).
  struct Shape;  // a fixture child seen from its body, with its motion over the step
  struct Pose;   // a body's placement at one instant of the step
  struct Reach {  // how far a shape reaches over a substep, in the world: nothing outside touches it
    float lox, loy, negHix, negHiy;  // the top corner negated, so one compare tests all four sides
  };
  static constexpr int kMaxCorners = 8;  // as many as a Box2D polygon has

 private:
  using Pair = FluidPair;
  struct Link {  // two slots in reach at the end of a step
    int i, j;
    Link() {}  // left unset, not zeroed: every link is written before it is read
    Link(int a, int b) : i(a), j(b) {}
  };
  struct Group {  // liquid in one block, with the fixtures it may touch this step
    Vec2 lo, hi;
    int firstShape = 0, shapeCount = 0;
    bool hasStill = false;             // a static fixture among them
    int firstMover = 0, moverCount = 0;  // moving bodies among them
  };
  struct Mover {  // a moving body as seen from one block
    const b2Body* body;
    Vec2 velocity;  // at the block's centre
    float spin;     // most its turning adds anywhere in the block (m/s)
  };
  struct BodyPose {
    const b2Body* body;
    Vec2 origin;  // the body's position
    float angle;
  };
  struct Bin {
    int first, count;
  };

  void WakeSleepers();
  void WakeRests();
  void WakeRest(int r);
  void WakeRestOf(int slot);
  void SleepStill();
  struct Seen {  // a fixture child near resting liquid, where it was
    const b2Fixture* fixture;
    int child;
    float box[4];   // its bounds in the world's broad phase
    float pose[3];  // its body's position and angle
    bool operator==(const Seen&) const = default;
  };
  bool Disturbed(Vec2 lo, Vec2 hi, std::vector<Seen>& seen);
  bool LiquidNear(Vec2 lo, Vec2 hi) const;
  void JoinIslands(const std::vector<Link>& links, const std::vector<uint8_t>& awake);
  // The root of a body of liquid, halving the path on the way.
  int IslandRoot(int i) {
    while (island_[i] != i) i = island_[i] = island_[island_[i]];
    return i;
  }
  void PlanSubsteps(float dt);
  bool SurelySlow(const Group* grp, Vec2 v, float slow, float slow2) const;
  void RetireNonFinite();
  void Splash();
  void Substep(float h, float s0, float s1, Vec2 gravity);
  void FindPairs();
  void Relax(float h, bool first);
  void Viscosity(float h);
  void HoldStream(float dt);
  void Collide(float h, float s0, float s1);
  void QueryFixtures(Vec2 lo, Vec2 hi);
  void GatherShapes(Vec2 lo, Vec2 hi, std::vector<Shape>& out);
  void Reaches(const Shape* shapes, const Pose* p0, const Pose* p1, int count, Vec2 lo, Vec2 hi, Reach* out);
  void CollideWith(const Shape* shapes, const Pose* p0, const Pose* p1, const Reach* reach, int count, Vec2 a, int i,
                   Vec2& b);
  void Squeeze(const Shape* shapes, const Pose* p1, const Reach* reach, int count, int i, Vec2& b);
  void NoteImpact(int i, const Shape& sh, const Pose& pose, Vec2 at, Vec2 localNormal);
  void PushBack(const Shape& sh, const Pose& pose, Vec2 push, Vec2 at, Vec2 localNormal, Vec2 vel);
  void UpdatePoses(float dt);
  void SortByBlock(const std::vector<int>& slots, std::vector<int>& out);
  bool UpdateSleepLine();

  FluidSettings s_;
  b2World* world_ = nullptr;
  std::vector<Vec2> x_, v_, prev_;
  std::vector<ParticleState> state_;
  std::vector<int> awake_;           // active slots, ascending
  std::vector<int> batch_;           // the slots being substepped together
  std::vector<int> island_, islandNeed_;  // bodies of liquid joined by last step's pairs
  std::vector<int> want_;            // per slot: the substeps it wants this step
  std::vector<uint8_t> planAwake_;   // per slot: awake when the step was planned
  std::vector<Link> planLinks_;      // last step's links, kept while the bodies are not joined yet
  bool islandsJoined_ = false;       // island_ holds this step's bodies
  std::vector<std::vector<int>> batches_;  // by substep count - 1
  std::vector<Link> links_;          // pairs of the last substep, for the next islands
  std::vector<float> corr_, rel_;
  struct Impact {
    float speed = 0;     // into the shape, relative to it (m/s)
    Vec2 normal;         // the shape's outward normal there
    Vec2 bodyVelocity;   // of the shape there
    b2Body* body = nullptr;  // dynamic body hit, if any
  };
  std::vector<Impact> impact_;       // per slot: hardest hit this step
  std::vector<float> top_;
  std::vector<Impact> pending_;      // per slot: a hit its liquid has not yet splashed from    // per slot: largest shape push, fastest approach (last step)
  std::vector<Pair> pairs_;          // the first pairCount_ are this substep's (kept at its largest)
  int pairCount_ = 0;
  std::vector<int> pairFirst_;       // per particle in pair order: its first pair
  std::vector<uint8_t> taken_;       // slot belongs to an emitter
  std::vector<int> cellOf_, order_, binStart_, fill_, cx_, cy_;
  std::vector<float> pairQ_, pairRoom_, pairDirX_, pairDirY_;
  std::vector<Vec2> dens_;           // per particle: density, near density (then their pressures)
  std::vector<Vec2> pairShare_, push_;
  std::vector<Vec2> sorted_;
  std::vector<int> loc_;             // slot of each particle in pair order (grid order)
  std::vector<Vec2> lx_, lv_;        // their positions and velocities, in that order
  PairWaves waves_;                  // the pairs in reach in waves, for the viscosity
  std::vector<float> lrel_, lhold_;
  HoldScratch hold_;
  std::vector<float> holdShare_;     // the hold's share by q, then what a share comes to over a step
  float holdHs_ = -1, holdOf_ = -1;
  std::vector<uint8_t> flying_;      // per slot: steps left that a splash throws it free
  float rho0_ = 0, rho0Spacing_ = -1, rho0Reach_ = -1;
  std::vector<Shape> shapes_, extra_;
  std::vector<b2Fixture*> queryHits_;
  std::vector<Pose> pose0_, pose1_, extraPose0_, extraPose1_;
  std::vector<Reach> reach_, extraReach_;
  std::vector<Vec2> localA_;        // a particle's start in each shape's frame
  uint32_t sweepStamp_ = 0;         // one per particle swept: what startNear_ holds is for it
  struct StartNear {                // the nearest point of a shape to a particle's start
    uint32_t seen;                  // sweepStamp_ when localA_ was made
    uint32_t known;                 // sweepStamp_ when the rest was
    bool touching;                  // it starts touching: the nearest point and normal hold it
    Vec2 q, normal;
    // What every sweep from that start shares: its height over each face, and from each
    // corner its offset and squared distance less the rounding's square.
    float face[kMaxCorners];
    Vec2 fromCorner[kMaxCorners];
    float corner2[kMaxCorners];
  };
  std::vector<StartNear> startNear_;
  std::vector<Group> groups_;
  std::vector<Mover> movers_;
  std::vector<int> groupOf_;
  std::vector<int> blockOrder_;
  std::vector<int64_t> blockKey_, blockKeys_;
  std::vector<int> blockFill_, blockOfSlot_;
  std::vector<BodyPose> poses_, nextPoses_;  // sorted by body address, for lookup only
  float dtStep_ = 1.0f / 60;
  float pushImpulse_ = 0;  // the impulse per metre a shape pushes a particle, this substep
  float sleepLine_ = -1.0e30f;
  int stepsSinceSleepLine_ = 1 << 30;
  int lastSubsteps_ = 0;
  int retired_ = 0;
  uint32_t stepCount_ = 0;
  int asleep_ = 0;

  // Bodies of liquid asleep at rest: their slots, bounds and the fixtures around them as
  // they were when they fell asleep (any change there wakes them).
  struct Rest {
    Vec2 lo, hi;
    int firstSlot, slotCount;  // in restSlots_; slotCount < 0: woken
    int firstSeen, seenCount;  // in restSeen_
  };
  std::vector<Rest> rests_;
  std::vector<int> restSlots_;
  std::vector<Seen> restSeen_, seenNow_;
  std::vector<int> restOf_;          // per slot: the rest it sleeps in, or -1
  std::vector<uint16_t> still_;      // per slot: windows in a row it stayed near anchor_
  std::vector<Vec2> anchor_;
};

}  // namespace bf
