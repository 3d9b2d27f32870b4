// Liquid at rest costs nothing: a body of liquid that has lain still for `restTime`, with
// everything it touches static or asleep, sleeps where it lies, as a Box2D body does. It
// wakes when a body near it wakes or moves, when a fixture near it is made or destroyed,
// when awake liquid comes within reach, or when one of its particles is set again.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/fluid/fluid_solver.h"

namespace bf {

namespace {

constexpr float kRestMove = 0.012f;  // m: moved less than this over a window of `restTime` is still
constexpr float kRestReach = 0.3f;   // m: fixtures this near resting liquid are watched
constexpr float kMoverLook = 1.0f;   // m: how far around it moving bodies are looked for

bool Overlap(const b2AABB& a, float grow, Vec2 lo, Vec2 hi) {
  return a.lowerBound.x - grow <= hi.x && a.upperBound.x + grow >= lo.x && a.lowerBound.y - grow <= hi.y &&
         a.upperBound.y + grow >= lo.y;
}

}  // namespace

// The fixtures near [lo, hi] that could touch it (seen, in a fixed order), and whether a
// body that is awake, or fast enough to arrive within two steps, is among them.
bool FluidSolver::Disturbed(Vec2 lo, Vec2 hi, std::vector<Seen>& seen) {
  seen.clear();
  if (!world_) return false;
  QueryFixtures(lo - Vec2{kMoverLook, kMoverLook}, hi + Vec2{kMoverLook, kMoverLook});
  bool moving = false;
  for (b2Fixture* f : queryHits_) {
    const b2Body* body = f->GetBody();
    const bool awake = body->GetType() != b2_staticBody && body->IsAwake();
    for (int c = 0; c < f->GetShape()->GetChildCount(); ++c) {
      const b2AABB& a = f->GetAABB(c);
      if (awake) {
        b2Vec2 ext = a.upperBound - a.lowerBound;
        float speed = body->GetLinearVelocity().Length() + std::fabs(body->GetAngularVelocity()) * ext.Length();
        moving |= Overlap(a, kRestReach + 2 * dtStep_ * speed, lo, hi);
      } else if (Overlap(a, kRestReach, lo, hi)) {
        b2Vec2 at = body->GetPosition();
        seen.push_back({f, c, {a.lowerBound.x, a.lowerBound.y, a.upperBound.x, a.upperBound.y},
                        {at.x, at.y, body->GetAngle()}});
      }
    }
  }
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
    if (a.fixture != b.fixture) return std::less<const b2Fixture*>()(a.fixture, b.fixture);
    return a.child < b.child;
  });
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  return moving;
}

// Awake liquid within reach of [lo, hi], now or by the end of the step.
bool FluidSolver::LiquidNear(Vec2 lo, Vec2 hi) const {
  const float H = s_.interaction * s_.radius;
  lo -= Vec2{H, H};
  hi += Vec2{H, H};
  for (int i = 0; i < slotCount(); ++i) {
    if (state_[i] != ParticleState::Active) continue;
    Vec2 a = x_[i], b = x_[i] + v_[i] * dtStep_;
    if (std::max(a.x, b.x) >= lo.x && std::min(a.x, b.x) <= hi.x && std::max(a.y, b.y) >= lo.y &&
        std::min(a.y, b.y) <= hi.y)
      return true;
  }
  return false;
}

void FluidSolver::WakeRest(int r) {
  Rest& rest = rests_[r];
  if (rest.slotCount < 0) return;
  for (int k = rest.firstSlot; k < rest.firstSlot + rest.slotCount; ++k) {
    int i = restSlots_[k];
    if (restOf_[i] != r) continue;
    restOf_[i] = -1;
    still_[i] = 0;
    anchor_[i] = x_[i];
    if (state_[i] == ParticleState::Asleep) {
      state_[i] = ParticleState::Active;
      prev_[i] = x_[i];
    }
  }
  rest.slotCount = -1;
}

void FluidSolver::WakeRestOf(int slot) {
  if (slot >= 0 && slot < slotCount() && restOf_[slot] >= 0) WakeRest(restOf_[slot]);
}

