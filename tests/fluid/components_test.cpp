// The liquid as the game uses it: a scene with physics components, an emitter switched on
// with its holder, counts through the emitter, and the renderers drawing into a frame.
#include <gtest/gtest.h>

#include "engine/fluid/fluid_emitter.h"
#include "engine/fluid/fluid_renderer.h"
#include "engine/fluid/fluid_world.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "tools/liquid_lab/lab_scenes.h"

namespace bf {
namespace {

struct CupScene {
  Scene scene{7};
  GameObject* cup = nullptr;
  GameObject* holder = nullptr;
  FluidEmitter* emitter = nullptr;
  PolygonCollider2D* outline = nullptr;

  explicit CupScene(Vec2 at = {0, 0.05f}) {
    GameObject* ground = scene.CreateObject("Ground");
    ground->transform.localPosition = {0, -0.2f};
    ground->AddComponent<BoxCollider2D>()->SetSize({6, 0.4f});
    cup = scene.CreateObject("Cup");
    cup->transform.localPosition = at;
    auto* rb = cup->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0.6f);
    for (const lab::BoxPiece& p : lab::kCupPieces) {
      auto* c = cup->AddComponent<BoxCollider2D>();
      c->SetSize(p.half * 2);
      c->SetOffset(p.center);
      c->SetDensity(2);
    }
    GameObject* o = cup->AddChild("Outline");
    outline = o->AddComponent<PolygonCollider2D>();
    outline->SetPoints({lab::kInnerLo, {lab::kInnerHi.x, lab::kInnerLo.y}, lab::kInnerHi, {lab::kInnerLo.x, lab::kInnerHi.y}});
    outline->SetIsTrigger(true);
    holder = cup->AddChild("Emitter");
    holder->SetActive(false);
    emitter = holder->AddComponent<FluidEmitter>();
    for (Vec2 p : lab::CupFill()) emitter->cupPos.push_back({p.x, p.y, 0});
  }
  FluidSolver& solver() { return scene.GetService<FluidWorld>().solver(); }
};

TEST(FluidEmitter, EmitsEverythingInTheFrameItsHolderTurnsOn) {
  CupScene s;
  s.scene.Tick(1.0f / 60);
  EXPECT_FALSE(s.emitter->emitted());
  EXPECT_EQ(s.emitter->CountInside(*s.outline), 0);  // nothing before the liquid exists
  s.holder->SetActive(true);
  ASSERT_TRUE(s.emitter->emitted());
  ASSERT_EQ(s.emitter->count(), 100);
  EXPECT_EQ(s.emitter->CountInside(*s.outline), 100);
  // At the positions handed to it, in its object's frame (where the cup has settled).
  Vec2 expected = s.holder->transform.TransformPoint({-0.36f, 0.12f});
  EXPECT_NEAR(s.emitter->positions()[0].x, expected.x, 1e-5f);
  EXPECT_NEAR(s.emitter->positions()[0].y, expected.y, 1e-5f);
  for (int f = 0; f < 120; ++f) s.scene.Tick(1.0f / 60);
  EXPECT_EQ(s.emitter->CountInside(*s.outline), 100);
}

TEST(FluidEmitter, TurnedCupEmitsInItsOwnFrameAndReactivationRefills) {
  CupScene s({1, 2});
  s.cup->transform.localRotation = kPi / 2;
  s.holder->SetActive(true);
  Vec2 first = s.emitter->positions()[0];
  EXPECT_NEAR(first.x, 1 - 0.12f, 1e-5f);
  EXPECT_NEAR(first.y, 2 - 0.36f, 1e-5f);
  for (int f = 0; f < 30; ++f) s.scene.Tick(1.0f / 60);  // pours out of the turned cup
  s.holder->SetActive(false);
  s.cup->transform.localRotation = 0;
  s.holder->SetActive(true);
  EXPECT_EQ(s.emitter->CountInside(*s.outline), 100);
}

TEST(FluidWorld, StepsAfterPhysicsSoTheCupCarriesItsLiquid) {
  CupScene s({0, 1.05f});
  s.holder->SetActive(true);
  int least = 100;
  for (int f = 0; f < 240; ++f) {
    s.scene.Tick(1.0f / 60);
    least = std::min(least, s.emitter->CountInside(*s.outline));
  }
  EXPECT_GE(least, 98);  // a 1 m drop onto the ground
  EXPECT_LT(s.cup->transform.position().y, 0.2f);
}

TEST(FluidEmitter, SlotsFollowTheEmittersLife) {
  CupScene s;
  s.holder->SetActive(true);
  int first = s.emitter->firstSlot();
  GameObject* copy = s.scene.Clone(*s.cup);
  FluidEmitter* other = copy->GetComponentInChildren<FluidEmitter>(true);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, s.emitter);
  EXPECT_EQ(other->cupPos.size(), 100u);
  EXPECT_NE(other->firstSlot(), first);  // a copy holds slots of its own
  s.scene.Destroy(s.cup);
  s.scene.Tick(1.0f / 60);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(s.solver().state(first + k), ParticleState::Free);
  // A new cup takes the freed slots again, so the slot array stays as small as the cups.
  CupScene* none = nullptr;
  (void)none;
  GameObject* again = s.scene.CreateObject("Again");
  auto* e = again->AddComponent<FluidEmitter>();
  EXPECT_EQ(e->firstSlot(), first);
}

