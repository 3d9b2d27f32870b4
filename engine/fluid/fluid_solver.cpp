#include "engine/fluid/fluid_solver.h"

#include "engine/fluid/fluid_lanes.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bf {

namespace {

constexpr int kHashBins = 1024;  // power of two
constexpr float kBlock = 2.0f;   // liquid is grouped in blocks this wide for world queries
constexpr float kQueryMargin = 0.3f;
constexpr float kWakeSpeed = 1.0f;  // m/s into a sleeping body that wakes it
constexpr float kWakeReach = 1.0f;  // m: a fixture this close wakes sleeping liquid
constexpr float kSplashDepth = 5.0f;  // how deep under the far surface a splash reaches, in spacings
constexpr float kSplashFade = 0.97f;   // a remembered hit fades by this each step
constexpr float kSplashStopped = 0.15f; // liquid has stopped once this share of its hit is left
constexpr uint8_t kFlying = 30;       // steps a splashed particle flies free of its neighbours' hold

inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

inline Vec2 V(b2Vec2 v) { return {v.x, v.y}; }
inline b2Vec2 B(Vec2 v) { return {v.x, v.y}; }

}  // namespace

struct FluidSolver::Pose {
  Vec2 origin;
  float c, s;
  Vec2 ToLocal(Vec2 p) const {
    Vec2 d = p - origin;
    return {c * d.x + s * d.y, -s * d.x + c * d.y};
  }
  Vec2 ToWorld(Vec2 l) const { return {origin.x + c * l.x - s * l.y, origin.y + s * l.x + c * l.y}; }
  Vec2 Dir(Vec2 l) const { return {c * l.x - s * l.y, s * l.x + c * l.y}; }
};

namespace {

inline int HashCell(int cx, int cy) {
  uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
  return static_cast<int>(h & (kHashBins - 1));
}

// Clamped so that no float, however far out, makes an out-of-range int.
inline int FloorInt(float v) {
  if (v > -1.0e9f && v < 1.0e9f) {
    const int t = static_cast<int>(v);  // towards zero: one less below zero unless whole
    return t - (v < static_cast<float>(t));
  }
  return static_cast<int>(std::clamp(std::floor(v), -1.0e9f, 1.0e9f));
}

// The block a point lies in, as one number ordered by row, then column.
inline int64_t BlockKey(Vec2 p) {
  return (static_cast<int64_t>(FloorInt(p.y / kBlock)) << 32) ^
         static_cast<int64_t>(static_cast<uint32_t>(FloorInt(p.x / kBlock)));
}

// Rest density of a hexagonal packing at this spacing, with the same kernel as the solver.
float LatticeDensity(float spacing, float reach) {
  float rho = 0;
  int n = static_cast<int>(std::ceil(reach / spacing)) + 1;
  for (int row = -n; row <= n; ++row)
    for (int col = -n; col <= n; ++col) {
      if (row == 0 && col == 0) continue;
      float x = (col + 0.5f * (row & 1)) * spacing;
      float y = row * spacing * 0.8660254f;
      float q = std::sqrt(x * x + y * y) / reach;
      if (q < 1) rho += (1 - q) * (1 - q);
    }
  return rho;
}

}  // namespace

static_assert(FluidSolver::kMaxCorners >= b2_maxPolygonVertices);

// A fixture child in its body's frame, rounded by its own skin plus the particle radius.
struct FluidSolver::Shape {
  b2Body* body = nullptr;
  bool dynamic = false;
  int count = 0;        // 1: circle, 2: edge (both faces), 3..8: polygon
  float R = 0;          // rounding: shape skin + particle radius
  Vec2 v[b2_maxPolygonVertices];
  Vec2 n[b2_maxPolygonVertices];
  Vec2 e[b2_maxPolygonVertices];   // edge k: from v[k] to the next corner
  float e2[b2_maxPolygonVertices]; // its squared length
  Vec2 lo, hi;          // local bounds of the rounded shape
  float extent = 0;     // largest coordinate of a corner, either axis (sets the roundings' size)
  Vec2 localCenter;
  Vec2 c0, c1;          // centre of mass at the start and end of the step
  float a0 = 0, a1 = 0; // angle at the start and end of the step
  Pose At(float s) const {
    float a = Lerp(a0, a1, s);
    Pose p;
    p.c = std::cos(a);
    p.s = std::sin(a);
    Vec2 c = Lerp(c0, c1, s);
    p.origin = c - Vec2{p.c * localCenter.x - p.s * localCenter.y, p.s * localCenter.x + p.c * localCenter.y};
    return p;
  }
};

namespace {

// Closest point of the shape's core to p; returns the signed distance (negative inside).
float Closest(const FluidSolver::Shape& sh, Vec2 p, Vec2& q, Vec2& normal);

}  // namespace

FluidSolver::FluidSolver(FluidSettings s) : s_(s) {}
FluidSolver::~FluidSolver() = default;

int FluidSolver::Allocate(int count) {
  if (count <= 0) return static_cast<int>(x_.size());
  // First fit among released slots, else at the end.
  int run = 0;
  for (int i = 0; i < static_cast<int>(x_.size()); ++i) {
    run = (state_[i] == ParticleState::Free && !taken_[i]) ? run + 1 : 0;
    if (run == count) {
      int first = i - count + 1;
      for (int k = first; k <= i; ++k) taken_[k] = 1;
      return first;
    }
  }
  int first = static_cast<int>(x_.size());
  x_.resize(first + count, kParkedPosition);
  v_.resize(first + count, Vec2{});
  prev_.resize(first + count, kParkedPosition);
  state_.resize(first + count, ParticleState::Free);
  taken_.resize(first + count, 1);
  corr_.resize(first + count, 0);
  pending_.resize(first + count);
  flying_.resize(first + count, 0);
  rel_.resize(first + count, 0);
  restOf_.resize(first + count, -1);
  still_.resize(first + count, 0);
  anchor_.resize(first + count, kParkedPosition);
  return first;
}

void FluidSolver::Release(int first, int count) {
  for (int i = first; i < first + count && i < slotCount(); ++i) {
    Park(i);
    taken_[i] = 0;
  }
}

bool FluidSolver::Emit(int slot, Vec2 position, Vec2 velocity) {
  if (slot < 0 || slot >= slotCount() || !Finite(position) || !Finite(velocity)) return false;
  WakeRestOf(slot);
  x_[slot] = position;
  prev_[slot] = position;
  v_[slot] = velocity;
  corr_[slot] = rel_[slot] = 0;
  pending_[slot] = {};
  flying_[slot] = 0;
  state_[slot] = ParticleState::Active;
  return true;
}

bool FluidSolver::SetPosition(int slot, Vec2 position) {
  if (slot < 0 || slot >= slotCount() || state_[slot] == ParticleState::Free || !Finite(position)) return false;
  WakeRestOf(slot);
  x_[slot] = prev_[slot] = position;
  state_[slot] = ParticleState::Active;  // moved liquid looks around again
  return true;
}

bool FluidSolver::SetVelocity(int slot, Vec2 velocity) {
  if (slot < 0 || slot >= slotCount() || state_[slot] == ParticleState::Free || !Finite(velocity)) return false;
  WakeRestOf(slot);
  v_[slot] = velocity;
  state_[slot] = ParticleState::Active;
  return true;
}

void FluidSolver::Park(int slot) {
  if (slot < 0 || slot >= slotCount()) return;
  WakeRestOf(slot);
  x_[slot] = prev_[slot] = kParkedPosition;
  v_[slot] = {};
  state_[slot] = ParticleState::Free;
}

int FluidSolver::activeCount() const {
  return static_cast<int>(std::count(state_.begin(), state_.end(), ParticleState::Active));
}
int FluidSolver::asleepCount() const {
  return static_cast<int>(std::count(state_.begin(), state_.end(), ParticleState::Asleep));
}

float FluidSolver::particleMass() const {
  float d = s_.restSpacing * s_.radius;
  return s_.density * d * d * 0.8660254f;
}

