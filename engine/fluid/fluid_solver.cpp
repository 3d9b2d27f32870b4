#include "engine/fluid/fluid_solver.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace bf {

namespace {

constexpr int kHashBins = 1024;  // power of two
constexpr float kBlock = 2.0f;   // liquid is grouped in blocks this wide for world queries
constexpr float kQueryMargin = 0.3f;
constexpr float kWakeSpeed = 1.0f;  // m/s into a sleeping body that wakes it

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

inline int FloorInt(float v) { return static_cast<int>(std::floor(v)); }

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

// A fixture child in its body's frame, rounded by its own skin plus the particle radius.
struct FluidSolver::Shape {
  b2Body* body = nullptr;
  bool dynamic = false;
  int count = 0;        // 1: circle, 2: edge (both faces), 3..8: polygon
  float R = 0;          // rounding: shape skin + particle radius
  Vec2 v[b2_maxPolygonVertices];
  Vec2 n[b2_maxPolygonVertices];
  Vec2 lo, hi;          // local bounds of the rounded shape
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
  return first;
}

void FluidSolver::Release(int first, int count) {
  for (int i = first; i < first + count && i < slotCount(); ++i) {
    Park(i);
    taken_[i] = 0;
  }
}

void FluidSolver::Emit(int slot, Vec2 position, Vec2 velocity) {
  if (slot < 0 || slot >= slotCount()) return;
  x_[slot] = position;
  prev_[slot] = position;
  v_[slot] = velocity;
  state_[slot] = ParticleState::Active;
}

void FluidSolver::Park(int slot) {
  if (slot < 0 || slot >= slotCount()) return;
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

int FluidSolver::ChooseSubsteps(float dt) const {
  float spacing = s_.restSpacing * s_.radius;
  float need = std::max({lastCorrection_, lastRelSpeed_ * dt, predictedRel_ * dt}) / (0.5f * spacing);
  int n = std::max(s_.substeps, static_cast<int>(std::ceil(need)));
  return std::clamp(n, 1, std::max(1, s_.maxSubsteps));
}

void FluidSolver::Step(float dt) {
  if (dt <= 0) return;
  dtStep_ = dt;
  awake_.clear();
  for (int i = 0; i < slotCount(); ++i)
    if (state_[i] == ParticleState::Active) awake_.push_back(i);
  if (awake_.empty()) {
    poses_.clear();
    return;
  }
  Vec2 gravity{0, -9.81f};
  if (world_) gravity = V(world_->GetGravity());
  gravity *= s_.gravityScale;

  UpdateSleepLine();
  UpdatePoses(dt);

  // How fast liquid can meet a body or other liquid this step decides the substeps.
  predictedRel_ = 0;
  for (int i : awake_) {
    int g = groupOf_[i];
    if (g < 0) continue;
    const Group& grp = groups_[g];
    for (int k = grp.firstShape; k < grp.firstShape + grp.shapeCount; ++k) {
      const Shape& sh = shapes_[k];
      Vec2 bv = V(sh.body->GetLinearVelocityFromWorldPoint(B(x_[i])));
      predictedRel_ = std::max(predictedRel_, (v_[i] - bv).Length());
    }
  }
  int n = ChooseSubsteps(dt);
  lastSubsteps_ = n;
  lastCorrection_ = 0;
  lastRelSpeed_ = 0;
  float h = dt / n;
  for (int k = 0; k < n; ++k) Substep(h, static_cast<float>(k) / n, static_cast<float>(k + 1) / n, gravity);

  // Remember where the moving bodies are now: the start of the next step.
  nextPoses_.clear();
  for (const Shape& sh : shapes_)
    if (sh.body->GetType() != b2_staticBody) nextPoses_.push_back({sh.body, sh.c1, sh.a1});
  std::sort(nextPoses_.begin(), nextPoses_.end(),
            [](const BodyPose& a, const BodyPose& b) { return std::less<const b2Body*>()(a.body, b.body); });
  nextPoses_.erase(std::unique(nextPoses_.begin(), nextPoses_.end(),
                               [](const BodyPose& a, const BodyPose& b) { return a.body == b.body; }),
                   nextPoses_.end());
  std::swap(poses_, nextPoses_);

  // Far below every fixture nothing can catch the liquid again: stop paying for it.
  for (int i : awake_)
    if (x_[i].y < sleepLine_) {
      state_[i] = ParticleState::Asleep;
      v_[i] = {};
    }
}

void FluidSolver::UpdateSleepLine() {
  if (!world_) return;
  if (++stepsSinceSleepLine_ < 60) return;
  stepsSinceSleepLine_ = 0;
  float lowest = 1.0e30f;
  for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      for (int c = 0; c < f->GetShape()->GetChildCount(); ++c) lowest = std::min(lowest, f->GetAABB(c).lowerBound.y);
    }
  sleepLine_ = lowest < 1.0e29f ? lowest - s_.sleepDepth : -1.0e30f;
}

// Groups the awake liquid in blocks and finds the fixtures each block may touch this step.
void FluidSolver::UpdatePoses(float dt) {
  shapes_.clear();
  groups_.clear();
  if (awake_.empty()) return;
  // Sort by block (row, then column), slot order within a block.
  blockKey_.resize(slotCount());
  for (int i : awake_)
    blockKey_[i] = (static_cast<int64_t>(FloorInt(x_[i].y / kBlock)) << 32) ^
                   static_cast<int64_t>(static_cast<uint32_t>(FloorInt(x_[i].x / kBlock)));
  blockOrder_ = awake_;
  std::sort(blockOrder_.begin(), blockOrder_.end(), [&](int a, int b) {
    return blockKey_[a] != blockKey_[b] ? blockKey_[a] < blockKey_[b] : a < b;
  });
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
    groups_.back().shapeCount = static_cast<int>(shapes_.size()) - g.firstShape;
    k = e;
  }

}

