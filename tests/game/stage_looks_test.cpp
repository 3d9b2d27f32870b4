// Stage pieces tell a tap's target apart: whatever breaks carries its crack whatever its
// kind, what stays does not, and the marks fade with the piece.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/render_service.h"
#include "game/stage_looks.h"

namespace bf {
namespace {

// One plank of a kind drawn alone at 100 pixels per metre.
std::vector<uint32_t> Draw(StageLook look, bool breakable, float fade = 1) {
  Scene scene(1);
  RenderService& render = scene.GetService<RenderService>();
  render.SetScreenSize(300, 100);
  GameObject* cam = scene.CreateObject("Camera");
  cam->transform.z = -10;
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 0.5f;
  camera->backgroundColor = Color::White();
  GameObject* plank = scene.CreateObject("Plank");
  StageLookRenderer* r = AddStageLook(*plank, look, breakable);
  r->SetPolygon({{-1.2f, -0.15f}, {1.2f, -0.15f}, {1.2f, 0.15f}, {-1.2f, 0.15f}});
  r->color = Color{1, 1, 1, fade};
  scene.Tick(1.0f / 60);
  Canvas canvas(300, 100);
  render.Render(canvas);
  return canvas.image().pixels;
}

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

TEST(StageLooks, WhatBreaksCarriesItsCrackOnEveryKind) {
  for (StageLook look : {StageLook::Floating, StageLook::AntiGravity}) {
    SCOPED_TRACE(LookName(look));
    EXPECT_GT(Differing(Draw(look, true), Draw(look, false)), 150) << "a breakable piece looks breakable";
  }
  // The plain kinds differ in colour and marks alike.
  EXPECT_GT(Differing(Draw(StageLook::Breakable, true), Draw(StageLook::Unbreakable, false)), 5000);
  EXPECT_GT(Differing(Draw(StageLook::Goal, false), Draw(StageLook::Unbreakable, false)), 5000);
}

TEST(StageLooks, MarksFadeAwayWithThePiece) {
  const std::vector<uint32_t> gone = Draw(StageLook::Breakable, true, 0);
  for (uint32_t px : gone) ASSERT_EQ(px, PackPremultiplied(Color::White())) << "nothing left of a broken piece";
}

}  // namespace
}  // namespace bf
