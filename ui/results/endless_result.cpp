#include "ui/results/endless_result.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/game_control.h"
#include "services/social_control.h"
#include "ui/hud/ui_control.h"
#include "ui/results/stage_clear_look.h"

namespace bf {

namespace {
UserData& User() { return DataControl::USER_DATA; }
constexpr float kHalfTurn = 3.14159265f;
}  // namespace

void UI_endlessResult::OnCreate() {
  AttachToPopupLayer(gameObject());
  if (UIText* t = myGold.Get()) t->text = std::to_string(User().coins);
}

void UI_endlessResult::OnStart() { StartRoutine(Opening()); }

void UI_endlessResult::RemapRefs(const RefRemap& m) {
  meters.Remap(m);
  myGold.Remap(m);
  goldText.Remap(m);
  golds.Remap(m);
  revive.Remap(m);
  newRecord.Remap(m);
  rankText.Remap(m);
  rankB.Remap(m);
  bestText.Remap(m);
}

void UI_endlessResult::SetData(float _currentRecord, bool _canRevive, bool _isNewRecord) {
  // A height that is not a number (a broken stored record) counts as none.
  const float height = std::isfinite(_currentRecord) ? _currentRecord : 0.0f;
  recordmeter = static_cast<int>(std::fmin(std::fabs(height), 2e9f));
  isNewRecord = _isNewRecord;
  if (UIText* t = meters.Get()) t->text = "0";
  const float last = User().lastInfinifyRecord;
  ResourceControl* res = ResourceControl::_instance;
  // The rank shown is the previous run's; the arrow says whether this run beat it.
  if (UIText* t = rankText.Get()) t->text = std::to_string(res ? res->GetRankables(last) : 0);
  if (!(height > last))
    if (UIImage* arrow = rankB.Get()) {
      arrow->gameObject().transform.localRotation = kHalfTurn;
      arrow->color = rankDownColor;
    }
  User().lastInfinifyRecord = height;
  rewardgold = recordmeter / 10 * 10;
  // A cup that bounced back up after a payment ends higher than it was paid for: the gold
  // shown is never less than what the run paid.
  if (GameControl* gc = GameControl::_instance)
    if (gc->isInfiniteMode) {
      const int64_t paid = int64_t{gc->lastRewardedMeter} * 10;
      rewardgold = static_cast<int>(std::clamp<int64_t>(paid, rewardgold, INT32_MAX));
    }
  if (SocialControl* social = SocialControl::_instance) {
    const std::string best = FormatGeneral(User().infinityRecord);
    social->LogAttribution("InfinitMode", "Record", best);
    social->LogAnalytics("InfinitMode", "Record", best, true);
  }
  if (UIText* t = goldText.Get()) t->text = std::to_string(rewardgold);
  // The best reads as the stage list writes it: one record, one figure on every screen.
  if (UIText* t = bestText.Get()) t->text = "best " + FormatF1(User().infinityRecord) + "m";
  if (rewardgold <= 0 && golds) golds->SetActive(false);
  if (!_canRevive && revive) revive->SetActive(false);
}

Routine UI_endlessResult::Opening() {
  if (UIText* t = meters.Get()) TweenText(t, std::to_string(recordmeter), kCountTime).SetDelay(kCountDelay);
  co_await WaitSeconds(kCountDelay);
  if (isNewRecord)
    if (UIImage* badge = newRecord.Get()) {
      TweenColor(badge, ResourceControl::colorWhiteFull, kBadgeFade);
      TweenScale(badge, kBadgeScale, kBadgeGrow).SetEase(Ease::InExpo).OnComplete([b = Ref<UIImage>(badge)] {
        if (b) TweenScale(b.Get(), 1.0f, kBadgeSettle).SetEase(Ease::OutExpo);
      });
      co_await WaitSeconds(kBadgeGrow);
    }
  co_await GameControl::wfInstance;
  isOnAnim = false;
}

void UI_endlessResult::Out() {
  if (!isOnAnim) GoldAnim(1);
}

void UI_endlessResult::ReplayFromFirst() {
  if (!isOnAnim) GoldAnim(2);
}

// A screen already on its way out (two taps in one frame) does nothing more.
void UI_endlessResult::GoldAnim(int _endType) {
  if (!gameObject().IsAlive() || (_endType != 1 && _endType != 2)) return;
  scene().Destroy(&gameObject());
  GameControl* gc = GameControl::_instance;
  UIControl* ui = UIControl::_instance;
  if (_endType == 1) {
    if (gc) gc->SetStage(User().lastTryStage);
    if (ui) ui->ShowStageList();
  } else {
    if (gc) gc->SetInfiniteStage();
    if (ui) ui->HideGamestarter();
    if (gc) gc->GameStart();
  }
  if (SocialControl* social = SocialControl::_instance) social->ShowInterstitial();
}

void UI_endlessResult::Replay() {
  if (isOnAnim || !gameObject().IsAlive()) return;
  // A second tap asks for a video again: the ads keep only the latest answer's callback.
  if (revive_) revive_.Stop();
  revive_ = StartRoutine(ReviveRoutine());
}

Routine UI_endlessResult::ReviveRoutine() {
  co_await WaitSeconds(kReviveWait);
  SocialControl* social = SocialControl::_instance;
  if (!social) co_return;
  reviveEnded_ = reviveRewarded_ = false;
  // An answer that comes after the screen is gone finds nothing to revive.
  social->ShowRewarded([self = Ref<UI_endlessResult>(this)](bool rewarded) {
    if (!self) return;
    self->reviveEnded_ = true;
    if (rewarded) self->reviveRewarded_ = true;
  });
  while (!reviveEnded_) co_await NextFrame();
  if (!reviveRewarded_) co_return;
  if ((social = SocialControl::_instance)) {
    social->LogAttribution("ShowAD", "RewardAds", "InfinityMode_Revive");
    social->LogAnalytics("ShowAD", "RewardAds", "InfinityMode_Revive", true);
  }
  GameControl* gc = GameControl::_instance;
  if (gc) gc->ReplayInfiniteModeFromLastOffset();
  if (UIControl* ui = UIControl::_instance) ui->HideGamestarter();
  if (gc) gc->GameStart();
  scene().Destroy(&gameObject());
}

}  // namespace bf
