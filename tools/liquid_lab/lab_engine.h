// The lab's reference scene built the way the game builds scenes: objects with physics
// components, a liquid emitter and the liquid surface renderer.
#pragma once
#include "engine/core/scene.h"
#include "engine/fluid/fluid_emitter.h"
#include "engine/fluid/fluid_renderer.h"
#include "engine/fluid/fluid_world.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "tools/liquid_lab/lab_scenes.h"

namespace bf::lab {

struct EngineReference {
  GameObject* cup = nullptr;
  FluidEmitter* emitter = nullptr;
  FluidRenderer* surface = nullptr;
  int Inside() const {
    int n = 0;
    for (Vec2 p : emitter->positions()) {
      Vec2 l = cup->transform.InverseTransformPoint(p);
      n += l.x >= kInnerLo.x && l.x <= kInnerHi.x && l.y >= kInnerLo.y && l.y <= kInnerHi.y ? 1 : 0;
    }
    return n;
  }
};

inline void AddStaticBox(Scene& scene, Vec2 center, Vec2 size, float angle) {
  GameObject* o = scene.CreateObject("Box");
  o->transform.localPosition = center;
  o->transform.localRotation = angle;
  o->AddComponent<BoxCollider2D>()->SetSize(size);
}

// Ground, 20 turned boxes and the dynamic cup with its 100 particles, emitted at once.
inline EngineReference BuildEngineReference(Scene& scene) {
  scene.GetService<FluidWorld>();  // physics first, then the liquid
  AddStaticBox(scene, {0, -14}, {6, 0.4f}, 0);
  for (int i = 0; i < 20; ++i)
    AddStaticBox(scene, {static_cast<float>((37 * i) % 50) / 10 - 2.5f, -1 - 0.6f * i}, {0.7f, 0.16f},
                 ((i % 5) - 2) * 0.2f);
  EngineReference r;
  r.cup = scene.CreateObject("Cup");
  r.cup->transform.localPosition = {0, 1};
  r.cup->SetActive(false);  // built whole, then switched on
  r.cup->AddComponent<Rigidbody2D>()->SetGravityScale(0.6f);
  for (const BoxPiece& p : kCupPieces) {
    auto* c = r.cup->AddComponent<BoxCollider2D>();
    c->SetSize(p.half * 2);
    c->SetOffset(p.center);
    c->SetDensity(2);
  }
  GameObject* holder = r.cup->AddChild("Emitter");
  r.emitter = holder->AddComponent<FluidEmitter>();
  for (Vec2 p : CupFill()) r.emitter->cupPos.push_back({p.x, p.y, 0});
  auto* dots = holder->AddComponent<FluidParticleRenderer>();
  r.cup->SetActive(true);
  r.surface = scene.CreateObject("Liquid")->AddComponent<FluidRenderer>();
  r.surface->particleRenderers = {dots};
  return r;
}

}  // namespace bf::lab