void FluidSolver::Step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  dtStep_ = dt;
  ++stepCount_;
  WakeSleepers();
  WakeRests();
  awake_.clear();
  for (int i = 0; i < slotCount(); ++i)
    if (state_[i] == ParticleState::Active) awake_.push_back(i);
  if (awake_.empty()) {
    poses_.clear();
    links_.clear();
    return;
  }
  Vec2 gravity{0, -9.81f};
  if (world_) gravity = V(world_->GetGravity());
  gravity *= s_.gravityScale;
  if (!Finite(gravity)) gravity = {};

  UpdatePoses(dt);
  PlanSubsteps(dt);
  impact_.resize(slotCount());
  for (int i : awake_) {
    impact_[i] = {};
    flying_[i] -= flying_[i] > 0;
  }
  links_.clear();
  lastSubsteps_ = 0;
  for (size_t b = 0; b < batches_.size(); ++b) {
    if (batches_[b].empty()) continue;
    batch_.swap(batches_[b]);
    const int n = static_cast<int>(b) + 1;
    for (int i : batch_) corr_[i] = rel_[i] = 0;
    const float h = dt / n;
    for (int k = 0; k < n; ++k) Substep(h, static_cast<float>(k) / n, static_cast<float>(k + 1) / n, gravity);
    HoldStream(dt);
    // The pairs still in reach join bodies of liquid for the next step.
    size_t linked = links_.size();
    links_.resize(linked + pairCount_);
    for (int k = 0; k < pairCount_; ++k) {
      links_[linked] = Link(loc_[pairs_[k].i], loc_[pairs_[k].j]);
      linked += pairQ_[k] < 1;
    }
    links_.resize(linked);
    lastSubsteps_ = n;
    batch_.swap(batches_[b]);
  }

  Splash();

  // Remember where the moving bodies are now: the start of the next step.
  nextPoses_.clear();
  for (const Shape& sh : shapes_)
    if (sh.body->GetType() != b2_staticBody) nextPoses_.push_back({sh.body, V(sh.body->GetPosition()), sh.a1});
  std::sort(nextPoses_.begin(), nextPoses_.end(),
            [](const BodyPose& a, const BodyPose& b) { return std::less<const b2Body*>()(a.body, b.body); });
  nextPoses_.erase(std::unique(nextPoses_.begin(), nextPoses_.end(),
                               [](const BodyPose& a, const BodyPose& b) { return a.body == b.body; }),
                   nextPoses_.end());
  std::swap(poses_, nextPoses_);

  // Far below every fixture nothing can catch the liquid again: stop paying for it.
  for (int i : awake_)
    if (state_[i] == ParticleState::Active && x_[i].y < sleepLine_) {
      state_[i] = ParticleState::Asleep;
      v_[i] = {};
    }
  SleepStill();
}

// Bodies of liquid: the awake particles joined by the links of the last step between two
// particles awake now (awake: flags by slot). Each body's root is its smallest slot.
void FluidSolver::JoinIslands(const std::vector<Link>& links, const std::vector<uint8_t>& awake) {
  island_.resize(slotCount());
  for (int i : awake_) island_[i] = i;
  // Links come in runs of one particle: its root is known from the link before.
  int lastI = -1, lastRoot = -1;
  for (const Link& p : links) {
    if (!awake[p.i] || !awake[p.j]) continue;
    int a = p.i == lastI ? lastRoot : IslandRoot(p.i), b = IslandRoot(p.j);
    if (a != b) island_[std::max(a, b)] = std::min(a, b);
    lastI = p.i;
    lastRoot = std::min(a, b);
  }
}

// Each body of liquid (joined by last step's neighbour pairs) takes the substeps its own
// fastest particle needs; bodies with the same count are stepped together.
void FluidSolver::PlanSubsteps(float dt) {
  const float spacing = s_.restSpacing * s_.radius;
  const float toSubsteps = 1.0f / (0.5f * spacing);
  want_.resize(slotCount());
  bool uniform = true;
  // Liquid surely too slow to want more than one substep (a margin far wider than the
  // roundings) takes the fewest without its speeds' roots.
  const int fewest = std::clamp(s_.substeps, 1, std::max(1, s_.maxSubsteps));
  const float slow = 0.99f / (dt * toSubsteps);
  const float slow2 = s_.substeps >= 1 && slow > 0 ? 0.999f * slow * slow : -1.0f;
  for (int i : awake_) {
    const Group* grp = groupOf_[i] >= 0 ? &groups_[groupOf_[i]] : nullptr;
    if (std::max(corr_[i], rel_[i] * dt) * toSubsteps <= 1 && SurelySlow(grp, v_[i], slow, slow2)) {
      want_[i] = fewest;
    } else {
      // How fast it can meet a body this step: against a still shape its own speed, against
      // a moving one the speed relative to the body's motion around its block.
      float meet = 0;
      if (grp) {
        if (grp->hasStill) meet = v_[i].Length();
        for (int k = grp->firstMover; k < grp->firstMover + grp->moverCount; ++k)
          meet = std::max(meet, (v_[i] - movers_[k].velocity).Length() + movers_[k].spin);
      }
      float want = std::max({corr_[i], rel_[i] * dt, meet * dt}) * toSubsteps;
      want_[i] = std::clamp(std::max(s_.substeps, static_cast<int>(std::ceil(want))), 1, std::max(1, s_.maxSubsteps));
    }
    uniform &= want_[i] == want_[awake_[0]];
  }
  batches_.resize(std::max(1, s_.maxSubsteps));
  for (auto& b : batches_) b.clear();
  planAwake_.assign(slotCount(), 0);
  for (int i : awake_) planAwake_[i] = 1;
  if (uniform) {
    // Every body takes the same count: the bodies are only needed if something splashes.
    batches_[want_[awake_[0]] - 1] = awake_;
    planLinks_.swap(links_);
    islandsJoined_ = false;
    return;
  }
  JoinIslands(links_, planAwake_);
  islandsJoined_ = true;
  islandNeed_.assign(slotCount(), 0);
  std::vector<int>& need = islandNeed_;
  for (int i : awake_) {
    int r = IslandRoot(i);
    need[r] = std::max(need[r], want_[i]);
  }
  for (int i : awake_) batches_[need[IslandRoot(i)] - 1].push_back(i);
}

// Whether a particle of velocity v surely meets every body of its block slower than slow
// (slow2: a little under its square, negative when the shortcut is off).
bool FluidSolver::SurelySlow(const Group* grp, Vec2 v, float slow, float slow2) const {
  if (!(slow2 > 0)) return false;
  if (!grp) return true;
  if (grp->hasStill && !(v.LengthSquared() < slow2)) return false;
  for (int k = grp->firstMover; k < grp->firstMover + grp->moverCount; ++k) {
    const float room = slow - movers_[k].spin;
    if (!(room > 0) || !((v - movers_[k].velocity).LengthSquared() < 0.999f * room * room)) return false;
  }
  return true;
}

