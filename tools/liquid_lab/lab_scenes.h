// Liquid lab scenes over a bare Box2D world: the reference cup, platforms, obstacles, and
// the measurements the lab, the fluid tests and the benchmark share (header only, so each
// of them builds it into its own program).
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/fluid/fluid_solver.h"

namespace bf::lab {

constexpr float kDt = 1.0f / 60;
constexpr int kParticles = 100;

// Cup pieces in the cup's frame: bottom 1.0 x 0.1 at the origin, walls 0.1 x 1.2.
struct BoxPiece {
  Vec2 half, center;
};
constexpr BoxPiece kCupPieces[3] = {{{0.5f, 0.05f}, {0, 0}}, {{0.05f, 0.6f}, {-0.45f, 0.6f}}, {{0.05f, 0.6f}, {0.45f, 0.6f}}};
// The inner outline the game counts against.
constexpr Vec2 kInnerLo{-0.4f, 0.05f}, kInnerHi{0.4f, 1.2f};

// The 100 fill positions in the cup's frame: rows of 8, 0.1 across and 0.09 up.
inline std::vector<Vec2> CupFill() {
  std::vector<Vec2> out;
  for (int i = 0; i < kParticles; ++i) out.push_back({-0.36f + 0.1f * (i % 8), 0.12f + 0.09f * (i / 8)});
  return out;
}

// A cup's worth of new particles at the fill positions moved by `at`; the first slot's index.
inline int FillCup(FluidSolver& fluid, Vec2 at) {
  const int first = fluid.Allocate(kParticles);
  const std::vector<Vec2> fill = CupFill();
  for (int i = 0; i < kParticles; ++i) fluid.Emit(first + i, fill[i] + at, {});
  return first;
}

inline b2Body* AddBox(b2World& w, Vec2 center, Vec2 size, float angle, b2BodyType type = b2_staticBody,
                      float density = 1) {
  b2BodyDef bd;
  bd.type = type;
  bd.position.Set(center.x, center.y);
  bd.angle = angle;
  b2Body* b = w.CreateBody(&bd);
  b2PolygonShape s;
  s.SetAsBox(size.x / 2, size.y / 2);
  b2FixtureDef fd;
  fd.shape = &s;
  fd.density = density;
  fd.friction = 0.4f;
  b->CreateFixture(&fd);
  return b;
}

inline b2Body* AddCup(b2World& w, Vec2 pos, float angle = 0, b2BodyType type = b2_dynamicBody) {
  b2BodyDef bd;
  bd.type = type;
  bd.position.Set(pos.x, pos.y);
  bd.angle = angle;
  bd.gravityScale = 0.6f;
  bd.angularDamping = 0.05f;
  b2Body* b = w.CreateBody(&bd);
  for (const BoxPiece& p : kCupPieces) {
    b2PolygonShape s;
    s.SetAsBox(p.half.x, p.half.y, {p.center.x, p.center.y}, 0);
    b2FixtureDef fd;
    fd.shape = &s;
    fd.density = 2;
    fd.friction = 0.4f;
    b->CreateFixture(&fd);
  }
  // The cup's centre of mass sits on its axis (x = 0), as the game sets it.
  b2MassData md;
  b->GetMassData(&md);
  md.center.x = 0;
  b->SetMassData(&md);
  return b;
}

inline Vec2 ToLocal(const b2Body* b, Vec2 p) {
  b2Vec2 l = b->GetLocalPoint({p.x, p.y});
  return {l.x, l.y};
}

inline bool InsideCup(const b2Body* cup, Vec2 p) {
  Vec2 l = ToLocal(cup, p);
  return l.x >= kInnerLo.x && l.x <= kInnerHi.x && l.y >= kInnerLo.y && l.y <= kInnerHi.y;
}

inline int CountInside(const b2Body* cup, const FluidSolver& f, int first = 0, int count = kParticles) {
  int n = 0;
  for (int i = first; i < first + count; ++i) n += InsideCup(cup, f.position(i)) ? 1 : 0;
  return n;
}

// The reference scene: ground, 20 turned boxes, the dynamic cup with its 100 particles.
struct Reference {
  std::unique_ptr<b2World> world;
  b2Body* cup = nullptr;
  std::vector<b2Body*> obstacles;  // ground first
};

inline Reference MakeReference(FluidSolver& fluid) {
  Reference r;
  r.world = std::make_unique<b2World>(b2Vec2{0, -9.81f});
  r.obstacles.push_back(AddBox(*r.world, {0, -14}, {6, 0.4f}, 0));
  for (int i = 0; i < 20; ++i) {
    float x = static_cast<float>((37 * i) % 50) / 10 - 2.5f;
    r.obstacles.push_back(AddBox(*r.world, {x, -1 - 0.6f * i}, {0.7f, 0.16f}, ((i % 5) - 2) * 0.2f));
  }
  r.cup = AddCup(*r.world, {0, 1});
  fluid.SetWorld(r.world.get());
  FillCup(fluid, {0, 1});
  return r;
}

inline void StepAll(b2World& w, FluidSolver& f) {
  w.Step(kDt, 8, 3);
  f.Step(kDt);
}

// Watches particles against solid bodies: a particle whose centre ever enters a solid
// shape (seen in that body's frame between two steps) has gone through it.
class LeakWatch {
 public:
  void Watch(const b2Body* b) { bodies_.push_back({b, {}, {}}); }
  void Begin(const FluidSolver& f) {
    last_.assign(f.positions().begin(), f.positions().end());
    leaked_.assign(last_.size(), 0);
    for (auto& w : bodies_) Remember(w);
  }
  // After each step.
  void Check(const FluidSolver& f) {
    for (auto& w : bodies_) {
      for (int i = 0; i < f.slotCount(); ++i) {
        if (f.state(i) == ParticleState::Free) continue;
        b2Vec2 a = b2MulT(w.before, b2Vec2{last_[i].x, last_[i].y});
        Vec2 cur = f.position(i);
        b2Vec2 b = b2MulT(w.body->GetTransform(), b2Vec2{cur.x, cur.y});
        for (const b2Fixture* fx = w.body->GetFixtureList(); fx; fx = fx->GetNext())
          if (!fx->IsSensor() && Crosses(*fx->GetShape(), a, b)) leaked_[i] = 1;
      }
      Remember(w);
    }
    last_.assign(f.positions().begin(), f.positions().end());
  }
  // Whether the segment a->b (in the body's frame) meets the inside of the shape, or
  // crosses an edge.
  static bool Crosses(const b2Shape& shape, b2Vec2 a, b2Vec2 b) {
    switch (shape.GetType()) {
      case b2Shape::e_polygon:
        return Crosses(static_cast<const b2PolygonShape&>(shape), a, b);
      case b2Shape::e_circle: {
        auto& c = static_cast<const b2CircleShape&>(shape);
        b2Vec2 d = b - a;
        float t = std::clamp(b2Dot(c.m_p - a, d) / std::max(b2Dot(d, d), 1e-12f), 0.0f, 1.0f);
        return b2Distance(a + t * d, c.m_p) < c.m_radius - 1e-4f;
      }
      case b2Shape::e_edge: {
        auto& e = static_cast<const b2EdgeShape&>(shape);
        return SegmentsCross(a, b, e.m_vertex1, e.m_vertex2);
      }
      case b2Shape::e_chain: {
        auto& ch = static_cast<const b2ChainShape&>(shape);
        for (int k = 0; k + 1 < ch.m_count; ++k)
          if (SegmentsCross(a, b, ch.m_vertices[k], ch.m_vertices[k + 1])) return true;
        return false;
      }
      default:
        return false;
    }
  }
  int leaked() const { return static_cast<int>(std::count(leaked_.begin(), leaked_.end(), 1)); }

