// Tweens of UI properties, on top of the generic tweens of engine/tween.
// Each ends silently when its component is destroyed.
#pragma once
#include <string>

#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

TweenHandle TweenAnchoredPosition(RectTransform* rt, Vec2 to, float duration);
TweenHandle TweenAnchoredX(RectTransform* rt, float x, float duration);
TweenHandle TweenAnchoredY(RectTransform* rt, float y, float duration);
// Tweens sizeDelta (the size, for point anchors).
TweenHandle TweenSize(RectTransform* rt, Vec2 to, float duration);
// Colour of an image or a text.
TweenHandle TweenColor(UIGraphic* g, Color to, float duration);
// Only the alpha of an image or a text.
TweenHandle TweenFade(UIGraphic* g, float alpha, float duration);
TweenHandle TweenFillAmount(UIImage* img, float to, float duration);
TweenHandle TweenAlpha(CanvasGroup* group, float alpha, float duration);
// The scrambling text tween: random digits every frame, exactly `to` at the end.
TweenHandle TweenText(UIText* text, std::string to, float duration);

}  // namespace bf