// Sleeping liquid wakes when the lowest fixture moves below it (a stage added underneath)
// or when any fixture comes within reach.
void FluidSolver::WakeSleepers() {
  const bool lineMoved = UpdateSleepLine();
  std::vector<int>& sleepers = batch_;
  sleepers.clear();
  for (int i = 0; i < slotCount(); ++i)
    if (state_[i] == ParticleState::Asleep && restOf_[i] < 0) sleepers.push_back(i);
  if (sleepers.empty() || !world_) return;
  auto wake = [&](int i) {
    state_[i] = ParticleState::Active;
    v_[i] = {};
    prev_[i] = x_[i];
  };
  if (lineMoved) {
    for (int i : sleepers)
      if (x_[i].y >= sleepLine_) wake(i);
  }
  struct Any : b2QueryCallback {
    uint16_t mask = 0xFFFF;
    bool found = false;
    bool ReportFixture(b2Fixture* f) override {
      found = !f->IsSensor() && (f->GetFilterData().categoryBits & mask);
      return !found;
    }
  };
  auto near = [&](Vec2 lo, Vec2 hi) {
    Any q;
    q.mask = s_.collisionMask;
    b2AABB box;
    box.lowerBound = B(lo - Vec2{kWakeReach, kWakeReach});
    box.upperBound = B(hi + Vec2{kWakeReach, kWakeReach});
    world_->QueryAABB(&q, box);
    return q.found;
  };
  // One look around all of them first: usually nothing is anywhere near.
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (int i : sleepers) {
    lo = {std::min(lo.x, x_[i].x), std::min(lo.y, x_[i].y)};
    hi = {std::max(hi.x, x_[i].x), std::max(hi.y, x_[i].y)};
  }
  if (!near(lo, hi)) return;
  blockKey_.resize(slotCount());
  for (int i : sleepers)
    blockKey_[i] = BlockKey(x_[i]);
  std::vector<int>& byBlock = blockOrder_;  // reused: made again for the awake liquid
  SortByBlock(sleepers, byBlock);
  sleepers.swap(byBlock);
  for (size_t k = 0; k < sleepers.size();) {
    size_t e = k;
    Vec2 blo{1e30f, 1e30f}, bhi{-1e30f, -1e30f};
    for (; e < sleepers.size() && blockKey_[sleepers[e]] == blockKey_[sleepers[k]]; ++e) {
      Vec2 p = x_[sleepers[e]];
      blo = {std::min(blo.x, p.x), std::min(blo.y, p.y)};
      bhi = {std::max(bhi.x, p.x), std::max(bhi.y, p.y)};
    }
    if (near(blo, bhi))
      for (size_t m = k; m < e; ++m) wake(sleepers[m]);
    k = e;
  }
}

// A body of liquid that runs hard into a shape splashes once it has been stopped: the
// liquid along its far side (the surface facing away from the hit) is thrown back off the
// shape, in a spread of directions around its normal, at `splash` of how much harder than
// `splashSpeed` it hit; the deeper under that surface, the slower. The shape's body takes
// the opposite impulse. A hit is remembered (fading) until the liquid has stopped.
void FluidSolver::Splash() {
  if (s_.splash <= 0) return;
  auto join = [&] {
    if (!islandsJoined_) JoinIslands(planLinks_, planAwake_);
    islandsJoined_ = true;
  };
  auto root = [&](int i) {
    while (island_[i] != i) i = island_[i];
    return i;
  };
  // Each body of liquid's hardest hit: this step's or one still remembered.
  std::vector<int>& hardest = islandNeed_;  // reused: slot holding it per root, or -1
  hardest.assign(slotCount(), -1);
  bool any = false;
  for (int i : awake_) {
    if (state_[i] != ParticleState::Active) continue;
    pending_[i].speed *= kSplashFade;
    if (impact_[i].speed > pending_[i].speed) pending_[i] = impact_[i];
    if (pending_[i].speed <= s_.splashSpeed) continue;
    join();
    int r = root(i);
    if (hardest[r] < 0 || pending_[i].speed > pending_[hardest[r]].speed) hardest[r] = i;
    any = true;
  }
  if (!any) return;
  // Stopped yet? The mean speed into the shape, and the far side along its normal.
  std::vector<Vec2>& sum = sorted_;  // reused per root: (speed into the shape, count)
  sum.assign(slotCount(), {});
  auto going = [&](int h) { return sum[h].x / sum[h].y > kSplashStopped * pending_[h].speed; };
  top_.resize(slotCount());
  for (int i : awake_) {
    int h = state_[i] == ParticleState::Active ? hardest[root(i)] : -1;
    if (h < 0) continue;
    const Impact& hit = pending_[h];
    if (sum[h].y == 0) top_[h] = -1e30f;
    sum[h] += {-Dot(v_[i] - hit.bodyVelocity, hit.normal), 1};
    top_[h] = std::max(top_[h], Dot(x_[i], hit.normal));
  }
  const float depth = kSplashDepth * s_.restSpacing * s_.radius;
  const float mass = particleMass();
  // A remembered hit may name a body gone since (a broken piece, a stage let go or
  // reloaded): only bodies still in the world take the splash's push.
  std::vector<const b2Body*> live;
  bool listed = false;
  auto alive = [&](const b2Body* b) {
    if (!world_) return false;
    if (!listed) {
      for (const b2Body* x = world_->GetBodyList(); x; x = x->GetNext()) live.push_back(x);
      std::sort(live.begin(), live.end(), std::less<const b2Body*>());
      listed = true;
    }
    return std::binary_search(live.begin(), live.end(), b, std::less<const b2Body*>());
  };
  for (int i : awake_) {
    int h = state_[i] == ParticleState::Active ? hardest[root(i)] : -1;
    if (h < 0) continue;
    const Impact& hit = pending_[h];
    if (going(h)) continue;  // still on its way in
    float under = top_[h] - Dot(x_[i], hit.normal);
    if (under > depth) continue;
    uint32_t hsh = static_cast<uint32_t>(i) * 2654435761u ^ stepCount_ * 2246822519u;
    hsh ^= hsh >> 15;
    hsh *= 2246822519u;
    hsh ^= hsh >> 13;
    float turn = s_.scatter * (static_cast<float>(hsh & 0xFFFF) / 32767.5f - 1);
    float share = 0.5f + 0.5f * static_cast<float>((hsh >> 16) & 0xFFFF) / 65535.0f;
    float speed = s_.splash * (hit.speed - s_.splashSpeed) * share * (1 - under / depth);
    float c = std::cos(turn), sn = std::sin(turn);
    Vec2 dir{c * hit.normal.x - sn * hit.normal.y, sn * hit.normal.x + c * hit.normal.y};
    float now = Dot(v_[i] - hit.bodyVelocity, dir);
    flying_[i] = kFlying;  // thrown, or already flying off faster
    if (now >= speed) continue;
    Vec2 kick = dir * (speed - now);
    v_[i] += kick;
    if (hit.body && alive(hit.body)) hit.body->ApplyLinearImpulse(B(kick * -mass), B(x_[i]), true);
  }
  // Splashed liquid forgets its hit; liquid still on its way in remembers it, every
  // particle of it, so the hit survives the liquid's bodies joining or parting.
  for (int i : awake_) {
    int h = state_[i] == ParticleState::Active ? hardest[root(i)] : -1;
    if (h >= 0 && h != i) pending_[i] = going(h) ? pending_[h] : Impact{};
  }
  for (int i : awake_)
    if (state_[i] == ParticleState::Active && hardest[root(i)] == i && !going(i))
      pending_[i] = {};
}

// A particle that became non-finite leaves the liquid (parked: out of every cup).
void FluidSolver::RetireNonFinite() {
  size_t kept = 0;
  for (int i : batch_) {
    if (Finite(x_[i]) && Finite(v_[i])) {
      batch_[kept++] = i;
      continue;
    }
    Park(i);
    ++retired_;
  }
  batch_.resize(kept);
}

bool FluidSolver::UpdateSleepLine() {
  if (!world_) return false;
  if (++stepsSinceSleepLine_ < 60) return false;
  stepsSinceSleepLine_ = 0;
  float lowest = 1.0e30f;
  for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      for (int c = 0; c < f->GetShape()->GetChildCount(); ++c) lowest = std::min(lowest, f->GetAABB(c).lowerBound.y);
    }
  float line = lowest < 1.0e29f ? lowest - s_.sleepDepth : -1.0e30f;
  bool lower = line < sleepLine_;
  sleepLine_ = line;
  return lower;
}