 private:
  struct Watched {
    const b2Body* body;
    b2Transform before;
    int pad;
  };
  static void Remember(Watched& w) { w.before = w.body->GetTransform(); }
  static bool SegmentsCross(b2Vec2 a, b2Vec2 b, b2Vec2 c, b2Vec2 d) {
    auto side = [](b2Vec2 p, b2Vec2 q, b2Vec2 r) { return b2Cross(q - p, r - p); };
    float s1 = side(c, d, a), s2 = side(c, d, b), s3 = side(a, b, c), s4 = side(a, b, d);
    return ((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0));
  }
  // Whether the segment a->b meets the inside of the convex polygon (Cyrus-Beck clip).
  static bool Crosses(const b2PolygonShape& s, b2Vec2 a, b2Vec2 b) {
    float lo = 0, hi = 1;
    b2Vec2 d = b - a;
    const float skin = 1e-4f;  // touching the outline is not entering
    for (int k = 0; k < s.m_count; ++k) {
      float num = b2Dot(s.m_normals[k], s.m_vertices[k] - a) - skin;
      float den = b2Dot(s.m_normals[k], d);
      if (den == 0) {
        if (num < 0) return false;
      } else if (den < 0) {
        lo = std::max(lo, num / den);
      } else {
        hi = std::min(hi, num / den);
      }
      if (lo > hi) return false;
    }
    return true;
  }
  std::vector<Watched> bodies_;
  std::vector<Vec2> last_;
  std::vector<uint8_t> leaked_;
};

// Positions as raw bits, for run-to-run comparison.
inline std::vector<uint32_t> Bits(const FluidSolver& f) {
  std::vector<uint32_t> out;
  for (Vec2 p : f.positions()) {
    uint32_t x, y;
    std::memcpy(&x, &p.x, 4);
    std::memcpy(&y, &p.y, 4);
    out.push_back(x);
    out.push_back(y);
  }
  return out;
}

}  // namespace bf::lab
