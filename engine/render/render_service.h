// The scene's drawing server: world drawables through the camera, then screen drawables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/canvas.h"

namespace bf {

class Camera;

enum class DrawSpace { World, Screen };

// Everything a frame's drawing depends on, folded into 64 bits (FNV-1a).
struct DrawHash {
  uint64_t value = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) value = (value ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& v) {
    Add(&v, sizeof v);
  }
  void Add(const std::string& s) {
    Add(s.size());
    Add(s.data(), s.size());
  }
};

// Implemented by components that draw (sprites, lines, world texts, liquid, UI canvases).
class Drawable {
 public:
  virtual ~Drawable() = default;
  // worldToPixel maps world units to canvas pixels (identity for Screen drawables).
  virtual void Draw(Canvas& canvas, const Affine2& worldToPixel) = 0;
  // Lower draws first; equal orders draw in registration order.
  virtual int SortOrder() const { return 0; }
  // Within one order, farther (larger depth, the transform's z) draws first; default 0.
  virtual float SortDepth() const { return 0; }
  // Whether the last Draw put opaque pixels on every pixel of the canvas (from where it
  // began drawing): what lies beneath it could not be seen. Default: never.
  virtual bool CoveredCanvas() const { return false; }
  // Set before Draw: it may leave out its own parts beneath what covered the canvas last
  // frame (CoveredCanvas then says whether that still held).
  virtual void SetSkipHidden(bool) {}
  // Folds everything its next Draw (with skipHidden as given) would depend on into hash;
  // false when it cannot tell, and then every frame is drawn. Default: cannot tell.
  virtual bool HashFrame(DrawHash&, bool /*skipHidden*/) { return false; }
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
  // Cameras call these from OnEnable / OnDisable: the newest enabled camera is main; when
  // the main one leaves, the newest remaining one takes over (none: world is not drawn).
  void AddCamera(Camera* c);
  void RemoveCamera(Camera* c);
  bool IsRegistered(const Drawable* d) const;
  size_t drawableCount() const;
  // Draws one frame: clear with the camera's background, world, then screen. Takes the
  // canvas size as the screen size first, so cameras map to the frame being drawn. What
  // was wholly covered by an opaque drawable last frame is left out (the clear too) as long
  // as that drawable still covers the canvas; the frame is drawn again in full when not.
  void Render(Canvas& canvas);
  // When set (the window), a frame whose drawables all tell their look, and whose looks are
  // those of the frame before, is not drawn again: the canvas already holds it.
  bool skipUnchanged = false;
  // Whether the last Render left the canvas as it was.
  bool lastUnchanged() const { return unchanged_; }
  // Without a camera the frame clears to this.
  Color fallbackBackground = Color::Black();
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
  std::vector<Entry> drawing_;  // the sorted list of the frame being drawn
  std::vector<Camera*> cameras_;
  uint64_t seq_ = 0;
  bool rendering_ = false;
  Camera* camera_ = nullptr;
  int width_ = 540, height_ = 960;
  const Drawable* cover_ = nullptr;  // covered the canvas last frame
  bool unchanged_ = false;
  bool haveLook_ = false;
  uint64_t lastLook_ = 0;
  bool SameAsLastFrame(const Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel);
  void DrawFrom(Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel);
};

}  // namespace bf