// The slots (ascending) ordered by block key, ascending slots within a block: the keys are
// few, so each slot goes straight to its block's place (a counting sort).
void FluidSolver::SortByBlock(const std::vector<int>& slots, std::vector<int>& out) {
  blockKeys_.clear();
  for (int i : slots)
    if (blockKeys_.empty() || blockKeys_.back() != blockKey_[i]) blockKeys_.push_back(blockKey_[i]);
  std::sort(blockKeys_.begin(), blockKeys_.end());
  blockKeys_.erase(std::unique(blockKeys_.begin(), blockKeys_.end()), blockKeys_.end());
  blockFill_.assign(blockKeys_.size() + 1, 0);
  blockOfSlot_.resize(slots.size());
  // Slots of one cup come in a row, mostly in one block: look up a key only when it changes.
  int64_t lastKey = 0;
  int b = -1;
  for (size_t m = 0; m < slots.size(); ++m) {
    const int64_t key = blockKey_[slots[m]];
    if (b < 0 || key != lastKey) {
      b = static_cast<int>(std::lower_bound(blockKeys_.begin(), blockKeys_.end(), key) - blockKeys_.begin());
      lastKey = key;
    }
    blockOfSlot_[m] = b;
    ++blockFill_[b + 1];
  }
  for (size_t b = 0; b + 1 < blockFill_.size(); ++b) blockFill_[b + 1] += blockFill_[b];
  out.resize(slots.size());
  for (size_t m = 0; m < slots.size(); ++m) out[blockFill_[blockOfSlot_[m]]++] = slots[m];
}

// Groups the awake liquid in blocks and finds the fixtures each block may touch this step.
void FluidSolver::UpdatePoses(float dt) {
  shapes_.clear();
  groups_.clear();
  movers_.clear();
  if (awake_.empty()) return;
  // Sort by block (row, then column), slot order within a block.
  blockKey_.resize(slotCount());
  for (int i : awake_)
    blockKey_[i] = BlockKey(x_[i]);
  SortByBlock(awake_, blockOrder_);
  auto blockOf = [&](int i) { return blockKey_[i]; };
  groupOf_.assign(slotCount(), -1);
  float R = s_.radius + kQueryMargin;
  for (size_t k = 0; k < blockOrder_.size();) {
    size_t e = k;
    auto key = blockOf(blockOrder_[k]);
    Group g;
    g.lo = {1e30f, 1e30f};
    g.hi = {-1e30f, -1e30f};
    while (e < blockOrder_.size() && blockOf(blockOrder_[e]) == key) {
      int i = blockOrder_[e];
      Vec2 a = x_[i], b = x_[i] + v_[i] * dt;
      g.lo = {std::min({g.lo.x, a.x, b.x}), std::min({g.lo.y, a.y, b.y})};
      g.hi = {std::max({g.hi.x, a.x, b.x}), std::max({g.hi.y, a.y, b.y})};
      groupOf_[i] = static_cast<int>(groups_.size());
      ++e;
    }
    g.lo -= Vec2{R, R};
    g.hi += Vec2{R, R};
    g.firstShape = static_cast<int>(shapes_.size());
    groups_.push_back(g);
    GatherShapes(g.lo, g.hi, shapes_);
    Group& made = groups_.back();
    made.shapeCount = static_cast<int>(shapes_.size()) - g.firstShape;
    made.firstMover = static_cast<int>(movers_.size());
    const Vec2 mid = (made.lo + made.hi) * 0.5f;
    const float halfDiag = ((made.hi - made.lo) * 0.5f).Length();
    for (int s = made.firstShape; s < made.firstShape + made.shapeCount; ++s) {
      const b2Body* body = shapes_[s].body;
      if (body->GetType() == b2_staticBody) {
        made.hasStill = true;
        continue;
      }
      bool seen = false;
      for (size_t m = made.firstMover; m < movers_.size(); ++m) seen |= movers_[m].body == body;
      if (!seen)
        movers_.push_back({body, V(body->GetLinearVelocityFromWorldPoint(B(mid))),
                           std::fabs(body->GetAngularVelocity()) * halfDiag});
    }
    made.moverCount = static_cast<int>(movers_.size()) - made.firstMover;
    k = e;
  }

}

// The fixtures the liquid touches whose bounds meet [lo, hi], into queryHits_.
void FluidSolver::QueryFixtures(Vec2 lo, Vec2 hi) {
  struct Query : b2QueryCallback {
    std::vector<b2Fixture*>* hits;  // the solver's own list, kept from call to call
    uint16_t mask = 0xFFFF;
    bool ReportFixture(b2Fixture* f) override {
      if (!f->IsSensor() && (f->GetFilterData().categoryBits & mask)) hits->push_back(f);
      return true;
    }
  } q;
  queryHits_.clear();
  q.hits = &queryHits_;
  q.mask = s_.collisionMask;
  b2AABB box;
  box.lowerBound = B(lo);
  box.upperBound = B(hi);
  world_->QueryAABB(&q, box);
}

void FluidSolver::GatherShapes(Vec2 lo, Vec2 hi, std::vector<Shape>& out) {
  if (!world_) return;
  QueryFixtures(lo, hi);
  const float r = s_.radius;
  const float dt = dtStep_;
  for (b2Fixture* f : queryHits_) {
    b2Body* body = f->GetBody();
    const b2Shape* shape = f->GetShape();
    Shape base;
    base.body = body;
    base.dynamic = body->GetType() == b2_dynamicBody;
    base.localCenter = V(body->GetLocalCenter());
    base.c1 = V(body->GetWorldCenter());
    base.a1 = body->GetAngle();
    base.c0 = base.c1;
    base.a0 = base.a1;
    if (body->GetType() != b2_staticBody) {
      Vec2 vel = V(body->GetLinearVelocity());
      float w = body->GetAngularVelocity();
      Vec2 guess = base.c1 - vel * dt;
      float guessA = base.a1 - w * dt;
      base.c0 = guess;
      base.a0 = guessA;
      auto it = std::lower_bound(poses_.begin(), poses_.end(), body, [](const BodyPose& p, const b2Body* b) {
        return std::less<const b2Body*>()(p.body, b);
      });
      if (it != poses_.end() && it->body == body) {
        // A jump far larger than its speed explains is a teleport: don't drag liquid along.
        // Where its centre of mass was, as the body's mass now sits: a body whose mass
        // changed (turned kinematic, say) has not moved for that.
        float c = std::cos(it->angle), sn = std::sin(it->angle);
        Vec2 lc = base.localCenter;
        Vec2 center = it->origin + Vec2{c * lc.x - sn * lc.y, sn * lc.x + c * lc.y};
        bool jumped = Distance(center, base.c1) > 2 * vel.Length() * dt + 0.5f ||
                      std::fabs(it->angle - base.a1) > 2 * std::fabs(w) * dt + 0.5f;
        if (!jumped) {
          base.c0 = center;
          base.a0 = it->angle;
        }
      }
    }
    auto finish = [&](Shape& sh, float skin) {
      sh.R = skin + r;
      for (int k = 0; k < sh.count; ++k) {
        sh.e[k] = sh.v[k + 1 == sh.count ? 0 : k + 1] - sh.v[k];
        sh.e2[k] = sh.e[k].LengthSquared();
      }
      Vec2 lo2{1e30f, 1e30f}, hi2{-1e30f, -1e30f};
      for (int k = 0; k < sh.count; ++k) {
        lo2 = {std::min(lo2.x, sh.v[k].x), std::min(lo2.y, sh.v[k].y)};
        hi2 = {std::max(hi2.x, sh.v[k].x), std::max(hi2.y, sh.v[k].y)};
      }
      sh.lo = lo2 - Vec2{sh.R, sh.R};
      sh.hi = hi2 + Vec2{sh.R, sh.R};
      sh.extent = std::max({std::fabs(lo2.x), std::fabs(lo2.y), std::fabs(hi2.x), std::fabs(hi2.y)});
    };
    // Each child is made in place, from the body's part.
    auto made = [&]() -> Shape& {
      out.push_back(base);
      return out.back();
    };
    auto edge = [&](Vec2 p0, Vec2 p1, float skin) {
      Shape& sh = made();
      sh.count = 2;
      sh.v[0] = p0;
      sh.v[1] = p1;
      Vec2 d = (p1 - p0).Normalized();
      sh.n[0] = {d.y, -d.x};
      sh.n[1] = -sh.n[0];
      finish(sh, skin);
    };
    switch (shape->GetType()) {
      case b2Shape::e_circle: {
        auto* c = static_cast<const b2CircleShape*>(shape);
        Shape& sh = made();
        sh.count = 1;
        sh.v[0] = V(c->m_p);
        finish(sh, c->m_radius);
        break;
      }
      case b2Shape::e_polygon: {
        auto* p = static_cast<const b2PolygonShape*>(shape);
        Shape& sh = made();
        sh.count = p->m_count;
        for (int k = 0; k < p->m_count; ++k) {
          sh.v[k] = V(p->m_vertices[k]);
          sh.n[k] = V(p->m_normals[k]);
        }
        finish(sh, p->m_radius);
        break;
      }
      case b2Shape::e_edge: {
        auto* e = static_cast<const b2EdgeShape*>(shape);
        edge(V(e->m_vertex1), V(e->m_vertex2), e->m_radius);
        break;
      }
      case b2Shape::e_chain: {
        auto* ch = static_cast<const b2ChainShape*>(shape);
        for (int k = 0; k < ch->GetChildCount(); ++k) {
          b2EdgeShape e;
          ch->GetChildEdge(&e, k);
          edge(V(e.m_vertex1), V(e.m_vertex2), e.m_radius);
        }
        break;
      }
      default:
        break;
    }
  }
}

