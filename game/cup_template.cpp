#include "game/cup_template.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fluid/fluid_emitter.h"
#include "engine/fluid/fluid_renderer.h"
#include "engine/physics/physics.h"
#include "engine/render/art.h"
#include "engine/render/sprite.h"
#include "game/cup_script.h"
#include "game/physics2d_event_receiver.h"

namespace bf {

namespace {

constexpr int kFillColumns = 10;
constexpr float kFillSpacing = 0.085f;
constexpr float kFillFloorGap = 0.06f;
constexpr float kBottomDepth = 0.08f;  // how far the goal trigger reaches below the floor

// Draw orders: glass behind the liquid, walls and face in front of it.
constexpr int kGlassOrder = 4;
constexpr int kWallOrder = 12;
constexpr int kEyeOrder = 13;

// One wall as a quad from the floor corner to the rim corner, `t` thick, leaning outwards.
std::vector<Vec2> WallQuad(Vec2 base, Vec2 top, float t, float side) {
  Vec2 out{side * t, 0};
  std::vector<Vec2> q{base, base + out, top + out, top};
  if (side < 0) std::reverse(q.begin(), q.end());  // keep counter-clockwise
  return q;
}

}  // namespace

std::vector<Vec2> CupInnerOutline(const CupLook& l) {
  float hb = l.innerWidth / 2, ht = l.topWidth / 2;
  return {{-hb, 0}, {hb, 0}, {ht, l.innerHeight}, {-ht, l.innerHeight}};
}

std::vector<Vec3> CupFillPositions(const CupLook& l) {
  std::vector<Vec3> out;
  out.reserve(CupScript::kParticles);
  const float rowStep = kFillSpacing * 0.8660254f;  // staggered rows pack closer
  for (int i = 0; i < CupScript::kParticles; ++i) {
    int row = i / kFillColumns, col = i % kFillColumns;
    float stagger = (row % 2) ? kFillSpacing * 0.25f : -kFillSpacing * 0.25f;
    float x = (col - (kFillColumns - 1) * 0.5f) * kFillSpacing + stagger;
    float y = kFillFloorGap + row * rowStep;
    // Stay clear of the walls at this height.
    float half = l.innerWidth / 2 + (l.topWidth - l.innerWidth) / 2 * (y / l.innerHeight) - 0.04f;
    x = std::clamp(x, -half, half);
    out.push_back({x, y, 0});
  }
  return out;
}

namespace {

// The splash's spray: plays its frames once and then shows nothing; the killInSec the cup
// gives it removes the object later.
class SplashSpray : public Copyable<SplashSpray> {
 public:
  std::vector<Sprite> frames;
  Ref<SpriteRenderer> render;
  void OnStart() override { StartRoutine(Play()); }
  void RemapRefs(const RefRemap& m) override { render.Remap(m); }

