// Small screen utilities: the canvas fit for narrow phones and wide tablets, the relay that
// turns pointer down and up on an element into two plain actions, the label that shows its
// authored English wording, and the runtime-permission prompt.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer.h"

namespace bf {

// On the canvas object (beside its CanvasScaler): phones up to 0.57 width / height fit the
// reference width, anything wider (tablets) fits the reference height.
class UI_canvasLimiter : public Copyable<UI_canvasLimiter> {
 public:
  static constexpr float kTabletRatio = 0.57f;
  static inline float lastSavedRatio = 0;
  static inline bool isTabletRatio = false;

  // Measures the screen and sets the scaler.
  void RefreshResolution();

  void OnCreate() override;
  // A desktop window can be resized: a new screen size refreshes the fit.
  void Update() override;

 private:
  int measuredW_ = 0, measuredH_ = 0;
};

// Pointer down and up on this element run two actions its owner sets.
class UI_customInputHandle : public Copyable<UI_customInputHandle>, public PointerDownHandler, public PointerUpHandler {
 public:
  std::function<void()> onButtonDown;
  std::function<void()> onButtonUp;

  void OnPointerDown(const PointerData&) override;
  void OnPointerUp(const PointerData&) override;
};

// Shows the authored English wording on its object's UI text when created.
class LanguageOverride : public Copyable<LanguageOverride> {
 public:
  std::string cn_text;
  std::string en_text;
  void OnCreate() override;
};

// Asks for three runtime permissions when created; gone at once when all are granted.
class UI_permissionPopup : public Copyable<UI_permissionPopup> {
 public:
  static constexpr const char* PHONE_STATE = "android.permission.READ_PHONE_STATE";
  static constexpr const char* ACCESS_COARSE_LOCATION = "android.permission.ACCESS_COARSE_LOCATION";
  static constexpr const char* WRITE_EXTERNAL_STORAGE = "android.permission.WRITE_EXTERNAL_STORAGE";

  // Where the grant lines go (standard error unless a test listens).
  static inline std::function<void(const std::string&)> debugLog;
  // How a permission is checked and requested; the device's own unless set.
  std::function<bool(const std::string&)> isGranted;
  std::function<void(const std::vector<std::string>&, const std::function<void(const std::string&)>&,
                     const std::function<void(const std::string&)>&, const std::function<void(const std::string&)>&)>
      request;

  void GetPermission();
  void OffPopup();
  void OnCreate() override;
  bool permissionsGranted() const { return isPermissionsGranted; }

 private:
  void MakeCallbacks();
  bool isPermissionsGranted = true;
  std::function<void(const std::string&)> onGranted_, onDenied_, onDeniedForGood_;
};

}  // namespace bf