void FluidSolver::Substep(float h, float s0, float s1, Vec2 gravity) {
  const float maxSpeed = s_.maxSpeed;
  // Below this squared speed the root is surely under maxSpeed (a margin far wider than
  // its rounding), so it is only taken near or over the guard.
  const float surelyUnder = maxSpeed > 0 ? 0.999f * maxSpeed * maxSpeed : -1.0f;
  float unfinite = 0;  // stays zero while every value is finite (an infinity or NaN makes it NaN)
  for (int i : batch_) {
    prev_[i] = x_[i];
    Vec2 v = v_[i] + gravity * h;
    if (!(v.LengthSquared() < surelyUnder)) {
      float sp = v.Length();
      if (sp > maxSpeed) v *= maxSpeed / sp;
    }
    v_[i] = v;
    const Vec2 x = x_[i] + v * h;
    x_[i] = x;
    unfinite += (v.x - v.x) + (v.y - v.y) + (x.x - x.x) + (x.y - x.y);
  }
  if (unfinite != 0) RetireNonFinite();
  // The pair work runs on copies in grid order, so neighbours sit close in memory.
  FindPairs();
  const size_t n = loc_.size();
  lx_.resize(n);
  lv_.resize(n);
  for (size_t m = 0; m < n; ++m) {
    lx_[m] = x_[loc_[m]];
    lv_[m] = v_[loc_[m]];
  }
  for (int it = 0; it < std::max(1, s_.relaxIterations); ++it) Relax(h, it == 0);
  for (size_t m = 0; m < n; ++m) x_[loc_[m]] = lx_[m];
  Collide(h, s0, s1);
  // Velocities from positions: what the shapes took from the particles went to the bodies.
  // (The viscosity then writes every one of them back.)
  const float invH = 1.0f / h;
  lrel_.resize(n);
  for (size_t m = 0; m < n; ++m) {
    const int i = loc_[m];
    lv_[m] = (x_[i] - prev_[i]) * invH;
    lrel_[m] = rel_[i];
  }
  Viscosity(h);
  for (size_t m = 0; m < n; ++m) {
    v_[loc_[m]] = lv_[m];
    rel_[loc_[m]] = lrel_[m];
  }
}

// Pairs come out in runs of their first particle (in the order of loc_), each with later
// ones only; pairFirst_ says where each run starts.
void FluidSolver::FindPairs() {
  loc_ = batch_;  // pairs name particles by their place here: grid order, or as stepped
  const int n = static_cast<int>(batch_.size());
  pairCount_ = 0;
  pairFirst_.assign(n + 1, 0);
  if (n < 2) return;
  // Written in place, kept or not by the distance test, so the loops do not branch on it.
  int np = 0;
  auto room = [&](int more) {
    if (np + more > static_cast<int>(pairs_.size())) pairs_.resize(std::max<size_t>(2 * pairs_.size(), np + more + 256));
    return pairs_.data();
  };
  const float H = s_.interaction * s_.radius;
  const float invH = 1.0f / H;
  const float H2 = H * H;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i : batch_) {
    x0 = std::min(x0, x_[i].x);
    y0 = std::min(y0, x_[i].y);
    x1 = std::max(x1, x_[i].x);
    y1 = std::max(y1, x_[i].y);
  }
  const float spanX = (x1 - x0) * invH, spanY = (y1 - y0) * invH;
  cx_.resize(n);
  cy_.resize(n);
  cellOf_.resize(n);
  order_.resize(n);
  if (spanX < 2048 && spanY < 2048 && (spanX + 1) * (spanY + 1) < 65536) {
    // Dense grid over the liquid: each pair is found once from its lower cell.
    const int cw = static_cast<int>(spanX) + 1, ch = static_cast<int>(spanY) + 1;
    binStart_.assign(static_cast<size_t>(cw) * ch + 1, 0);
    for (int k = 0; k < n; ++k) {
      Vec2 p = x_[batch_[k]];
      cx_[k] = std::min(cw - 1, static_cast<int>((p.x - x0) * invH));
      cy_[k] = std::min(ch - 1, static_cast<int>((p.y - y0) * invH));
      cellOf_[k] = cy_[k] * cw + cx_[k];
      ++binStart_[cellOf_[k] + 1];
    }
    for (size_t c = 0; c + 1 < binStart_.size(); ++c) binStart_[c + 1] += binStart_[c];
    fill_.assign(binStart_.begin(), binStart_.end() - 1);
    for (int k = 0; k < n; ++k) order_[fill_[cellOf_[k]]++] = k;
    sorted_.resize(n + 3);  // a run's last four may read past the last particle
    for (int m = 0; m < n; ++m) {
      loc_[m] = batch_[order_[m]];
      sorted_[m] = x_[loc_[m]];
    }
    auto scan = [&](int m, Vec2 p, int from, int to) {
      Pair* out = room(to - from + 4);
      const Vec2* at = sorted_.data();
#if defined(__SSE2__)
      // Four candidates at a time, the same distance test; those in reach packed to the front.
      const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), h2 = _mm_set1_ps(H2);
      const __m128i first = _mm_set1_epi32(m);
      for (int o = from; o < to; o += 4) {
        const __m128 a = _mm_loadu_ps(&at[o].x), b = _mm_loadu_ps(&at[o + 2].x);
        const __m128 dx = _mm_sub_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), px);
        const __m128 dy = _mm_sub_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)), py);
        int mask = _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), h2));
        if (to - o < 4) mask &= (1 << (to - o)) - 1;
        const __m128i second = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(kLanes.lane[mask])),
                                             _mm_set1_epi32(o));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + np), _mm_unpacklo_epi32(first, second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + np + 2), _mm_unpackhi_epi32(first, second));
        np += kLanes.count[mask];
      }
#else
      for (int o = from; o < to; ++o) {
        Vec2 d = at[o] - p;
        out[np] = {m, o};
        np += d.x * d.x + d.y * d.y < H2;
      }
#endif
    };
    for (int m = 0; m < n; ++m) {
      pairFirst_[m] = np;
      int k = order_[m];
      Vec2 p = sorted_[m];
      int cx = cx_[k], cy = cy_[k], c = cellOf_[k];
      // Its own cell after it and the cell to its right lie in one run of the grid order.
      scan(m, p, m + 1, binStart_[cx + 1 < cw ? c + 2 : c + 1]);
      if (cy + 1 < ch) {
        int up = c + cw;
        int lo = cx > 0 ? up - 1 : up, hi = cx + 1 < cw ? up + 1 : up;
        scan(m, p, binStart_[lo], binStart_[hi + 1]);
      }
    }
    pairFirst_[n] = pairCount_ = np;
    return;
  }
  // Liquid strewn over a huge area: hash the cells instead.
  binStart_.assign(kHashBins + 1, 0);
  for (int k = 0; k < n; ++k) {
    Vec2 p = x_[batch_[k]];
    cx_[k] = FloorInt(p.x * invH);
    cy_[k] = FloorInt(p.y * invH);
    cellOf_[k] = HashCell(cx_[k], cy_[k]);
    ++binStart_[cellOf_[k] + 1];
  }
  for (int b = 0; b < kHashBins; ++b) binStart_[b + 1] += binStart_[b];
  fill_ = binStart_;
  for (int k = 0; k < n; ++k) order_[fill_[cellOf_[k]]++] = k;  // stable: ascending k per bin
  for (int k = 0; k < n; ++k) {
    pairFirst_[k] = np;
    Vec2 p = x_[batch_[k]];
    int seen[9];
    int nSeen = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int bin = HashCell(cx_[k] + dx, cy_[k] + dy);
        bool dup = false;
        for (int t = 0; t < nSeen; ++t) dup |= seen[t] == bin;
        if (dup) continue;
        seen[nSeen++] = bin;
        for (int m = binStart_[bin]; m < binStart_[bin + 1]; ++m) {
          int o = order_[m];
          if (o <= k) continue;
          Vec2 d = x_[batch_[o]] - p;
          if (d.LengthSquared() < H2) room(1)[np++] = {k, o};
        }
      }
  }
  pairFirst_[n] = pairCount_ = np;
}

