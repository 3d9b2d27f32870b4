/*
 * Sets up a stage object from its flags, runs the glide of floating ones and plays the break.
 * OnCreate picks the layer, then either starts the floating routine or makes sure a free object
 * has a rigid body. Kill undoes this in steps: it stops the glide, strips the physics, and leaves
 * a fading shell that is destroyed when its tween ends.
 */
#include "game/stage_object_setter.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "game/floating_motion.h"
#include "game/game_control.h"
#include "ui/hud/ui_control.h"

namespace bf {

// Looks the name up first so a layer is defined once; Default asks for slot 0, the others pass -1.
int StageLayer(const char* name) {
  int slot = LayerMask::NameToLayer(name);
  return slot >= 0 ? slot : LayerMask::Define(name, std::string(name) == kLayerDefault ? 0 : -1);
}

void StageObjectSetter::OnCreate() {
  GameObject& go = gameObject();
  // Goal is tested first, so an object flagged both goal and unbreakable lands on the goal layer.
  if (isGoal) go.layer = StageLayer(kLayerGoal);
  else if (isUnbreakable) go.layer = StageLayer(kLayerUnbreakable);
  else go.layer = StageLayer(kLayerBreakable);

  if (isFloatingObject) {
    // Must precede the isFixedObject test below, which would otherwise give a floating object a
    // free body.
    isFixedObject = true;
    floating = StartRoutine(UpdateFloating());
  }
  if (!isFixedObject) {
    Rigidbody2D* rb = go.GetComponent<Rigidbody2D>();
    if (!rb) rb = go.AddComponent<Rigidbody2D>();
    if (isAntiGravity) rb->SetGravityScale(kAntiGravityScale);
  }
}

Routine StageObjectSetter::UpdateFloating() {
  GameObject& go = gameObject();
  Scene& scene = go.scene();
  Rigidbody2D* rb = go.GetComponent<Rigidbody2D>();
  if (rb) rb->Sleep();
  if (go.childCount() < 2) {
    scene.Destroy(&go);
    co_return;
  }
  GameObject* mark1 = go.GetChild(0);
  GameObject* mark2 = go.GetChild(1);
  // Both positions are read before the markers are destroyed; they are children and would
  // otherwise move along with the platform.
  Vec2 p1 = mark1->transform.position();
  Vec2 p2 = mark2->transform.position();
  floatFrom = p1;
  floatTo = p2;
  go.transform.SetPosition({go.transform.position().x, p1.y});
  scene.Destroy(mark1);
  scene.Destroy(mark2);

  FloatingMotion motion = FloatingMotion::Make(p1, p2, floatingSpeed);
  // The way points belong to the stage: when it is moved (endless stages are stacked lower
  // right after they are made), the path moves with it.
  Ref<GameObject> frame(go.parent());
  // The path was computed from the way points at this moment, so only the parent's movement since
  // then is added: a stage lowered by 20 shifts each target by -20.
  const Vec2 frameAtStart = frame ? frame->transform.position() : Vec2{};
  co_await GameControl::wfInstance;
  Ref<Rigidbody2D> body(rb);
  if (body) body->WakeUp();
  for (;;) {
    Vec2 to = motion.Step(scene.time.deltaTime);
    if (frame) to += frame->transform.position() - frameAtStart;
    if (body) body->MovePosition(to);
    else go.transform.SetPosition(to);  // a platform without a body still moves
    co_await GameControl::wfInstance;
  }
}

void StageObjectSetter::Kill() {
  GameObject& go = gameObject();
  Scene& scene = go.scene();
  // The glide loop has no end of its own and would go on moving the shell while it fades.
  if (floating) floating.Stop();
  if (!isFixedObject) {
    // Joints go before the body they are attached to.
    for (DistanceJoint2D* j : go.GetComponentsInChildren<DistanceJoint2D>()) scene.Destroy(j);
    if (Rigidbody2D* rb = go.GetComponent<Rigidbody2D>()) scene.Destroy(rb);
  }
  // The object lives on for kBreakTime, so its colliders go now to keep the fading shell from
  // blocking anything.
  for (Collider2D* c : go.GetComponents<Collider2D>()) scene.Destroy(c);
  go.layer = StageLayer(kLayerDefault);

  // The object is drawn by its outline or by a sprite; either fades.
  const Color gone{1, 1, 1, 0};
  if (auto* shape = go.GetComponent<ShapeRenderer>())
    TweenColor(shape, [shape] { return shape->color; }, [shape](Color c) { shape->color = c; },
               gone, kBreakTime);
  if (auto* sprite = go.GetComponent<SpriteRenderer>())
    TweenColor(sprite, [sprite] { return sprite->color; }, [sprite](Color c) { sprite->color = c; },
               gone, kBreakTime);
  GameObject* self = &go;
  TweenScale(self, kBreakScale, kBreakTime).SetEase(Ease::OutExpo).OnComplete([self, &scene] {
    scene.Destroy(self);
  });
  // The HUD is optional here; without it the break simply has no haptic.
  if (UIControl::_instance) UIControl::_instance->Vibe(UIControl::kHapticLightImpact);
}

}  // namespace bf
