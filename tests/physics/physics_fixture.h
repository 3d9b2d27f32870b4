// Small scenes for the physics tests: boxes, balls, ground, and a frame runner.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace bf::testing_physics {

constexpr float kFrame = 1.0f / 60.0f;

// Each tick is exactly a sixtieth of a second whatever the real time, so 60 frames make one
// simulated second.
inline void Frames(Scene& scene, int frames) {
  for (int i = 0; i < frames; ++i) scene.Tick(kFrame);
}

// Without dynamic the box gets a collider and no Rigidbody2D, which makes it static. The position
// is local to the parent when there is one.
inline GameObject* Box(Scene& scene, const char* name, Vec2 pos, Vec2 size, bool dynamic,
                       GameObject* parent = nullptr) {
  GameObject* o = scene.CreateObject(name, parent);
  o->transform.localPosition = pos;
  if (dynamic) o->AddComponent<Rigidbody2D>();
  o->AddComponent<BoxCollider2D>()->SetSize(size);
  return o;
}

// Unlike Box, this adds a body in every case, so the ball falls once ticked unless the test
// changes its gravity or body type.
inline GameObject* Ball(Scene& scene, const char* name, Vec2 pos, float radius,
                        GameObject* parent = nullptr) {
  GameObject* o = scene.CreateObject(name, parent);
  o->transform.localPosition = pos;
  o->AddComponent<Rigidbody2D>();
  o->AddComponent<CircleCollider2D>()->SetRadius(radius);
  return o;
}

// Every test starts from plain layer settings.
class PhysicsTest : public ::testing::Test {
 protected:
  // The ignored layer pairs are shared by all scenes, so resetting before and after keeps one
  // test's matrix out of the next.
  void SetUp() override { Physics2D::ResetLayerCollisions(); }
  void TearDown() override { Physics2D::ResetLayerCollisions(); }
};

}  // namespace bf::testing_physics
