/*
 * Fits the canvas to the screen's shape, passes pointer presses on to plain callbacks, sets a
 * label's English text, and asks for runtime permissions. These components share no state and work
 * on their own objects. The canvas fit measures at creation and again when the size changes; the
 * permission prompt checks at creation and either destroys itself or sends one request.
 */
#include "ui/hud/screen_fit.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/device.h"
#include "engine/render/render_service.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_text.h"

namespace bf {

// ---- canvas fit -------------------------------------------------------------------------

void UI_canvasLimiter::OnCreate() { RefreshResolution(); }

void UI_canvasLimiter::RefreshResolution() {
  const RenderService& render = scene().GetService<RenderService>();
  measuredW_ = render.screenWidth();
  measuredH_ = render.screenHeight();
  // A height of 0 gives ratio 0, which counts as a phone and avoids the division.
  const float r = measuredH_ > 0 ? static_cast<float>(measuredW_) / static_cast<float>(measuredH_) : 0;
  lastSavedRatio = r;
  isTabletRatio = r > kTabletRatio;
  // 1080 x 1920 gives 0.5625, so the width is matched (0); 1536 x 2048 gives 0.75, so the height
  // is matched (1).
  if (auto* scaler = gameObject().GetComponent<CanvasScaler>()) scaler->matchWidthOrHeight = isTabletRatio ? 1 : 0;
}

void UI_canvasLimiter::Update() {
  const RenderService& render = scene().GetService<RenderService>();
  // Comparing with the stored size keeps the scaler untouched on frames where nothing changed.
  if (render.screenWidth() != measuredW_ || render.screenHeight() != measuredH_) RefreshResolution();
}

// ---- input relay --------------------------------------------------------------------------

void UI_customInputHandle::OnPointerDown(const PointerData&) {
  if (onButtonDown) onButtonDown();
}

void UI_customInputHandle::OnPointerUp(const PointerData&) {
  if (onButtonUp) onButtonUp();
}

// ---- language -----------------------------------------------------------------------------

void LanguageOverride::OnCreate() {
  if (auto* text = gameObject().GetComponent<UIText>()) text->text = en_text;
}

// ---- permission prompt ----------------------------------------------------------------------

void UI_permissionPopup::OnCreate() {
  Device& device = scene().GetService<Device>();
  // Functions set before creation are kept; the device fills in just the empty ones. The lambdas
  // hold the device by reference, so it must outlive them.
  if (!isGranted) isGranted = [&device](const std::string& n) { return device.IsPermissionGranted(n); };
  if (!request)
    request = [&device](const std::vector<std::string>& names, const auto& granted, const auto& denied,
                        const auto& deniedForGood) { device.RequestPermissions(names, granted, denied, deniedForGood); };
  for (const char* name : {PHONE_STATE, ACCESS_COARSE_LOCATION, WRITE_EXTERNAL_STORAGE})
    if (!isGranted(name)) isPermissionsGranted = false;
  // One missing permission is enough to go on to the request, which then names all three again.
  if (isPermissionsGranted) {
    scene().Destroy(&gameObject());
    return;
  }
  GetPermission();
}

void UI_permissionPopup::MakeCallbacks() {
  // The three callbacks are set together, so a filled onGranted_ means the others are there too
  // and a repeated GetPermission reuses them.
  if (onGranted_) return;
  onGranted_ = [](const std::string&) {
    for (const char* name : {PHONE_STATE, ACCESS_COARSE_LOCATION, WRITE_EXTERNAL_STORAGE}) {
      std::string line = std::string("PP -") + name;
      if (debugLog)
        debugLog(line);
      else
        std::fprintf(stderr, "%s\n", line.c_str());
    }
  };
  onDenied_ = [](const std::string&) {};
  onDeniedForGood_ = [](const std::string&) {};
}

void UI_permissionPopup::GetPermission() {
  MakeCallbacks();
  if (request) request({PHONE_STATE, ACCESS_COARSE_LOCATION, WRITE_EXTERNAL_STORAGE}, onGranted_, onDenied_, onDeniedForGood_);
}

void UI_permissionPopup::OffPopup() { scene().Destroy(&gameObject()); }

}  // namespace bf