void FluidSolver::GatherShapes(Vec2 lo, Vec2 hi, std::vector<Shape>& out) {
  if (!world_) return;
  struct Query : b2QueryCallback {
    std::vector<std::pair<b2Fixture*, int>> hits;
    uint16_t mask = 0xFFFF;
    bool ReportFixture(b2Fixture* f) override {
      if (!f->IsSensor() && (f->GetFilterData().categoryBits & mask)) hits.push_back({f, 0});
      return true;
    }
  } q;
  q.mask = s_.collisionMask;
  b2AABB box;
  box.lowerBound = B(lo);
  box.upperBound = B(hi);
  world_->QueryAABB(&q, box);
  const float r = s_.radius;
  const float dt = dtStep_;
  for (auto [f, unused] : q.hits) {
    (void)unused;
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
        bool jumped = Distance(it->center, base.c1) > 2 * vel.Length() * dt + 0.5f ||
                      std::fabs(it->angle - base.a1) > 2 * std::fabs(w) * dt + 0.5f;
        if (!jumped) {
          base.c0 = it->center;
          base.a0 = it->angle;
        }
      }
    }
    auto finish = [&](Shape& sh, float skin) {
      sh.R = skin + r;
      Vec2 lo2{1e30f, 1e30f}, hi2{-1e30f, -1e30f};
      for (int k = 0; k < sh.count; ++k) {
        lo2 = {std::min(lo2.x, sh.v[k].x), std::min(lo2.y, sh.v[k].y)};
        hi2 = {std::max(hi2.x, sh.v[k].x), std::max(hi2.y, sh.v[k].y)};
      }
      sh.lo = lo2 - Vec2{sh.R, sh.R};
      sh.hi = hi2 + Vec2{sh.R, sh.R};
      out.push_back(sh);
    };
    auto edge = [&](Vec2 p0, Vec2 p1, float skin) {
      Shape sh = base;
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
        Shape sh = base;
        sh.count = 1;
        sh.v[0] = V(c->m_p);
        finish(sh, c->m_radius);
        break;
      }
      case b2Shape::e_polygon: {
        auto* p = static_cast<const b2PolygonShape*>(shape);
        Shape sh = base;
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
  for (int i : awake_) {
    prev_[i] = x_[i];
    Vec2 v = v_[i] + gravity * h;
    float sp = v.Length();
    if (sp > maxSpeed) v *= maxSpeed / sp;
    v_[i] = v;
    x_[i] += v * h;
  }
  FindPairs();
  push_.resize(x_.size());
  for (int i : awake_) push_[i] = x_[i];
  for (int it = 0; it < std::max(1, s_.relaxIterations); ++it) Relax(h);
  for (int i : awake_) push_[i] = x_[i] - push_[i];
  Collide(h, s0, s1);
  const float boost = s_.pressureAccel * h;
  for (int i : awake_) {
    Vec2 v = (x_[i] - prev_[i]) / h;
    // Pressure may stop a particle and start it flowing, but a squeeze does not fire it back.
    float len = push_[i].Length();
    if (len > 1e-9f) {
      Vec2 dir = push_[i] / len;
      float allowed = std::max(Dot(v_[i], dir), 0.0f) + boost;
      float u = Dot(v, dir);
      if (u > allowed) v -= dir * (u - allowed);
    }
    v_[i] = v;
  }
  Viscosity(h);
}

