/*
 * What a graphic does unless its subclass overrides it: no kept picture, its rect as bounds and
 * hit area, and a look hash built from its key.
 */
#include "engine/ui/ui_graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace bf {

RectTransform* UIGraphic::rectTransform() const {
  if (!owner()) return nullptr;
  // Looked up again only once the kept pointer is stale; a null result is kept too.
  if (!rectTransform_.Fresh(*owner())) rectTransform_.value = RectTransformOf(owner());
  return rectTransform_.value;
}

bool UIGraphic::LookKey(std::string&, std::shared_ptr<const void>&) const { return false; }

bool UIGraphic::HashLook(DrawHash& hash) const {
  std::string key;
  std::shared_ptr<const void> keep;
  // One false here makes UICanvas::Walk end its survey, leaving the whole canvas's look unknown.
  if (!LookKey(key, keep)) return false;
  hash.Add(key);
  return true;
}

Rect UIGraphic::DrawBounds() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->rect() : Rect{};
}

bool UIGraphic::FillsUnderLater(const UIDrawContext&, int, int) const { return false; }

bool UIGraphic::HitTest(Vec2 local) const {
  RectTransform* rt = rectTransform();
  return rt && rt->rect().Contains(local);
}

// Climbs from obj itself to the top, so one stopping group anywhere on that path refuses.
bool GroupsAllowInteraction(const GameObject& obj) {
  for (const GameObject* o = &obj; o; o = o->parent())
    for (CanvasGroup* g : AllOf<CanvasGroup>(*o))
      if (StopsInteraction(*g)) return false;
  return true;
}

}  // namespace bf
