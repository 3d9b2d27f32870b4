/*
 * Builds the glow, rays and sparkles that decorate a cup, as one template for each row of a colour
 * table, and keeps the sparkles going once an effect is live. MakeTopGradeEffects walks the table
 * in order and hands each row to EffectOf, which only stores a builder; the objects appear when a
 * template is built. From then on RewardSpin turns the rays and SparkleLoop replays the burst.
 */
#include "ui/collection/cup_effects.h"

#include "engine/core/scene.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "ui/kit/prize_art.h"

namespace bf {

void SparkleLoop::Update() {
  // Enabling zeroes wait_, so the first Update after it fires at once. The wait then restarts from
  // the full interval without carrying the overshoot, so a long frame gives one burst, not
  // several.
  wait_ -= scene().time.deltaTime;
  if (wait_ > 0) return;
  wait_ = every;
  if (auto* burst = gameObject().GetComponent<ParticleBurst>()) burst->Play();
}

namespace {

struct Look {
  Color rays, glow, sparkA, sparkB;
};

Template EffectOf(const Look& look, int index) {
  // The look is captured by value because the builder runs after the table in MakeTopGradeEffects
  // has gone out of scope.
  return {"TopGradeEffect" + std::to_string(index), [look](GameObject& root) {
            auto* rt = root.AddComponent<RectTransform>();
            rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
            rt->sizeDelta = {250, 250};
            GameObject* glow = root.AddChild("Glow");
            glow->AddComponent<RectTransform>()->StretchToParent();
            auto* g = glow->AddComponent<UIImage>();
            g->sprite = rewardart::Glow(256, look.glow);
            // Neither the glow nor the rays take raycasts, so they can't steal the tap meant for
            // the cup.
            g->raycastTarget = false;
            GameObject* rays = root.AddChild("Rays");
            auto* rr = rays->AddComponent<RectTransform>();
            rr->anchorMin = rr->anchorMax = {0.5f, 0.5f};
            rr->sizeDelta = {240, 240};
            auto* r = rays->AddComponent<RayRing>();
            r->rays = 12;
            r->color = look.rays;
            r->raycastTarget = false;
            rays->AddComponent<RewardSpin>()->speed = 0.6f;
            GameObject* sparks = root.AddChild("Sparkles");
            auto* sr = sparks->AddComponent<RectTransform>();
            sr->anchorMin = sr->anchorMax = {0.5f, 0.5f};
            auto* burst = sparks->AddComponent<ParticleBurst>();
            burst->count = 7;
            burst->speed = {60, 160};
            burst->lifetime = {0.6f, 1.1f};
            burst->size = {8, 16};
            burst->gravity = {0, 40};
            burst->drag = 1.5f;
            burst->shrink = true;
            burst->colors = {look.sparkA, look.sparkB, Color::White()};
            sparks->AddComponent<SparkleLoop>();
          }};
}

}  // namespace

std::vector<Template> MakeTopGradeEffects() {
  const Look looks[] = {
      {Color::Bytes(255, 214, 90, 150), Color::Bytes(255, 226, 120, 200), Color::Bytes(255, 200, 60), Color::Bytes(255, 150, 40)},
      {Color::Bytes(120, 230, 255, 150), Color::Bytes(140, 236, 255, 200), Color::Bytes(90, 220, 255), Color::Bytes(180, 140, 255)},
      {Color::Bytes(255, 130, 90, 150), Color::Bytes(255, 160, 110, 200), Color::Bytes(255, 110, 60), Color::Bytes(255, 220, 90)},
      {Color::Bytes(200, 140, 255, 150), Color::Bytes(210, 170, 255, 200), Color::Bytes(190, 120, 255), Color::Bytes(255, 140, 220)},
  };
  std::vector<Template> out;
  int i = 0;
  for (const Look& l : looks) out.push_back(EffectOf(l, i++));
  return out;
}

}  // namespace bf