TEST(FluidRenderer, DrawsATintedSmoothBodyOnlyWhereTheLiquidIs) {
  CupScene s;
  GameObject* cam = s.scene.CreateObject("Camera");
  auto* pr = s.holder->AddComponent<FluidParticleRenderer>();
  auto* fr = cam->AddComponent<FluidRenderer>();
  fr->particleRenderers = {pr};
  fr->color = Color{0.9f, 0.1f, 0.1f, 1};
  Canvas canvas;
  canvas.Resize(200, 200);
  canvas.Clear(Color::White());
  Affine2 view;  // 100 px a metre, (0, 0.8) at the middle
  view.a = {100, 0};
  view.b = {0, -100};
  view.t = {100, 180};
  fr->Draw(canvas, view);
  EXPECT_EQ(canvas.image().pixels[100 * 200 + 100], 0xFFFFFFFFu) << "drew before the liquid was emitted";
  s.holder->SetActive(true);
  fr->Draw(canvas, view);
  auto px = [&](int x, int y) { return canvas.image().pixels[static_cast<size_t>(y) * 200 + x]; };
  uint32_t mid = px(100, 120);  // world (0, 0.6): deep in the liquid
  EXPECT_GT(mid & 0xFF, 150u);
  // Translucent: tinted, yet the white behind still shows through.
  EXPECT_LT((mid >> 8) & 0xFF, 140u);
  EXPECT_GT((mid >> 8) & 0xFF, 40u);
  EXPECT_EQ(px(10, 10), 0xFFFFFFFFu);    // far outside: untouched
  EXPECT_EQ(px(100, 195), 0xFFFFFFFFu);  // under the cup's floor
  // A smooth edge: along a row through the liquid, blended pixels sit between in and out,
  // and inside the surface there are no holes between the particles.
  int partial = 0, holes = 0;
  for (int x = 0; x < 200; ++x) {
    uint32_t g = (px(x, 120) >> 8) & 0xFF;
    if (g > 150 && g < 230) ++partial;
    if (x > 70 && x < 130 && g > 200) ++holes;
  }
  EXPECT_GE(partial, 2);
  EXPECT_EQ(holes, 0);
  // Colour follows the material colour.
  fr->color = Color{0.1f, 0.3f, 0.95f, 1};
  fr->Draw(canvas, view);
  EXPECT_GT((px(100, 120) >> 16) & 0xFF, 150u);
}

TEST(FluidRenderer, DotsOnlyWhenAskedAndNothingForAMissingEmitter) {
  CupScene s;
  s.holder->SetActive(true);
  auto* pr = s.holder->AddComponent<FluidParticleRenderer>();
  Canvas canvas;
  canvas.Resize(100, 100);
  canvas.Clear(Color::White());
  Affine2 view;
  view.a = {50, 0};
  view.b = {0, -50};
  view.t = {50, 90};
  pr->Draw(canvas, view);
  EXPECT_EQ(std::count(canvas.image().pixels.begin(), canvas.image().pixels.end(), 0xFFFFFFFFu), 100 * 100);
  pr->showDots = true;
  pr->Draw(canvas, view);
  EXPECT_LT(std::count(canvas.image().pixels.begin(), canvas.image().pixels.end(), 0xFFFFFFFFu), 100 * 100);
  FluidRenderer* fr = s.scene.CreateObject("Cam")->AddComponent<FluidRenderer>();
  fr->particleRenderers = {pr};
  s.scene.Destroy(s.cup);
  s.scene.Tick(1.0f / 60);
  EXPECT_TRUE(fr->Gather().empty());
}

}  // namespace
}  // namespace bf
