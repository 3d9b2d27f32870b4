#include "game/touch_effect.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/art.h"
#include "engine/render/sprite.h"

#include <cmath>
#include <string>

namespace bf {

void TouchEffect::Update() {
  timestack += scene().time.deltaTime;
  if (timestack < deltaTime) return;
  timestack = 0;
  ++sheetIndex;
  if (sheetIndex > static_cast<int>(fireSprite.size()) - 1) {
    scene().Destroy(&gameObject());
    return;
  }
  if (SpriteRenderer* r = render.Get()) r->sprite = fireSprite[sheetIndex];
}

Template MakeTouchEffectTemplate() {
  return {"TouchEffect", [](GameObject& root) {
            constexpr int kFrames = 6, kSize = 96;
            auto* fx = root.AddComponent<TouchEffect>();
            auto* sr = root.AddComponent<SpriteRenderer>();
            sr->sortingOrder = 20;
            for (int f = 0; f < kFrames; ++f) {
              std::string name = "touch-burst-" + std::to_string(f);
              auto img = ArtLibrary::Get().Shape(name, kSize, kSize, [f] {
                // A star that opens and thins out, with a ring around it.
                Canvas c(kSize, kSize);
                c.Clear(Color::Clear());
                float t = (f + 1) / static_cast<float>(kFrames);
                Color glow{1, 0.95f, 0.7f, 1 - 0.75f * t};
                Vec2 mid{kSize / 2.0f, kSize / 2.0f};
                auto star = art::StarPoints(mid, kSize * (0.2f + 0.28f * t), kSize * (0.07f + 0.05f * t), 8);
                c.FillPolygon(star, glow);
                auto ring = art::CirclePoints(mid, kSize * (0.18f + 0.3f * t));
                c.StrokePolyline(ring, 2 + 3 * (1 - t), glow.WithAlpha(glow.a * 0.8f), true);
                return c.image();
              });
              fx->fireSprite.push_back(Sprite::Create(img, kSize / 0.7f, {0.5f, 0.5f}, name));
            }
            sr->sprite = fx->fireSprite.front();
            fx->render = sr;
          }};
}

}  // namespace bf
