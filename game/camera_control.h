// The camera rig: fits the orthographic camera to the screen's aspect ratio (again when the
// window is resized) and follows the cup downwards, always at x = 0.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace bf {

class Camera;
class FluidRenderer;
class Transform;

class CameraControl : public Copyable<CameraControl> {
 public:
  static inline CameraControl* _instance = nullptr;
  static inline Ref<Camera> mainCamera;           // on the rig's first child
  static inline Ref<FluidRenderer> fluidRenderer;  // on the main camera's object
  static inline bool isLongScreen = false;         // set once, never cleared

  Ref<GameObject> target;  // what the camera follows
  Vec3 offset;             // not used

  // Aspect ratios (height / width) the fit is defined between.
  static constexpr float kShortAspect = 1.776f;
  static constexpr float kLongAspect = 2.108f;
  static constexpr float kLongScreenAbove = 1.8f;
  static constexpr float kFollow = 0.3f;

  // Orthographic size for a screen, and whether it counts as long.
  static float FitSize(float screenWidth, float screenHeight, bool* isLong = nullptr);

  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemap& m) override { target.Remap(m); }

 private:
  // Fits the camera to the screen as it is now; a resized window is fitted again.
  void Fit();
  int fitWidth_ = 0, fitHeight_ = 0;
};

}  // namespace bf