// Double density relaxation, written as an acceleration: the pushes scale with the square
// of the substep. Each pair is pushed apart no faster than pressure allows: it may stop
// two particles meeting and start them flowing, but a squeeze does not fire them back
// (splashes are thrown by Splash). Pairs move equally and oppositely: the liquid's
// momentum is kept.
void FluidSolver::Relax(float h, bool first) {
  const float H = s_.interaction * s_.radius;
  const float invH = 1.0f / H;
  if (rho0Spacing_ != s_.restSpacing * s_.radius || rho0Reach_ != H) {
    rho0Spacing_ = s_.restSpacing * s_.radius;
    rho0Reach_ = H;
    rho0_ = LatticeDensity(rho0Spacing_, H);
  }
  const float rho0 = rho0_;
  const float hs = h / kReferenceStep;
  const float hs2 = hs * hs;
  const size_t n = loc_.size();
  const int count = pairCount_;
  dens_.assign(n, Vec2{});
  pairQ_.resize(count);
  pairDirX_.resize(count);
  pairDirY_.resize(count);
  pairShare_.resize(count);
  if (first) pairRoom_.resize(count);
  const float boost = s_.pressureAccel * h;
  const float share = 0.5f * h / std::max(1, s_.relaxIterations);
  MeasurePairs(pairs_.data(), count, lx_.data(), lv_.data(), invH, first, {boost, share},
               {pairQ_.data(), pairDirX_.data(), pairDirY_.data(), pairShare_.data(), pairRoom_.data()});
  const int nn = static_cast<int>(n);
  AddDensities(pairFirst_.data(), nn, pairs_.data(), pairShare_.data(), dens_.data());
  // Pressure pushes apart where the liquid is dense and pulls (cohesion) where it is thin.
  const float nearTerm = s_.nearStiffness * hs2;
  size_t m = 0;
#if defined(__SSE2__)
  // Two particles at a time: (density, near density) lanes side by side, the same operations.
  {
    const __m128 rest = _mm_setr_ps(rho0, 0, rho0, 0), pull = _mm_set1_ps(s_.cohesion);
    const __m128 first = _mm_setr_ps(s_.stiffness, nearTerm, s_.stiffness, nearTerm), then = _mm_setr_ps(hs2, 1, hs2, 1);
    const __m128 density = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0));
    float* d = &dens_.data()->x;
    for (; m + 2 <= n; m += 2) {
      const __m128 v = _mm_loadu_ps(d + 2 * m);
      const __m128 p = _mm_sub_ps(v, rest);  // the near density less nothing: itself
      const __m128 thin = _mm_and_ps(density, _mm_cmplt_ps(p, _mm_setzero_ps()));
      const __m128 held = _mm_or_ps(_mm_and_ps(thin, _mm_mul_ps(p, pull)), _mm_andnot_ps(thin, p));
      _mm_storeu_ps(d + 2 * m, _mm_mul_ps(_mm_mul_ps(held, first), then));
    }
  }
#endif
  for (; m < n; ++m) {
    Vec2& d = dens_[m];
    float p = d.x - rho0;
    if (p < 0) p *= s_.cohesion;
    d.x = p * s_.stiffness * hs2;
    d.y *= nearTerm;
  }
  const float maxPush = 0.25f * H;
  push_.resize(count);
  PairPushes(pairs_.data(), count, pairQ_.data(), pairDirX_.data(), pairDirY_.data(), pairRoom_.data(), dens_.data(),
             H, maxPush, push_.data());
  ApplyPushes(pairFirst_.data(), nn, pairs_.data(), pairQ_.data(), push_.data(), lx_.data());
}

void FluidSolver::Viscosity(float h) {
  const float hs = h / kReferenceStep;
  const float xsph = s_.xsph * hs * 0.5f;
  const float lin = s_.viscosity * hs, quad = s_.viscosityQuad * hs;
  // Pair geometry from the relaxation: close enough after the small collision pushes.
  const float pull = std::min(xsph, 0.5f);
  ScheduleWaves(pairFirst_.data(), static_cast<int>(lv_.size()), pairs_.data(), pairQ_.data(), waves_);
  ViscosityWaves(waves_, pairs_.data(), pairQ_.data(), pairDirX_.data(), pairDirY_.data(),
                 {xsph > 0 ? pull : 0, lin, quad}, lv_.data(), lrel_.data());
}

// A stream holds together: once a step, on the pairs of the batch's last substep, so it
// holds the same however the step is cut. Liquid on a shape runs along it and splashed
// liquid flies: neither is held.
void FluidSolver::HoldStream(float dt) {
  if (!(s_.hold > 0) || pairCount_ == 0) return;
  const float hs = dt / kReferenceStep;
  if (holdHs_ != hs || holdOf_ != s_.hold) {
    holdHs_ = hs;
    holdOf_ = s_.hold;
    // By q: the share held per reference step (more for pairs about to lose touch); then by
    // that share: what it comes to over this step.
    holdShare_.resize(2 * (kHoldSteps + 1));
    for (int k = 0; k <= kHoldSteps; ++k) {
      const float c = static_cast<float>(k) / kHoldSteps;
      holdShare_[k] = std::min(1.0f, s_.hold * c);
      holdShare_[kHoldSteps + 1 + k] = k == kHoldSteps ? 1 : 1 - std::pow(1 - c, hs);
    }
  }
  const size_t n = loc_.size();
  lv_.resize(n);
  lhold_.resize(n);
  for (size_t m = 0; m < n; ++m) {
    const int i = loc_[m];
    lv_[m] = v_[i];
    lhold_[m] = flying_[i] || corr_[i] > 0 ? 0.0f : 1.0f;
  }
  const HoldTerms terms{holdShare_.data(), holdShare_.data() + kHoldSteps + 1, lhold_.data()};
  HoldParting(pairs_.data(), pairCount_, pairQ_.data(), pairDirX_.data(), pairDirY_.data(), terms, s_.holdPasses,
              static_cast<int>(n), lv_.data(), hold_);
  for (size_t m = 0; m < n; ++m) v_[loc_[m]] = lv_[m];
}

