/*
 * Runs the stage-failed screen from its entrance to its exit. OnCreate makes the backdrop
 * transparent, OnStart words the loss recorded in GameControl::lastLoss and starts Opening, which
 * fades the backdrop in and then grows the panel through Open. Retry and ToTitle prepare what
 * comes next and destroy the screen's object last.
 */
#include "ui/results/stage_failed.h"

#include <algorithm>

#include "data/data_control.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_tweens.h"
#include "game/game_control.h"
#include "services/social_control.h"
#include "ui/hud/ui_control.h"
#include "ui/results/stage_clear_look.h"

namespace bf {

void UI_stageFailed::OnCreate() {
  _liveInstance = this;
  AttachToPopupLayer(gameObject());
  bg = gameObject().GetComponent<UIImage>();
  if (UIImage* b = bg.Get()) {
    // Saved before the alpha is cleared, because Opening fades back to this colour.
    initBgColor = b->color;
    b->color.a = 0;
  }
}

void UI_stageFailed::OnStart() {
  if (GameControl* gc = GameControl::_instance) {
    const Words w = WordsFor(gc->lastLoss.fellPastGoal, gc->lastLoss.water, gc->lastLoss.minimum, gc->lastLoss.tippedOver);
    if (UIText* t = title.Get()) t->text = w.title;
    if (UIText* t = line.Get()) t->text = w.line;
    if (UIImage* p = picture.Get()) p->sprite = w.fell ? fellPicture : spilledPicture;
  }
  StartRoutine(Opening());
}

UI_stageFailed::Words UI_stageFailed::WordsFor(bool fellPastGoal, int water, int minimum, bool tippedOver) {
  // Tipping over counts only together with fellPastGoal, so it is tested first. fell stays false,
  // which picks the picture of the cup lying on its side.
  if (tippedOver && fellPastGoal) return {"TIPPED OVER!", "The cup fell over on the goal. Again?"};
  if (fellPastGoal) {
    return {"MISSED!",
            water >= 100 ? "Full to the brim, but it fell past the goal" : "The cup fell past the goal. Again?", true};
  }
  const std::string left = std::to_string(std::max(0, water)) + "% left, " + std::to_string(minimum) + "% needed";
  if (water <= 0) return {"SPILLED!", "Every drop spilled. Try again?"};
  // With 60 needed, 57 left still reads "So close!" and 56 gets the bare figures. The empty cup is
  // handled above, so a minimum of 3 or less can't call it close.
  if (water >= minimum - 3) return {"SPILLED!", "So close! " + left};
  return {"SPILLED!", left};
}

void UI_stageFailed::RemapRefs(const RefRemap& m) {
  frame.Remap(m);
  bg.Remap(m);
  title.Remap(m);
  line.Remap(m);
  picture.Remap(m);
}

Routine UI_stageFailed::Opening() {
  co_await GameControl::wfInstance;
  // The fade isn't awaited, so the panel's wait runs alongside it: dark at 0.4 s, panel moving
  // from 1.0 s to 1.3 s.
  if (UIImage* b = bg.Get()) TweenColor(b, initBgColor, kFadeTime);
  co_await WaitSeconds(kPanelWait);
  Open();
}

void UI_stageFailed::Open() {
  RectTransform* rt = frame ? frame->rectTransform() : nullptr;
  if (!rt) return;
  TweenAnchoredY(rt, kOpenY, kOpenTime).SetEase(Ease::OutExpo);
  TweenSize(rt, {rt->sizeDelta.x, kOpenHeight}, kOpenTime).SetEase(Ease::OutExpo);
}

// A screen already on its way out (two taps in one frame) does nothing more.
void UI_stageFailed::Retry() {
  if (!gameObject().IsAlive()) return;
  if (SocialControl* social = SocialControl::_instance) social->HideMixView();
  GameControl* gc = GameControl::_instance;
  if (gc) {
    if (gc->isInfiniteMode)
      gc->ReplayInfiniteModeFromLastOffset();
    else
      gc->SetStage(DataControl::USER_DATA.lastTryStage);
  }
  if (UIControl* ui = UIControl::_instance) ui->HideGamestarter();
  // Comes after the stage is put back, so play begins on the reloaded one.
  if (gc) gc->GameStart();
  scene().Destroy(&gameObject());
}

void UI_stageFailed::ToTitle() {
  if (!gameObject().IsAlive()) return;
  if (SocialControl* social = SocialControl::_instance) social->HideMixView();
  // Unlike Retry, this loads lastTryStage in infinite mode too and starts no game.
  if (GameControl* gc = GameControl::_instance) gc->SetStage(DataControl::USER_DATA.lastTryStage);
  if (UIControl* ui = UIControl::_instance) ui->ShowStageList();
  scene().Destroy(&gameObject());
}

}  // namespace bf