 private:
  Routine Play() {
    for (const Sprite& f : frames) {
      if (render) render->sprite = f;
      co_await WaitSeconds(0.1f);
    }
    if (render) render->SetEnabled(false);
  }
};

}  // namespace

Template MakeSplashTemplate(Color tint) {
  return {"CupSplash", [tint](GameObject& root) {
            // Four frames of a spreading ring of drops.
            auto* spray = root.AddComponent<SplashSpray>();
            auto* sr = root.AddComponent<SpriteRenderer>();
            sr->sortingOrder = kEyeOrder;
            constexpr int kFrames = 4, kSize = 48;
            for (int f = 0; f < kFrames; ++f) {
              std::string name = "cup-splash-" + std::to_string(f);
              auto img = ArtLibrary::Get().Shape(name, kSize, kSize, [f] {
                Canvas c(kSize, kSize);
                c.Clear(Color::Clear());
                float spread = 6 + f * 5.0f, r = 4.5f - f;
                for (int d = 0; d < 6; ++d) {
                  float a = kPi * (0.15f + 0.14f * d);
                  c.FillCircle({kSize / 2 + std::cos(a) * spread, kSize * 0.8f - std::sin(a) * spread},
                               r, Color::White());
                }
                return c.image();
              });
              spray->frames.push_back(Sprite::Create(img, 160, {0.5f, 0.2f}, name));
            }
            sr->sprite = spray->frames.front();
            sr->color = tint;
            spray->render = sr;
          }};
}

Template MakeCupTemplate(const CupLook& look) {
  return {"Cup_" + look.key, [look](GameObject& root) {
            const float hb = look.innerWidth / 2, ht = look.topWidth / 2, h = look.innerHeight;
            const float t = look.wall;

            auto* body = root.AddComponent<Rigidbody2D>();
            body->SetAngularDamping(0.4f);

            // Solid walls and floor (their own children so each is one convex piece).
            GameObject* walls = root.AddChild("Walls");
            auto addWall = [&](const char* name, std::vector<Vec2> pts) {
              GameObject* w = walls->AddChild(name);
              auto* pc = w->AddComponent<PolygonCollider2D>();
              pc->SetPoints(pts);
              pc->SetDensity(2.5f);
              pc->SetFriction(0.7f);
              auto* shape = w->AddComponent<ShapeRenderer>();
              shape->SetPolygon(std::move(pts));
              shape->fillColor = look.rim;
              shape->outlineColor = look.edge;
              shape->outlineWidth = 0.02f;
              shape->sortingOrder = kWallOrder;
            };
            addWall("Floor", {{-hb - t, -t}, {hb + t, -t}, {hb + t, 0}, {-hb - t, 0}});
            addWall("WallLeft", WallQuad({-hb, 0}, {-ht, h}, t, -1));
            addWall("WallRight", WallQuad({hb, 0}, {ht, h}, t, 1));

            // Inner outline: counts the liquid, touches nothing.
            GameObject* outline = root.AddChild(kCupOutlineName);
            auto* shape = outline->AddComponent<PolygonCollider2D>();
            shape->SetPoints(CupInnerOutline(look));
            shape->SetIsTrigger(true);
            shape->SetDensity(0);
            auto* glass = outline->AddComponent<ShapeRenderer>();
            glass->SetPolygon(CupInnerOutline(look));
            glass->fillColor = look.glass;
            glass->sortingOrder = kGlassOrder;

            // Trigger under the floor that feels the goal.
            GameObject* bottom = root.AddChild(kCupBottomName);
            bottom->transform.localPosition = {0, -t - kBottomDepth / 2};
            auto* feel = bottom->AddComponent<BoxCollider2D>();
            feel->SetSize({look.innerWidth * 0.8f, kBottomDepth});
            feel->SetIsTrigger(true);
            feel->SetDensity(0);
            auto* receiver = bottom->AddComponent<Physics2DEventReceiver>();

            // The liquid: emits its 100 particles when the cup's start switches it on.
            GameObject* holder = root.AddChild(kCupEmitterName);
            holder->SetActive(false);
            auto* emitter = holder->AddComponent<FluidEmitter>();
            emitter->capacity = CupScript::kParticles;
            auto* particles = holder->AddComponent<FluidParticleRenderer>();
            particles->emitter = emitter;

            // The face.
            GameObject* eye = root.AddChild(kCupEyeName);
            eye->transform.localPosition = {0, h * 0.45f};
            eye->AddComponent<SpriteRenderer>()->sortingOrder = kEyeOrder;

            auto* cup = root.AddComponent<CupScript>();
            cup->emitter = emitter;
            cup->prenderer = particles;
            cup->cupShape = shape;
            cup->emitterParent = holder;
            cup->bottomEventReceiver = receiver;
            cup->effect = MakeSplashTemplate(look.rim);
            cup->hasSatEffect = look.splash;

            auto* fill = root.AddComponent<CupFillups>();
            fill->fillups = CupFillPositions(look);
          }};
}

}  // namespace bf
