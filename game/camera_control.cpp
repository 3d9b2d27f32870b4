/*
 * Sizes the orthographic camera to the screen and moves the rig after its target. OnCreate
 * publishes the first child's camera and fluid renderer in statics, then fits; Fit records the
 * screen size it used, which Update compares to decide when to fit again.
 */
#include "game/camera_control.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fluid/fluid_emitter.h"  // the renderer header needs it
#include "engine/fluid/fluid_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "game/game_control.h"

namespace bf {

float CameraControl::FitSize(float w, float h, bool* isLong) {
  float r = w > 0 ? h / w : kShortAspect;
  r = std::min(r, kLongAspect);
  r = std::max(r, kShortAspect);
  if (isLong) *isLong = r > kLongScreenAbove;
  // Linear between the two aspects: 1.776 gives (-1 + 1) * 1.1 + 5.28 = 5.28, 2.108 gives 1.1 +
  // 5.28 = 6.38.
  return ((kLongAspect - r) / -0.332f + 1) * 1.1f + 5.28f;
}

void CameraControl::OnCreate() {
  GameObject* child = gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
  mainCamera = child ? child->GetComponent<Camera>() : nullptr;
  fluidRenderer = child ? child->GetComponent<FluidRenderer>() : nullptr;
  _instance = this;
  Fit();
}

void CameraControl::Fit() {
  const RenderService& render = scene().GetService<RenderService>();
  fitWidth_ = render.screenWidth();
  fitHeight_ = render.screenHeight();
  bool longScreen = false;
  float size = FitSize(static_cast<float>(fitWidth_), static_cast<float>(fitHeight_), &longScreen);
  if (longScreen) isLongScreen = true;
  if (Camera* cam = mainCamera.Get()) cam->orthographicSize = size;
}

void CameraControl::OnDestroy() {
  // A newer rig may already hold the slot; its pointer must stay.
  if (_instance == this) _instance = nullptr;
}

void CameraControl::Update() {
  const RenderService& render = scene().GetService<RenderService>();
  if (render.screenWidth() != fitWidth_ || render.screenHeight() != fitHeight_) Fit();
  GameControl* gc = GameControl::_instance;
  GameObject* t = target.Get();
  if (!t || (gc && gc->isGameover)) return;
  // Closes 0.3 of the gap per update: from 0 towards -10, y becomes -3, then -5.1.
  Vec2 p = Lerp(gameObject().transform.position(), t->transform.position(), kFollow);
  gameObject().transform.SetPosition({0, p.y});
}

}  // namespace bf