namespace {

float Closest(const FluidSolver::Shape& sh, Vec2 p, Vec2& q, Vec2& normal) {
  if (sh.count == 1) {
    Vec2 d = p - sh.v[0];
    float len = d.Length();
    q = sh.v[0];
    normal = len > 1e-9f ? d / len : Vec2{0, 1};
    return len;
  }
  if (sh.count >= 3) {
    float maxSep = -1e30f;
    int best = 0;
    for (int k = 0; k < sh.count; ++k) {
      float sep = Dot(sh.n[k], p - sh.v[k]);
      if (sep > maxSep) {
        maxSep = sep;
        best = k;
      }
    }
    if (maxSep <= 0) {  // inside the core: leave through the nearest face
      normal = sh.n[best];
      q = p - normal * maxSep;
      return maxSep;
    }
  }
  float bestD2 = 1e30f;
  int faces = sh.count >= 3 ? sh.count : 1;
  for (int k = 0; k < faces; ++k) {
    Vec2 a = sh.v[k];
    Vec2 e = sh.e[k];
    float t = Clamp01(Dot(p - a, e) / std::max(sh.e2[k], 1e-12f));
    Vec2 c = a + e * t;
    float d2 = (p - c).LengthSquared();
    if (d2 < bestD2) {
      bestD2 = d2;
      q = c;
    }
  }
  float len = std::sqrt(bestD2);
  if (len > 1e-9f) {
    normal = (p - q) / len;
  } else {
    normal = sh.n[0];  // on an edge line: take its first side
  }
  return len;
}

// First time in [0,1] the point a + t d touches a circle of radius R around the corner
// c: m = a - c and C = |m|^2 - R^2 come from the start, A = |d|^2.
bool RayCircle(Vec2 m, float C, Vec2 d, float A, float& t) {
  float Bh = Dot(m, d);
  if (C <= 0) {  // already touching
    t = 0;
    return true;
  }
  if (Bh >= 0 || A < 1e-18f) return false;
  float disc = Bh * Bh - A * C;
  if (disc < 0) return false;
  t = (-Bh - std::sqrt(disc)) / A;
  return t <= 1;
}

// The parts of a sweep that depend on its start only, worked out once for every pass.
void SweepFrom(const FluidSolver::Shape& sh, Vec2 a, float* face, Vec2* fromCorner, float* corner2) {
  for (int k = 0; k < sh.count; ++k) {
    if (sh.count >= 2) face[k] = Dot(sh.n[k], a - sh.v[k]);
    fromCorner[k] = a - sh.v[k];
    corner2[k] = fromCorner[k].LengthSquared() - sh.R * sh.R;
  }
}

// First contact of the segment a->b with the rounded shape; a is outside it, its parts
// from SweepFrom.
bool Sweep(const FluidSolver::Shape& sh, Vec2 a, Vec2 b, const float* face, const Vec2* fromCorner,
           const float* corner2, float& tHit, Vec2& nHit) {
  Vec2 d = b - a;
  float best = 2;
  const float R = sh.R;
  if (sh.count >= 2) {
    for (int k = 0; k < sh.count; ++k) {
      float den = Dot(sh.n[k], d);
      if (den >= 0) continue;
      float dist = face[k];
      if (dist < R - 1e-4f) continue;  // behind this face's offset: a corner decides
      float t = std::max(0.0f, (R - dist) / den);
      if (t >= best || t > 1) continue;
      Vec2 c = a + d * t;
      Vec2 v0 = sh.v[k];
      float s = Dot(c - v0, sh.e[k]);
      if (s < 0 || s > sh.e2[k]) continue;  // beyond the face: a corner
      best = t;
      nHit = sh.n[k];
    }
  }
  const float A = d.LengthSquared();
  for (int k = 0; k < sh.count; ++k) {
    float t;
    if (RayCircle(fromCorner[k], corner2[k], d, A, t) && t < best) {
      Vec2 c = a + d * t;
      Vec2 nn = c - sh.v[k];
      float len = nn.Length();
      if (len < 1e-9f) continue;
      best = t;
      nHit = nn / len;
    }
  }
  if (best > 1) return false;
  tHit = best;
  return true;
}

// Whether p lies surely farther than d from a polygon's core: its distance is at least its
// largest height over the faces, and the margin is far wider than the roundings of both.
// face: its height over each face, as SweepFrom gives it.
bool SurelyFarther(const FluidSolver::Shape& sh, const float* face, Vec2 p, float d) {
  if (sh.count < 3) return false;
  float maxSep = -1e30f;
  for (int k = 0; k < sh.count; ++k) maxSep = std::max(maxSep, face[k]);
  const float size = std::max({std::fabs(p.x), std::fabs(p.y), sh.extent});
  return maxSep >= d + size * 0x1p-19f;
}
bool SurelyFarther(const FluidSolver::Shape& sh, Vec2 p, float d) {
  float face[FluidSolver::kMaxCorners];
  for (int k = 0; k < sh.count; ++k) face[k] = Dot(sh.n[k], p - sh.v[k]);
  return SurelyFarther(sh, face, p, d);
}

// A particle's path as a box: its top corner, then its bottom corner negated.
struct PathBox {
  alignas(16) float v[4];
  PathBox(Vec2 a, Vec2 b) : v{std::max(a.x, b.x), std::max(a.y, b.y), -std::min(a.x, b.x), -std::min(a.y, b.y)} {}
};

// Whether the path's box lies wholly outside the reach: below or left of its bottom corner,
// or (negated) above or right of its top corner.
inline bool Outside(const FluidSolver::Reach& r, const PathBox& p) {
#if defined(__SSE2__)
  return _mm_movemask_ps(_mm_cmplt_ps(_mm_load_ps(p.v), _mm_loadu_ps(&r.lox))) != 0;
#else
  return p.v[0] < r.lox || p.v[1] < r.loy || p.v[2] < r.negHix || p.v[3] < r.negHiy;
#endif
}

}  // namespace

void FluidSolver::Collide(float h, float s0, float s1) {
  // Poses of every shape at both ends of this substep, and where each can reach.
  pose0_.resize(shapes_.size());
  pose1_.resize(shapes_.size());
  for (size_t k = 0; k < shapes_.size(); ++k) {
    pose0_[k] = shapes_[k].At(s0);
    pose1_[k] = shapes_[k].At(s1);
  }
  reach_.resize(shapes_.size());
  for (const Group& grp : groups_)
    Reaches(shapes_.data() + grp.firstShape, pose0_.data() + grp.firstShape, pose1_.data() + grp.firstShape,
            grp.shapeCount, grp.lo, grp.hi, reach_.data() + grp.firstShape);
  pushImpulse_ = -particleMass() / h;
  const float margin = s_.radius + 0.1f;
  for (int i : batch_) {
    int g = groupOf_[i];
    if (g < 0) continue;
    const Group& grp = groups_[g];
    Vec2 a = prev_[i];
    Vec2 b = x_[i];
    bool inside = std::min(a.x, b.x) - margin >= grp.lo.x && std::min(a.y, b.y) - margin >= grp.lo.y &&
                  std::max(a.x, b.x) + margin <= grp.hi.x && std::max(a.y, b.y) + margin <= grp.hi.y;
    if (inside) {
      // Most of the liquid reaches no shape at all: nothing to sweep.
      const int f = grp.firstShape;
      const Reach* reach = reach_.data() + f;
      const PathBox path(a, b);
      int k = 0;
      while (k < grp.shapeCount && Outside(reach[k], path)) ++k;
      if (k == grp.shapeCount) continue;
      CollideWith(shapes_.data() + f, pose0_.data() + f, pose1_.data() + f, reach, grp.shapeCount, a, i, b);
    } else {
      // Pushed out of its block's reach this step: look around it on its own.
      extra_.clear();
      Vec2 lo{std::min(a.x, b.x) - margin - kQueryMargin, std::min(a.y, b.y) - margin - kQueryMargin};
      Vec2 hi{std::max(a.x, b.x) + margin + kQueryMargin, std::max(a.y, b.y) + margin + kQueryMargin};
      GatherShapes(lo, hi, extra_);
      extraPose0_.resize(extra_.size());
      extraPose1_.resize(extra_.size());
      extraReach_.resize(extra_.size());
      for (size_t k = 0; k < extra_.size(); ++k) {
        extraPose0_[k] = extra_[k].At(s0);
        extraPose1_[k] = extra_[k].At(s1);
      }
      const int count = static_cast<int>(extra_.size());
      Reaches(extra_.data(), extraPose0_.data(), extraPose1_.data(), count, lo, hi, extraReach_.data());
      CollideWith(extra_.data(), extraPose0_.data(), extraPose1_.data(), extraReach_.data(), count, a, i, b);
    }
    x_[i] = b;
  }
}

