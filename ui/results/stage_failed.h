// The stage-failed screen: darkens the lost stage, grows its panel into place a moment later,
// and offers two ways out, both reloading lastTryStage (still the lost stage): play it again
// at once, or go back to the stage list with it loaded behind.
//
// Built by MakeStageFailedTemplate (the HUD's `stageFailed` template). Its buttons are live
// from creation on: a tap during the entrance leaves at once.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/template.h"
#include "engine/ui/ui_image.h"

namespace bf {

class UI_stageFailed : public Copyable<UI_stageFailed> {
 public:
  // The most recent screen; kept after it is destroyed (the handle then reads false).
  static inline Ref<UI_stageFailed> _liveInstance;

  Ref<UIImage> frame;  // the panel, grown into place by Open
  Ref<UIImage> bg;     // the screen's own full-screen image
  Color initBgColor;

  static constexpr float kFadeTime = 0.4f;
  static constexpr float kPanelWait = 1.0f;
  static constexpr float kOpenTime = 0.3f;
  static constexpr float kOpenY = 45.6f;
  static constexpr float kOpenHeight = 985;

  void Open();
  void Retry();
  void ToTitle();
  Routine Opening();

  void OnCreate() override;
  void OnStart() override;
  void RemapRefs(const RefRemap& m) override;
};

// The screen as the game authors it, laid out for the 1080 x 1920 reference.
Template MakeStageFailedTemplate();

}  // namespace bf