void FluidSolver::FindPairs() {
  pairs_.clear();
  const int n = static_cast<int>(awake_.size());
  if (n < 2) return;
  const float H = s_.interaction * s_.radius;
  const float invH = 1.0f / H;
  const float H2 = H * H;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i : awake_) {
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
      Vec2 p = x_[awake_[k]];
      cx_[k] = std::min(cw - 1, static_cast<int>((p.x - x0) * invH));
      cy_[k] = std::min(ch - 1, static_cast<int>((p.y - y0) * invH));
      cellOf_[k] = cy_[k] * cw + cx_[k];
      ++binStart_[cellOf_[k] + 1];
    }
    for (size_t c = 0; c + 1 < binStart_.size(); ++c) binStart_[c + 1] += binStart_[c];
    fill_.assign(binStart_.begin(), binStart_.end() - 1);
    for (int k = 0; k < n; ++k) order_[fill_[cellOf_[k]]++] = k;
    sorted_.resize(n);
    for (int m = 0; m < n; ++m) sorted_[m] = x_[awake_[order_[m]]];
    auto scan = [&](int m, Vec2 p, int from, int to) {
      for (int o = from; o < to; ++o) {
        Vec2 d = sorted_[o] - p;
        if (d.x * d.x + d.y * d.y < H2) pairs_.push_back({awake_[order_[m]], awake_[order_[o]]});
      }
    };
    for (int m = 0; m < n; ++m) {
      int k = order_[m];
      Vec2 p = sorted_[m];
      int cx = cx_[k], cy = cy_[k], c = cellOf_[k];
      scan(m, p, m + 1, binStart_[c + 1]);
      if (cx + 1 < cw) scan(m, p, binStart_[c + 1], binStart_[c + 2]);
      if (cy + 1 < ch) {
        int up = c + cw;
        int lo = cx > 0 ? up - 1 : up, hi = cx + 1 < cw ? up + 1 : up;
        scan(m, p, binStart_[lo], binStart_[hi + 1]);
      }
    }
    return;
  }
  // Liquid strewn over a huge area: hash the cells instead.
  binStart_.assign(kHashBins + 1, 0);
  for (int k = 0; k < n; ++k) {
    Vec2 p = x_[awake_[k]];
    cx_[k] = FloorInt(p.x * invH);
    cy_[k] = FloorInt(p.y * invH);
    cellOf_[k] = HashCell(cx_[k], cy_[k]);
    ++binStart_[cellOf_[k] + 1];
  }
  for (int b = 0; b < kHashBins; ++b) binStart_[b + 1] += binStart_[b];
  fill_ = binStart_;
  for (int k = 0; k < n; ++k) order_[fill_[cellOf_[k]]++] = k;  // stable: ascending k per bin
  for (int k = 0; k < n; ++k) {
    Vec2 p = x_[awake_[k]];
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
          Vec2 d = x_[awake_[o]] - p;
          if (d.LengthSquared() < H2) pairs_.push_back({awake_[k], awake_[o]});
        }
      }
  }
}

