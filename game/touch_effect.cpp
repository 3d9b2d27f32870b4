/*
 * Plays a short burst animation on a game object and removes the object when the frames run out.
 * The template draws the images, stores them as sprites and links the component to a renderer on
 * the same root, and Update then steps through them on game time. Update raises the index before
 * it shows a frame, so the template has to set the first one itself.
 */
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
  // Time left over is dropped, so a frame lasts at least 0.1 s: with updates of 0.03 s it changes
  // on the fourth, at 0.12 s.
  timestack = 0;
  ++sheetIndex;
  // The cast keeps the bound signed: an empty list gives -1 and the object goes at the first step,
  // where an unsigned 0 - 1 would wrap to a huge number.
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
                // A warm star that opens and thins out inside a widening ring: it reads on
                // every chapter's sky, pale or dark.
                Canvas c(kSize, kSize);
                c.Clear(Color::Clear());
                // t runs from 1/6 to 1, so the ring's radius grows from about 22 to 46 pixels,
                // inside the half canvas of 48, while fade drops from about 0.88 to 0.3.
                float t = (f + 1) / static_cast<float>(kFrames), fade = 1 - 0.7f * t;
                Vec2 mid{kSize / 2.0f, kSize / 2.0f};
                auto ring = art::CirclePoints(mid, kSize * (0.18f + 0.3f * t));
                c.StrokePolyline(ring, 2 + 4 * (1 - t), Color::Bytes(255, 150, 60, static_cast<int>(220 * fade)), true);
                auto star = art::StarPoints(mid, kSize * (0.2f + 0.26f * t), kSize * (0.07f + 0.05f * t), 8);
                c.FillPolygon(star, Color::Bytes(255, 170, 70, static_cast<int>(255 * fade)));
                auto core = art::StarPoints(mid, kSize * (0.12f + 0.16f * t), kSize * (0.05f + 0.03f * t), 8);
                c.FillPolygon(core, Color::Bytes(255, 246, 210, static_cast<int>(255 * fade)));
                return c.image();
              });
              fx->fireSprite.push_back(Sprite::Create(img, kSize / 0.7f, {0.5f, 0.5f}, name));
            }
            sr->sprite = fx->fireSprite.front();
            fx->render = sr;
          }};
}

}  // namespace bf
