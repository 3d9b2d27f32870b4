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

// The trigger that feels the goal hangs this far below the base and stops this far inside
// the base's ends: a cup resting on the goal on one corner of its base feels it while
// tilted up to atan(depth / inset) = 45 degrees, and not when it lies on its side.
constexpr float kBottomDepth = 0.1f;
constexpr float kBottomInset = 0.1f;

// Draw orders: glass behind the liquid, walls and face in front of it.
constexpr int kGlassOrder = 4;
constexpr int kWallOrder = 12;
constexpr int kEyeOrder = 13;

}  // namespace

std::vector<Vec3> CupFillPositions(const CupLook& l) {
  std::vector<Vec3> out;
  for (Vec2 p : CupFillPoints(l.shape)) out.push_back({p.x, p.y, 0});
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

namespace {

// The cup's two pictures, drawn the first time a cup of this look is placed.
struct CupSprites {
  Sprite back, front;
};

std::shared_ptr<const CupSprites> DrawCupSprites(const CupLook& look) {
  auto make = [&](unsigned layer, const char* name) {
    CupPicture pic = DrawCupLayers(look.shape, look.paint, look.liquid, layer, kCupLayerPixelsPerUnit, kCupLayerMargin);
    return Sprite::Create(std::make_shared<const Image>(std::move(pic.image)), kCupLayerPixelsPerUnit, pic.pivot,
                          look.key + "/" + name);
  };
  return std::make_shared<const CupSprites>(CupSprites{make(kCupBack, "glass"), make(kCupFront, "front")});
}

void AddPicture(GameObject& root, const char* name, const Sprite& sprite, int order) {
  auto* r = root.AddChild(name)->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
}

}  // namespace

Template MakeCupTemplate(const CupLook& look) {
  auto sprites = std::make_shared<std::shared_ptr<const CupSprites>>();
  return {"Cup_" + look.key, [look, sprites](GameObject& root) {
            const CupShape& shape = look.shape;
            if (!*sprites) *sprites = DrawCupSprites(look);

            auto* body = root.AddComponent<Rigidbody2D>();
            body->SetAngularDamping(0.4f);

            // Everything solid, one convex piece per child.
            GameObject* walls = root.AddChild("Walls");
            int n = 0;
            for (std::vector<Vec2>& piece : CupSolidPieces(shape)) {
              GameObject* w = walls->AddChild("Piece" + std::to_string(n++));
              auto* pc = w->AddComponent<PolygonCollider2D>();
              pc->SetPoints(std::move(piece));
              pc->SetDensity(shape.density);
              pc->SetFriction(0.7f);
            }
            AddPicture(root, kCupBackName, (*sprites)->back, kGlassOrder);
            AddPicture(root, kCupFrontName, (*sprites)->front, kWallOrder);

            // Inner outline: counts the liquid, touches nothing.
            GameObject* outline = root.AddChild(kCupOutlineName);
            auto* inside = outline->AddComponent<PolygonCollider2D>();
            inside->SetPoints(CupInnerOutline(shape));
            inside->SetIsTrigger(true);
            inside->SetDensity(0);

            // Trigger under the base that feels the goal.
            GameObject* bottom = root.AddChild(kCupBottomName);
            bottom->transform.localPosition = {0, -kCupBase - kBottomDepth / 2};
            auto* feel = bottom->AddComponent<BoxCollider2D>();
            // A narrow foot keeps half its width.
            const float base = CupBaseWidth(shape);
            feel->SetSize({std::max(base - 2 * kBottomInset, base / 2), kBottomDepth});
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

            // The face, in the middle of the bowl and no wider than it.
            const float depth = shape.profile.back().y;
            const float faceY = shape.lift() + depth * (depth < 0.9f ? 0.5f : 0.42f);
            float across = 1e9f;
            for (Vec2 p : shape.profile) across = std::min(across, 2 * p.x);
            GameObject* eye = root.AddChild(kCupEyeName);
            eye->transform.localPosition = {0, faceY};
            const float faceScale = std::clamp(std::max(across, 2 * shape.profile.back().x * 0.8f) / 1.05f, 0.6f, 1.0f);
            eye->transform.localScale = {faceScale, faceScale};
            eye->AddComponent<SpriteRenderer>()->sortingOrder = kEyeOrder;

            auto* cup = root.AddComponent<CupScript>();
            cup->emitter = emitter;
            cup->prenderer = particles;
            cup->cupShape = inside;
            cup->emitterParent = holder;
            cup->bottomEventReceiver = receiver;
            cup->effect = MakeSplashTemplate(look.liquid);
            cup->hasSatEffect = look.splash;

            auto* fill = root.AddComponent<CupFillups>();
            fill->fillups = CupFillPositions(look);
          }};
}

}  // namespace bf