void FluidSolver::Relax(float h) {
  (void)h;
  const float H = s_.interaction * s_.radius;
  const float invH = 1.0f / H;
  if (rho0Spacing_ != s_.restSpacing * s_.radius || rho0Reach_ != H) {
    rho0Spacing_ = s_.restSpacing * s_.radius;
    rho0Reach_ = H;
    rho0_ = LatticeDensity(rho0Spacing_, H);
  }
  const float rho0 = rho0_;
  rho_.assign(slotCount(), 0);
  rhoNear_.assign(slotCount(), 0);
  pairQ_.resize(pairs_.size());
  pairDir_.resize(pairs_.size());
  for (size_t k = 0; k < pairs_.size(); ++k) {
    auto [i, j] = pairs_[k];
    Vec2 d = x_[j] - x_[i];
    float len = d.Length();
    float q = len * invH;
    if (q >= 1) {
      pairQ_[k] = 1;
      continue;
    }
    pairQ_[k] = q;
    pairDir_[k] = len > 1e-9f ? d / len : Vec2{0, 1};
    float w = 1 - q;
    rho_[i] += w * w;
    rho_[j] += w * w;
    rhoNear_[i] += w * w * w;
    rhoNear_[j] += w * w * w;
  }
  // Pressure pushes apart where the liquid is dense and pulls (cohesion) where it is thin.
  for (int i : awake_) {
    float p = rho_[i] - rho0;
    if (p < 0) p *= s_.cohesion;
    rho_[i] = p * s_.stiffness;
    rhoNear_[i] *= s_.nearStiffness;
  }
  const float maxPush = 0.25f * H;
  for (size_t k = 0; k < pairs_.size(); ++k) {
    float q = pairQ_[k];
    if (q >= 1) continue;
    auto [i, j] = pairs_[k];
    float w = 1 - q;
    float mag = H * (0.5f * (rho_[i] + rho_[j]) * w + 0.5f * (rhoNear_[i] + rhoNear_[j]) * w * w);
    mag = std::clamp(mag, -maxPush, maxPush);
    Vec2 D = pairDir_[k] * (0.5f * mag);
    x_[i] -= D;
    x_[j] += D;
  }
}

