/*
 * Converts between world units, canvas pixels and bottom-left screen points for one camera. Point
 * and view-rectangle conversions share WorldToPixel, rebuilt on each call from the owner's
 * transform, orthographicSize and the screen size, so a moved camera needs no refresh. The camera
 * joins the scene's RenderService when enabled and leaves it when disabled or destroyed.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/render_service.h"

namespace bf {

namespace {

// World units to camera-local units: the object's pose without its scale.
Affine2 ViewFromWorld(const GameObject* owner) {
  if (!owner) return {};
  // Scale is fixed at 1, so scaling the object does not zoom the view.
  return Affine2::TRS(owner->transform.position(), owner->transform.rotation(), {1, 1}).Inverse();
}

}  // namespace

RenderService* Camera::Service() const {
  return owner() ? scene().FindService<RenderService>() : nullptr;
}

int Camera::pixelWidth() const {
  RenderService* r = Service();
  // At least 1, so aspect() cannot divide by a zero size.
  return std::max(1, r ? r->screenWidth() : 540);
}

int Camera::pixelHeight() const {
  RenderService* r = Service();
  return std::max(1, r ? r->screenHeight() : 960);
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

float Camera::PixelsPerUnit() const {
  return static_cast<float>(pixelHeight()) / (2.0f * std::max(orthographicSize, 1e-6f));
}

Affine2 Camera::WorldToPixel(int width, int height) const {
  width = std::max(1, width);
  height = std::max(1, height);
  // Height 960 with orthographicSize 5 gives 960 / 10 = 96 pixels per unit.
  float ppu = static_cast<float>(height) / (2.0f * std::max(orthographicSize, 1e-6f));
  // Negative y turns world up into canvas down; the offset centres the camera's position.
  Affine2 pixelFromView{{ppu, 0}, {0, -ppu}, {width * 0.5f, height * 0.5f}};
  return pixelFromView * ViewFromWorld(owner());
}

Affine2 Camera::WorldToPixel() const { return WorldToPixel(pixelWidth(), pixelHeight()); }

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
  Vec2 p = WorldToPixel().Apply(world);
  // On a 960-pixel screen, canvas y 100 becomes 860.
  return {p.x, static_cast<float>(pixelHeight()) - p.y};
}

Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const {
  Vec2 p{screen.x, static_cast<float>(pixelHeight()) - screen.y};
  return WorldToPixel().Inverse().Apply(p);
}

Rect Camera::WorldViewRect() const {
  Affine2 inv = WorldToPixel().Inverse();
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  Vec2 c[4] = {inv.Apply({0, 0}), inv.Apply({w, 0}), inv.Apply({w, h}), inv.Apply({0, h})};
  return BoundsOf(c);
}

Camera* Camera::main() {
  if (!Scene::HasCurrent()) return nullptr;
  RenderService* r = Scene::Current().FindService<RenderService>();
  return r ? r->mainCamera() : nullptr;
}

void Camera::OnEnable() { scene().GetService<RenderService>().AddCamera(this); }

void Camera::OnDisable() {
  if (RenderService* r = Service()) r->RemoveCamera(this);
}

void Camera::OnDestroy() {
  // After OnDisable this repeats the removal, so RemoveCamera must accept an absent camera.
  if (RenderService* r = Service()) r->RemoveCamera(this);
}

}  // namespace bf