// Where each shape can reach over the substep, for liquid inside lo..hi: its rounded outline
// at the end, grown by the most its body's motion over the substep moves any point there
// (a particle's start is seen in the start pose) and by a margin far wider than rounding.
// A path whose box stays outside it can touch neither the shape nor its rounding.
void FluidSolver::Reaches(const Shape* shapes, const Pose* p0, const Pose* p1, int count, Vec2 lo, Vec2 hi,
                          Reach* out) {
  for (int k = 0; k < count; ++k) {
    const Shape& sh = shapes[k];
    Vec2 wlo{1e30f, 1e30f}, whi{-1e30f, -1e30f};
    for (int c = 0; c < sh.count; ++c) {
      const Vec2 w = p1[k].ToWorld(sh.v[c]);
      wlo = {std::min(wlo.x, w.x), std::min(wlo.y, w.y)};
      whi = {std::max(whi.x, w.x), std::max(whi.y, w.y)};
    }
    // The centre of mass at both ends, and the farthest the liquid's box lies from the first.
    const Vec2 c0 = p0[k].ToWorld(sh.localCenter), c1 = p1[k].ToWorld(sh.localCenter);
    const float far = std::max(std::fabs(c0.x - lo.x), std::fabs(c0.x - hi.x)) +
                      std::max(std::fabs(c0.y - lo.y), std::fabs(c0.y - hi.y));
    const float turn = std::fabs(std::atan2(p0[k].c * p1[k].s - p0[k].s * p1[k].c, p0[k].c * p1[k].c + p0[k].s * p1[k].s));
    const float moved = std::fabs(c1.x - c0.x) + std::fabs(c1.y - c0.y) + turn * far;
    const float size = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)}) + far + sh.extent;
    const float grow = sh.R + moved + 1e-3f + size * 1e-5f;
    out[k] = {wlo.x - grow, wlo.y - grow, -(whi.x + grow), -(whi.y + grow)};
  }
}

// Moves b (where the particle wants to end, from a) out of every shape it would reach.
void FluidSolver::CollideWith(const Shape* shapes, const Pose* p0, const Pose* p1, const Reach* reach, int count,
                              Vec2 a, int i, Vec2& b) {
  const Vec2 vel = v_[i];
  float& biggestPush = corr_[i];
  const float fr = Clamp01(s_.friction);
  // Where the particle starts never changes between passes: seen from each shape, and how
  // near it starts to each, the first time a pass needs it.
  localA_.resize(count);
  startNear_.resize(count);
  if (++sweepStamp_ == 0) {
    for (StartNear& near : startNear_) near.seen = near.known = 0;
    sweepStamp_ = 1;
  }
  const uint32_t stamp = sweepStamp_;
  bool settled = false;
  for (int pass = 0; pass < 4; ++pass) {
    bool moved = false, changed = false;
    PathBox path(a, b);
    for (int k = 0; k < count; ++k) {
      if (Outside(reach[k], path)) continue;
      const Shape& sh = shapes[k];
      StartNear& near = startNear_[k];
      if (near.seen != stamp) {
        localA_[k] = p0[k].ToLocal(a);
        near.seen = stamp;
      }
      const Vec2 la = localA_[k];
      Vec2 lb = p1[k].ToLocal(b);
      if (std::max(la.x, lb.x) < sh.lo.x || std::min(la.x, lb.x) > sh.hi.x || std::max(la.y, lb.y) < sh.lo.y ||
          std::min(la.y, lb.y) > sh.hi.y)
        continue;
      if (near.known != stamp) {
        // Surely clear of touching: the nearest point is not needed.
        SweepFrom(sh, la, near.face, near.fromCorner, near.corner2);
        near.touching =
            !SurelyFarther(sh, near.face, la, sh.R - 1e-5f) && Closest(sh, la, near.q, near.normal) < sh.R - 1e-5f;
        near.known = stamp;
      }
      Vec2 nrm, planePoint;
      if (near.touching) {
        // Started touching: hold it on the side it is on.
        nrm = near.normal;
        planePoint = near.q + nrm * sh.R;
      } else {
        float t;
        if (!Sweep(sh, la, lb, near.face, near.fromCorner, near.corner2, t, nrm)) continue;
        planePoint = la + (lb - la) * t;
      }
      float depth = Dot(planePoint - lb, nrm);
      if (depth <= 0) continue;
      Vec2 nb = lb + nrm * depth;
      // Friction grows with how hard the shape pushes back, so a slope lets liquid run.
      Vec2 rel = nb - planePoint;
      Vec2 tang = rel - nrm * Dot(rel, nrm);
      float slide = tang.Length();
      if (slide > 1e-9f) nb -= tang * (std::min(slide, fr * depth) / slide);
      Vec2 wb = p1[k].ToWorld(nb);
      Vec2 push = wb - b;
      changed |= std::bit_cast<uint64_t>(wb) != std::bit_cast<uint64_t>(b);
      b = wb;
      moved = true;
      path = PathBox(a, b);
      float pushLen = push.Length();
      biggestPush = std::max(biggestPush, pushLen);
      if (pass == 0) NoteImpact(i, sh, p1[k], wb, nrm);
      if (sh.dynamic) PushBack(sh, p1[k], push, wb, nrm, vel);
    }
    settled = !moved;
    // Moved without changing a bit of where it ends: every pass left would be this one again,
    // pushing nothing and changing nothing, so it is squeezed at once as it would be then.
    if (settled || !changed) break;
  }
  if (!settled) Squeeze(shapes, p1, reach, count, i, b);
}

// Squeezed between two shapes closer than a particle: at least keep its centre out of
// both solids, on the side of each it is nearest.
void FluidSolver::Squeeze(const Shape* shapes, const Pose* p1, const Reach* reach, int count, int i, Vec2& b) {
  const Vec2 vel = v_[i];
  float& biggestPush = corr_[i];
  for (int pass = 0; pass < 2; ++pass) {
    bool changed = false;
    for (int k = 0; k < count; ++k) {
      if (Outside(reach[k], PathBox(b, b))) continue;
      const Shape& sh = shapes[k];
      Vec2 lb = p1[k].ToLocal(b);
      if (lb.x < sh.lo.x || lb.x > sh.hi.x || lb.y < sh.lo.y || lb.y > sh.hi.y) continue;
      Vec2 q, nrm;
      const float skin = sh.R - s_.radius + 2e-3f;
      if (SurelyFarther(sh, lb, skin) || Closest(sh, lb, q, nrm) >= skin) continue;
      Vec2 wb = p1[k].ToWorld(q + nrm * skin);
      Vec2 push = wb - b;
      changed |= std::bit_cast<uint64_t>(wb) != std::bit_cast<uint64_t>(b);
      b = wb;
      biggestPush = std::max(biggestPush, push.Length());
      if (sh.dynamic) PushBack(sh, p1[k], push, wb, nrm, vel);
    }
    if (!changed) break;  // the second pass would find and change exactly the same
  }
}

// How hard the particle ran into the shape, kept when it is the hardest hit of its step.
void FluidSolver::NoteImpact(int i, const Shape& sh, const Pose& pose, Vec2 at, Vec2 localNormal) {
  Vec2 n = pose.Dir(localNormal);
  Vec2 bodyVel = V(sh.body->GetLinearVelocityFromWorldPoint(B(at)));
  float speed = -Dot(v_[i] - bodyVel, n);
  if (speed <= impact_[i].speed) return;
  impact_[i] = {speed, n, bodyVel, sh.dynamic ? sh.body : nullptr};
}

// The same impulse back on the body, where the particle touches it.
void FluidSolver::PushBack(const Shape& sh, const Pose& pose, Vec2 push, Vec2 at, Vec2 localNormal, Vec2 vel) {
  Vec2 J = push * pushImpulse_;
  Vec2 n = pose.Dir(localNormal);
  Vec2 contact = at - n * s_.radius;
  // Only a real hit wakes a resting body; the steady press of liquid at rest doesn't.
  Vec2 bodyVel = V(sh.body->GetLinearVelocityFromWorldPoint(B(contact)));
  bool hit = Dot(vel - bodyVel, n) < -kWakeSpeed;
  sh.body->ApplyLinearImpulse(B(J), B(contact), hit);
}

}  // namespace bf
