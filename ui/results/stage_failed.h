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
#include <string>

#include "engine/render/sprite.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

class UI_stageFailed : public Copyable<UI_stageFailed> {
 public:
  // The most recent screen; kept after it is destroyed (the handle then reads false).
  static inline Ref<UI_stageFailed> _liveInstance;

  Ref<UIImage> frame;  // the panel, grown into place by Open
  Ref<UIImage> bg;     // the screen's own full-screen image
  Color initBgColor;
  // What the card says and shows, chosen for how the stage was lost.
  Ref<UIText> title, line;
  Ref<UIImage> picture;
  Sprite spilledPicture, fellPicture;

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

  // The ribbon and the line under the picture for a loss: "SPILLED!" with what was left
  // against what was needed, "MISSED!" for a cup that fell past the goal, or "TIPPED OVER!"
  // for one that fell over on it with enough left.
  struct Words {
    std::string title, line;
    bool fell = false;
  };
  static Words WordsFor(bool fellPastGoal, int water, int minimum, bool tippedOver = false);
  void RemapRefs(const RefRemap& m) override;
};

// The screen as the game authors it, laid out for the 1080 x 1920 reference.
Template MakeStageFailedTemplate();

}  // namespace bf