// Resting liquid checks its surroundings once a step; the woken are let go of.
void FluidSolver::WakeRests() {
  if (rests_.empty()) return;
  for (int r = 0; r < static_cast<int>(rests_.size()); ++r) {
    const Rest& rest = rests_[r];
    if (rest.slotCount < 0) continue;
    // Awake liquid about to reach it would pass through liquid it cannot see.
    const bool near = LiquidNear(rest.lo, rest.hi);
    bool changed = near || Disturbed(rest.lo, rest.hi, seenNow_) ||
                   !std::equal(seenNow_.begin(), seenNow_.end(), restSeen_.begin() + rest.firstSeen,
                               restSeen_.begin() + rest.firstSeen + rest.seenCount);
    if (changed) WakeRest(r);
  }
  // Let go of the woken: keep the rest in order, their slots and fixtures packed.
  size_t kept = 0, slots = 0, seen = 0;
  for (size_t r = 0; r < rests_.size(); ++r) {
    Rest rest = rests_[r];
    if (rest.slotCount < 0) continue;
    std::copy(restSlots_.begin() + rest.firstSlot, restSlots_.begin() + rest.firstSlot + rest.slotCount,
              restSlots_.begin() + slots);
    std::copy(restSeen_.begin() + rest.firstSeen, restSeen_.begin() + rest.firstSeen + rest.seenCount,
              restSeen_.begin() + seen);
    rest.firstSlot = static_cast<int>(slots);
    rest.firstSeen = static_cast<int>(seen);
    slots += rest.slotCount;
    seen += rest.seenCount;
    for (int k = rest.firstSlot; k < rest.firstSlot + rest.slotCount; ++k) restOf_[restSlots_[k]] = static_cast<int>(kept);
    rests_[kept++] = rest;
  }
  rests_.resize(kept);
  restSlots_.resize(slots);
  restSeen_.resize(seen);
}

// After a step: the liquid is looked at in windows of `restTime`; a body of liquid whose
// every particle moved less than kRestMove over the last window, with nothing moving near
// it, sleeps.
void FluidSolver::SleepStill() {
  if (!(s_.restTime > 0)) return;
  const uint32_t window = static_cast<uint32_t>(std::max(1, static_cast<int>(std::ceil(s_.restTime / dtStep_))));
  if (stepCount_ % window != 0) return;
  bool any = false;
  for (int i : awake_) {
    if (state_[i] != ParticleState::Active) continue;
    // Jostled in place is still: only where it has got to counts.
    const bool still = Distance(x_[i], anchor_[i]) < kRestMove;
    anchor_[i] = x_[i];
    still_[i] = still ? static_cast<uint16_t>(std::min(still_[i] + 1, 0xFFFF)) : 0;
    any |= still_[i] > 0;
  }
  if (!any) return;
  planAwake_.assign(slotCount(), 0);
  for (int i : awake_) planAwake_[i] = state_[i] == ParticleState::Active;
  JoinIslands(links_, planAwake_);
  islandsJoined_ = false;
  // A body sleeps only whole: every particle of it still.
  std::vector<int>& whole = islandNeed_;
  whole.assign(slotCount(), 1);
  for (int i : awake_)
    if (planAwake_[i]) {
      const int r = IslandRoot(i);
      island_[i] = r;  // flat, for the grouping below
      whole[r] &= still_[i] > 0;
    }
  // The particles of whole bodies, body by body (ascending slots within each).
  std::vector<int>& bodies = batch_;  // free between steps
  bodies.clear();
  for (int i : awake_)
    if (planAwake_[i] && whole[island_[i]]) bodies.push_back(i);
  std::stable_sort(bodies.begin(), bodies.end(), [&](int a, int b) { return island_[a] < island_[b]; });
  for (size_t k = 0; k < bodies.size();) {
    const int body = island_[bodies[k]];
    Rest rest;
    rest.lo = {1e30f, 1e30f};
    rest.hi = {-1e30f, -1e30f};
    rest.firstSlot = static_cast<int>(restSlots_.size());
    for (; k < bodies.size() && island_[bodies[k]] == body; ++k) {
      const int j = bodies[k];
      restSlots_.push_back(j);
      rest.lo = {std::min(rest.lo.x, x_[j].x), std::min(rest.lo.y, x_[j].y)};
      rest.hi = {std::max(rest.hi.x, x_[j].x), std::max(rest.hi.y, x_[j].y)};
    }
    rest.slotCount = static_cast<int>(restSlots_.size()) - rest.firstSlot;
    for (int m = rest.firstSlot; m < rest.firstSlot + rest.slotCount; ++m) state_[restSlots_[m]] = ParticleState::Asleep;
    if (LiquidNear(rest.lo, rest.hi) || Disturbed(rest.lo, rest.hi, seenNow_)) {
      for (int m = rest.firstSlot; m < rest.firstSlot + rest.slotCount; ++m) state_[restSlots_[m]] = ParticleState::Active;
      restSlots_.resize(rest.firstSlot);
      continue;
    }
    rest.firstSeen = static_cast<int>(restSeen_.size());
    rest.seenCount = static_cast<int>(seenNow_.size());
    restSeen_.insert(restSeen_.end(), seenNow_.begin(), seenNow_.end());
    const int r = static_cast<int>(rests_.size());
    rests_.push_back(rest);
    for (int m = rest.firstSlot; m < rest.firstSlot + rest.slotCount; ++m) {
      int j = restSlots_[m];
      restOf_[j] = r;
      v_[j] = {};
      pending_[j] = {};
    }
  }
}

}  // namespace bf
