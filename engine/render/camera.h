// The orthographic camera that looks at the stage; its pose is its object's world transform.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace bf {

class RenderService;

class Camera : public Copyable<Camera> {
 public:
  // Half the visible height in world units (the camera fit sets it from the aspect ratio).
  float orthographicSize = 5;
  Color backgroundColor = Color::Bytes(49, 77, 121);

  // Screen width / height, from the render service's screen size.
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // Screen pixels with the origin at the BOTTOM LEFT, y up (as touches arrive).
  Vec2 WorldToScreenPoint(Vec2 world) const;
  Vec2 ScreenToWorldPoint(Vec2 screen) const;
  // World units to canvas pixels (origin top left, y down), for the current screen size.
  Affine2 WorldToPixel() const;
  Affine2 WorldToPixel(int width, int height) const;
  // The world rectangle in view (axis-aligned bounds when the camera is rotated).
  Rect WorldViewRect() const;
  // Canvas pixels per world unit at the current screen size.
  float PixelsPerUnit() const;

  // The main camera of the current scene's render service, or nullptr.
  static Camera* main();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  RenderService* Service() const;
};

}  // namespace bf
