// Positions with their depth: the world z of an object is its own z plus its parents'.
#pragma once
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace bf {

inline float WorldZ(const GameObject& o) {
  float z = 0;
  for (const GameObject* p = &o; p; p = p->parent()) z += p->transform.z;
  return z;
}
inline Vec3 WorldPoint3(const GameObject& o) {
  Vec2 p = o.transform.position();
  return {p.x, p.y, WorldZ(o)};
}
// Places an object at a world point, depth included.
inline void SetWorldPoint3(GameObject& o, Vec3 p) {
  o.transform.SetPosition({p.x, p.y});
  o.transform.z += p.z - WorldZ(o);
}

}  // namespace bf
