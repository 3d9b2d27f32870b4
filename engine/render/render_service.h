// The scene's drawing server: world drawables through the camera, then screen drawables.
#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/canvas.h"

namespace bf {

class Camera;

enum class DrawSpace { World, Screen };

// Implemented by components that draw (sprites, lines, world texts, liquid, UI canvases).
class Drawable {
 public:
  virtual ~Drawable() = default;
  // worldToPixel maps world units to canvas pixels (identity for Screen drawables).
  virtual void Draw(Canvas& canvas, const Affine2& worldToPixel) = 0;
  // Lower draws first; equal orders draw in registration order.
  virtual int SortOrder() const { return 0; }
};

class RenderService : public Service {
 public:
  explicit RenderService(Scene& scene) : scene_(scene) {}
  // Drawables register while active (OnEnable) and leave when inactive (OnDisable / destroy).
  void Register(Drawable* d, DrawSpace space);
  void Unregister(Drawable* d);
  // The camera that world drawables are seen through (the latest enabled one).
  void SetMainCamera(Camera* c) { camera_ = c; }
  Camera* mainCamera() const { return camera_; }
  // Draws one frame: clear with the camera's background, world, then screen.
  void Render(Canvas& canvas);
  // Size of the last frame drawn (the window or screenshot size), for screen fitting.
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  void SetScreenSize(int w, int h) { width_ = w; height_ = h; }

 private:
  struct Entry {
    Drawable* d;
    DrawSpace space;
    uint64_t seq;
  };
  Scene& scene_;
  std::vector<Entry> entries_;
  uint64_t seq_ = 0;
  Camera* camera_ = nullptr;
  int width_ = 540, height_ = 960;
};

}  // namespace bf
