// The endless result: ends a run with the height reached counted up from 0, a badge when it
// is a new best, the rank estimate of the previous run's height with an arrow (up when this
// run went deeper than the previous one, down otherwise), the run's gold (already paid during
// the run) and three ways on: one revive by rewarded video, a new run, or the stage list.
//
// Built by MakeEndlessResultTemplate (the HUD's `infinitePage` template); the HUD's
// OpenInfiniteResult calls SetData at once, before the first frame. The buttons are ignored
// while the opening runs (`isOnAnim`). Leaving for the stage list or a new run gives an
// interstitial its chance; the revive continues the run from its checkpoint.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/template.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

class UI_endlessResult : public Copyable<UI_endlessResult> {
 public:
  // ---- authored (the template's layout) ----
  Ref<UIText> meters;     // the height in whole meters, counted up from "0"
  Ref<UIText> myGold;     // the player's gold total
  Ref<UIText> goldText;   // the run's gold
  Ref<GameObject> golds;  // holds goldText; hidden when the run earned nothing
  Ref<GameObject> revive; // the revive button; hidden once the run was revived
  Ref<UIImage> newRecord; // the new-best badge, transparent until a new best shows it
  Ref<UIText> rankText;
  Ref<UIImage> rankB;     // the rank arrow, pointing up as authored
  Color rankDownColor = Color::Bytes(232, 72, 120);
  Ref<UIText> bestText;   // the best height, "best 57.9m"

  // ---- the screen's own ----
  int recordmeter = 0;
  int rewardgold = 0;
  bool isNewRecord = false;
  bool isOnAnim = true;

  static constexpr float kCountDelay = 0.5f;
  static constexpr float kCountTime = 0.4f;
  static constexpr float kBadgeFade = 0.2f;
  static constexpr float kBadgeGrow = 0.3f;
  static constexpr float kBadgeSettle = 0.1f;
  static constexpr float kBadgeScale = 0.85f;
  static constexpr float kReviveWait = 0.1f;

  void SetData(float _currentRecord, bool _canRevive, bool _isNewRecord);
  void Replay();           // revive
  void ReplayFromFirst();  // a new run
  void Out();              // back to the stage list
  void GoldAnim(int _endType);

  void OnCreate() override;
  void OnStart() override;
  void RemapRefs(const RefRemap& m) override;

 private:
  Routine Opening();
  Routine ReviveRoutine();
  RoutineHandle revive_;
  bool reviveEnded_ = false, reviveRewarded_ = false;  // the latest video's answer
};

// The screen as the game authors it, laid out for the 1080 x 1920 reference.
Template MakeEndlessResultTemplate();

}  // namespace bf
