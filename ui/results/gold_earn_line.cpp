/*
 * Builds and plays a brief marker: a level line with a coin and "+10" just above it. The template
 * puts the line on the root and the rest under a child named Label, and adds the component last.
 * Once started, the component runs a single routine that finds those parts, animates them and
 * destroys its own object, so whoever places a marker need not remove it.
 */
#include "ui/results/gold_earn_line.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "ui/kit/art.h"
#include "ui/results/stage_clear_look.h"

namespace bf {

namespace {
constexpr float kHalfWidth = 2.75f;  // just inside the side limits
constexpr float kLabelX = -1.7f;     // left of the cup, which falls down the middle
constexpr int kOrder = 40;           // over the stage and the liquid
constexpr Color kLine = Color::Bytes(255, 200, 61, 210);
constexpr Color kInk = Color::Bytes(240, 150, 20);
}  // namespace

// Done at creation because the marker is moved under the stage afterwards; attaching at start
// would pull it away again.
void UI_goldEarnLine::OnCreate() { AttachToPopupLayer(gameObject()); }

void UI_goldEarnLine::OnStart() { StartRoutine(Live()); }

Routine UI_goldEarnLine::Live() {
  GameObject& self = gameObject();
  if (GameObject* label = self.Find("Label")) {
    // The climb is added to the authored place, so y goes from 0.32 to 0.92.
    TweenLocalPosition(label, label->transform.localPosition + Vec2{0, kRise}, kLife).SetEase(Ease::OutQuad);
    // InExpo holds the colour for most of the life: halfway through, only about 3% of the fade is
    // done, so the number stays readable.
    for (SpriteRenderer* s : label->GetComponentsInChildren<SpriteRenderer>())
      TweenFade(s, [s] { return s->color; }, [s](Color c) { s->color = c; }, 0, kLife).SetEase(Ease::InExpo);
    for (TextMesh* t : label->GetComponentsInChildren<TextMesh>())
      TweenFade(t, [t] { return t->color; }, [t](Color c) { t->color = c; }, 0, kLife).SetEase(Ease::InExpo);
  }
  if (auto* line = self.GetComponent<LineRenderer>())
    TweenFade(line, [line] { return line->color; }, [line](Color c) { line->color = c; }, 0, kLife * 0.8f);
  co_await WaitSeconds(kLife);
  // Comes last, since self must not be touched after it.
  scene().Destroy(&self);
}

Template MakeGoldEarnLineTemplate() {
  return {"GoldEarnLine", [](GameObject& root) {
            auto* line = root.AddComponent<LineRenderer>();
            // The line's points follow the root, so moving the marker to another height carries
            // the line along.
            line->useWorldSpace = false;
            line->SetPositionCount(2);
            line->SetPosition(0, Vec2{-kHalfWidth, 0});
            line->SetPosition(1, Vec2{kHalfWidth, 0});
            line->SetWidth(0.06f);
            line->color = kLine;
            line->sortingOrder = kOrder;

            GameObject* label = root.AddChild("Label");
            label->transform.localPosition = {kLabelX, 0.32f};
            GameObject* coin = label->AddChild("Coin");
            coin->transform.localPosition = {-0.42f, 0};
            coin->transform.localScale = {0.5f, 0.5f};  // the 96-pixel icon is 0.96 m at 100 pixels a metre
            auto* coinSprite = coin->AddComponent<SpriteRenderer>();
            coinSprite->sprite = hudart::Icon("coin", 96);
            coinSprite->sortingOrder = kOrder;
            auto* text = label->AddComponent<TextMesh>();
            text->text = "+10";
            text->color = kInk;
            text->characterSize = 0.42f;
            text->fontStyle = FontStyle::Bold;
            text->anchor = TextAnchor::MiddleLeft;
            text->alignment = TextAlignment::Left;
            text->sortingOrder = kOrder;

            root.AddComponent<UI_goldEarnLine>();
          }};
}

}  // namespace bf