void FluidSolver::Viscosity(float h) {
  (void)h;
  // Pair geometry from the relaxation: close enough after the small collision pushes.
  for (size_t k = 0; k < pairs_.size(); ++k) {
    float q = pairQ_[k];
    if (q >= 1) continue;
    const Pair& pr = pairs_[k];
    Vec2 dir = pairDir_[k];
    if (s_.xsph > 0) {
      Vec2 dv = (v_[pr.j] - v_[pr.i]) * (s_.xsph * (1 - q) * 0.5f);
      v_[pr.i] += dv;
      v_[pr.j] -= dv;
    }
    float u = Dot(v_[pr.i] - v_[pr.j], dir);
    lastRelSpeed_ = std::max(lastRelSpeed_, std::fabs(u));
    if (u <= 0) continue;
    float imp = (1 - q) * (s_.viscosity * u + s_.viscosityQuad * u * u);
    imp = std::min(imp, u);  // never reverse the approach
    Vec2 I = dir * (0.5f * imp);
    v_[pr.i] -= I;
    v_[pr.j] += I;
  }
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
    Vec2 a = sh.v[k], b = sh.v[(k + 1) % sh.count];
    Vec2 e = b - a;
    float t = Clamp01(Dot(p - a, e) / std::max(e.LengthSquared(), 1e-12f));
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

// First time in [0,1] the point a + t d touches a circle of radius R around c.
bool RayCircle(Vec2 a, Vec2 d, Vec2 c, float R, float& t) {
  Vec2 m = a - c;
  float A = d.LengthSquared();
  float Bh = Dot(m, d);
  float C = m.LengthSquared() - R * R;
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

// First contact of the segment a->b with the rounded shape; a is outside it.
bool Sweep(const FluidSolver::Shape& sh, Vec2 a, Vec2 b, float& tHit, Vec2& nHit) {
  Vec2 d = b - a;
  float best = 2;
  const float R = sh.R;
  if (sh.count >= 2) {
    for (int k = 0; k < sh.count; ++k) {
      float den = Dot(sh.n[k], d);
      if (den >= 0) continue;
      float dist = Dot(sh.n[k], a - sh.v[k]);
      if (dist < R - 1e-4f) continue;  // behind this face's offset: a corner decides
      float t = std::max(0.0f, (R - dist) / den);
      if (t >= best || t > 1) continue;
      Vec2 c = a + d * t;
      Vec2 v0 = sh.v[k], v1 = sh.v[(k + 1) % sh.count];
      Vec2 e = v1 - v0;
      float s = Dot(c - v0, e);
      if (s < 0 || s > e.LengthSquared()) continue;  // beyond the face: a corner
      best = t;
      nHit = sh.n[k];
    }
  }
  for (int k = 0; k < sh.count; ++k) {
    float t;
    if (RayCircle(a, d, sh.v[k], R, t) && t < best) {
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

}  // namespace

void FluidSolver::Collide(float h, float s0, float s1) {
  // Poses of every shape at both ends of this substep.
  pose0_.resize(shapes_.size());
  pose1_.resize(shapes_.size());
  for (size_t k = 0; k < shapes_.size(); ++k) {
    pose0_[k] = shapes_[k].At(s0);
    pose1_[k] = shapes_[k].At(s1);
  }
  const float margin = s_.radius + 0.1f;
  for (int i : awake_) {
    int g = groupOf_[i];
    if (g < 0) continue;
    const Group& grp = groups_[g];
    Vec2 a = prev_[i];
    Vec2 b = x_[i];
    bool inside = std::min(a.x, b.x) - margin >= grp.lo.x && std::min(a.y, b.y) - margin >= grp.lo.y &&
                  std::max(a.x, b.x) + margin <= grp.hi.x && std::max(a.y, b.y) + margin <= grp.hi.y;
    if (inside) {
      CollideWith(shapes_.data() + grp.firstShape, pose0_.data() + grp.firstShape, pose1_.data() + grp.firstShape,
                  grp.shapeCount, h, a, v_[i], b);
    } else {
      // Pushed out of its block's reach this step: look around it on its own.
      extra_.clear();
      Vec2 lo{std::min(a.x, b.x) - margin - kQueryMargin, std::min(a.y, b.y) - margin - kQueryMargin};
      Vec2 hi{std::max(a.x, b.x) + margin + kQueryMargin, std::max(a.y, b.y) + margin + kQueryMargin};
      GatherShapes(lo, hi, extra_);
      extraPose0_.resize(extra_.size());
      extraPose1_.resize(extra_.size());
      for (size_t k = 0; k < extra_.size(); ++k) {
        extraPose0_[k] = extra_[k].At(s0);
        extraPose1_[k] = extra_[k].At(s1);
      }
      CollideWith(extra_.data(), extraPose0_.data(), extraPose1_.data(), static_cast<int>(extra_.size()), h, a, v_[i], b);
    }
    x_[i] = b;
  }
}

// Moves b (where the particle wants to end, from a) out of every shape it would reach.
void FluidSolver::CollideWith(const Shape* shapes, const Pose* p0, const Pose* p1, int count, float h, Vec2 a,
                              Vec2 vel, Vec2& b) {
  const float mass = particleMass();
  const float fr = Clamp01(s_.friction);
  for (int pass = 0; pass < 2; ++pass) {
    bool moved = false;
    for (int k = 0; k < count; ++k) {
      const Shape& sh = shapes[k];
      Vec2 la = p0[k].ToLocal(a);
      Vec2 lb = p1[k].ToLocal(b);
      if (std::max(la.x, lb.x) < sh.lo.x || std::min(la.x, lb.x) > sh.hi.x || std::max(la.y, lb.y) < sh.lo.y ||
          std::min(la.y, lb.y) > sh.hi.y)
        continue;
      Vec2 q, nrm;
      float dist = Closest(sh, la, q, nrm);
      Vec2 planePoint;
      if (dist < sh.R - 1e-5f) {
        // Started touching: hold it on the side it is on.
        planePoint = q + nrm * sh.R;
      } else {
        float t;
        if (!Sweep(sh, la, lb, t, nrm)) continue;
        planePoint = la + (lb - la) * t;
      }
      float depth = Dot(planePoint - lb, nrm);
      if (depth <= 0) continue;
      Vec2 nb = lb + nrm * depth;
      Vec2 rel = nb - planePoint;
      Vec2 tang = rel - nrm * Dot(rel, nrm);
      nb -= tang * fr;
      Vec2 wb = p1[k].ToWorld(nb);
      Vec2 push = wb - b;
      b = wb;
      moved = true;
      float pushLen = push.Length();
      lastCorrection_ = std::max(lastCorrection_, pushLen);
      if (sh.dynamic) {
        // The same impulse back on the body, where the particle touches it.
        Vec2 J = push * (-mass / h);
        Vec2 at = wb - p1[k].Dir(nrm) * s_.radius;
        // Only a real hit wakes a resting body; the steady press of liquid at rest doesn't.
        Vec2 bodyVel = V(sh.body->GetLinearVelocityFromWorldPoint(B(at)));
        bool hit = Dot(vel - bodyVel, p1[k].Dir(nrm)) < -kWakeSpeed;
        sh.body->ApplyLinearImpulse(B(J), B(at), hit);
      }
    }
    if (!moved) break;
  }
}

}  // namespace bf
