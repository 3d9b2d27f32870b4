/*
 * Ties UI properties to the generic tweens: each function hands over the component, a lambda that
 * writes the property, the target and the duration, and all but TweenText also a lambda that reads
 * the current value. The lambdas hold raw pointers, so they must not run once the component is
 * gone.
 */
#include "engine/ui/ui_tweens.h"

namespace bf {

TweenHandle TweenAnchoredPosition(RectTransform* rt, Vec2 to, float d) {
  return TweenValue<Vec2>(
      rt, [rt] { return rt->anchoredPosition(); }, [rt](const Vec2& v) { rt->SetAnchoredPosition(v); }, to, d);
}

TweenHandle TweenAnchoredX(RectTransform* rt, float x, float d) {
  return TweenValue<float>(
      rt, [rt] { return rt->anchoredPosition().x; }, [rt](const float& v) { rt->SetAnchoredX(v); }, x, d);
}

TweenHandle TweenAnchoredY(RectTransform* rt, float y, float d) {
  return TweenValue<float>(
      rt, [rt] { return rt->anchoredPosition().y; }, [rt](const float& v) { rt->SetAnchoredY(v); }, y, d);
}

TweenHandle TweenSize(RectTransform* rt, Vec2 to, float d) {
  return TweenValue<Vec2>(
      rt, [rt] { return rt->sizeDelta; }, [rt](const Vec2& v) { rt->sizeDelta = v; }, to, d);
}

TweenHandle TweenColor(UIGraphic* g, Color to, float d) {
  return TweenValue<Color>(
      g, [g] { return g->color; }, [g](const Color& c) { g->color = c; }, to, d);
}

// The five arguments pick the generic overload, so this does not call itself. The setter stores
// the whole colour, so a TweenColor running on the same graphic competes with it.
TweenHandle TweenFade(UIGraphic* g, float alpha, float d) {
  return TweenFade(
      g, [g] { return g->color; }, [g](const Color& c) { g->color = c; }, alpha, d);
}

// Values outside 0..1 are passed on as they are; UIImage limits them when drawing.
TweenHandle TweenFillAmount(UIImage* img, float to, float d) {
  return TweenValue<float>(
      img, [img] { return img->fillAmount; }, [img](const float& v) { img->fillAmount = v; }, to, d);
}

TweenHandle TweenAlpha(CanvasGroup* group, float alpha, float d) {
  return TweenValue<float>(
      group, [group] { return group->alpha; }, [group](const float& v) { group->alpha = v; }, alpha, d);
}

TweenHandle TweenText(UIText* text, std::string to, float d) {
  return TweenScrambleText(
      text, [text](const std::string& s) { text->text = s; }, std::move(to), d);
}

}  // namespace bf
