/*
 * Centres a star line, labels it, and on trigger contact asks the GameControl whether its star
 * counts, hiding the star sprite when it does.
 */
#include "game/point_line_handler.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "game/game_control.h"

namespace bf {

void PointLineHandler::OnCreate() {
  Vec2 p = gameObject().transform.position();
  gameObject().transform.SetPosition({0, p.y});
}

void PointLineHandler::SetNumber(int num) {
  if (TextMesh* t = number.Get()) t->text = std::to_string(num);
  pointNumber = num;
}

void PointLineHandler::OnTriggerEnter(const Collision&) {
  if (GameControl::_instance && GameControl::_instance->CheckPoint(pointNumber)) AnimStarEarn();
}

void PointLineHandler::AnimStarEarn() {
  // Zero alpha hides the sprite but leaves its object and trigger active, so later contacts still
  // ask CheckPoint.
  if (SpriteRenderer* s = star.Get()) s->color = Color{1, 1, 1, 0};
}

void PointLineHandler::RemapRefs(const RefRemap& m) {
  star.Remap(m);
  me.Remap(m);
  starframe.Remap(m);
  number.Remap(m);
}

}  // namespace bf
