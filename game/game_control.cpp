/*
 * Runs a stage from loading to its result. SetStage clears the old stage and builds the next,
 * GameStart places the chosen cup and opens play, and Update turns finished taps into broken or
 * shaken pieces. CheckGameOver then closes play and starts WaitEvaluateStage, which scores the
 * water left after a delay, updates the player's record and hands over to the result screen, logs
 * and ads. The flags isGamePlayable and isGameover let one result through per run, while
 * gamestartTimer holds taps back after a load or a start.
 */
#include "game/game_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fluid/fluid_emitter.h"  // the renderer header needs it
#include "engine/fluid/fluid_renderer.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "game/camera_control.h"
#include "game/sound_control.h"
#include "game/tap_feedback.h"
#include "game/stage_control.h"
#include "game/stage_object_setter.h"
#include "game/stage_space.h"
#include "services/social_control.h"
#include "ui/hud/ui_control.h"

namespace bf {

namespace {

UserData& Record() { return DataControl::USER_DATA; }

void Save() {
  if (DataControl::_instance) DataControl::_instance->WriteUserData();
}

// Zero without the catalogue, so any stage number fails the range check in SetStage. The signed
// result also keeps StageCount() - 1 at -1 in that case instead of wrapping round.
int StageCount() {
  return ResourceControl::_instance ? static_cast<int>(ResourceControl::_instance->stageList.size())
                                    : 0;
}

}  // namespace

void GameControl::OnCreate() {
  // The stage's layers by name (a name already known keeps its slot).
  for (const char* layer : {"OBJ_BREAKABLE", "OBJ_UNBREAKABLE", "OBJ_GOAL"}) LayerMask::Define(layer);
  scene().time.targetFrameRate = 60;
  _instance = this;
}

void GameControl::OnDestroy() {
  // Cleared only while it still points here, so a newer controller that has already registered
  // itself stays reachable.
  if (_instance == this) _instance = nullptr;
}

void GameControl::RemapRefs(const RefRemap& m) {
  _StageParent.Remap(m);
  camera.Remap(m);
  runningStage.Remap(m);
  bgRenderer.Remap(m);
}

void GameControl::OnStart() {
  // A damaged save may name a stage, cup or face the catalogue lacks: bring it inside.
  if (ResourceControl::_instance) ResourceControl::_instance->FitRecord(Record());
  SetStage(Record().lastTryStage);
  if (UIControl::_instance) UIControl::_instance->ShowGamestarter();
}

void GameControl::LogSelectedLooks() {
  SocialControl* social = SocialControl::_instance;
  if (!social) return;
  social->LogAnalytics("StagePlay", "SelectedCup", Record().currentSkin.value_or(""), true);
  social->LogAnalytics("StagePlay", "SelectedFace", Record().currentFace.value_or(""), true);
}

void GameControl::ClearStageParent() {
  GameObject* parent = _StageParent.Get();
  if (!parent) return;
  // Runs from the last child to the first, so the remaining indices stay valid even if a child
  // leaves the parent during the loop.
  for (size_t i = parent->childCount(); i-- > 0;) scene().Destroy(parent->GetChild(i));
}

void GameControl::SetStage(int stagenumber) {
  ResourceControl* res = ResourceControl::_instance;
  if (!res || stagenumber < 0 || stagenumber >= StageCount()) {
    std::fprintf(stderr, "SetStage: no stage %d\n", stagenumber);
    return;
  }
  LogSelectedLooks();
  meterIndicator.reset();
  // Integer division gives each run of kChapterSize stages one background; a chapter beyond the
  // end of bgList keeps the picture already shown.
  size_t bg = static_cast<size_t>(stagenumber / kChapterSize);
  if (bgRenderer && bg < res->bgList.size()) bgRenderer->sprite = res->bgList[bg];
  // A result still waiting out its delay must stop here, or it would score the old run against the
  // new stage.
  if (evalStage) evalStage.Stop();
  ClearStageParent();
  GameObject* stage = scene().Instantiate(res->stageList[stagenumber], _StageParent.Get());
  runningStage = stage->GetComponent<StageControl>();
  if (runningStage) runningStage->SetForNormalMode();
  isGameover = false;
  isGamePlayable = false;
  gamestartTimer = kLoadLock;
  isInfiniteMode = false;
}

// Loads testStage through the same steps, but leaves the background, isGamePlayable and the
// stage's normal-mode setup untouched.
void GameControl::SetStage() {
  meterIndicator.reset();
  if (evalStage) evalStage.Stop();
  ClearStageParent();
  GameObject* stage = scene().Instantiate(testStage, _StageParent.Get());
  runningStage = stage->GetComponent<StageControl>();
  isGameover = false;
  gamestartTimer = kLoadLock;
  isInfiniteMode = false;
}

void GameControl::GameStart() {
  ResourceControl* res = ResourceControl::_instance;
  if (!res) return;
  if (Cups* cup = res->GetCup(Record().currentSkin.value_or(""))) {
    // The liquid takes the cup's colour with alpha forced to 1, whatever alpha the catalogue entry
    // holds.
    if (FluidRenderer* fluid = CameraControl::fluidRenderer.Get())
      fluid->color = Color{cup->waterColor.r, cup->waterColor.g, cup->waterColor.b, 1};
    ChangeCup(cup->cupIngamePrefab);
  }
  isGamePlayable = true;
  // Locks taps again, so the release of the tap that started play does not also break a piece.
  gamestartTimer = kStartLock;
  lockTapDown_ = false;
  const std::string stage = std::to_string(Record().lastTryStage);
  if (SocialControl* social = SocialControl::_instance) {
    social->LogAttribution("Stagestay", "StageNumber", stage);
    social->LogAnalytics("Stagestay", "StageNumber", Record().lastTryStage, true);
  }
}

void GameControl::ChangeCup(const Template& cup) {
  if (runningStage) runningStage->ChangeCup(cup);
}

void GameControl::SetTouchEffect(Vec3 position) {
  ResourceControl* res = ResourceControl::_instance;
  if (!res || !res->touchEffect.build) return;
  GameObject* fx = scene().Instantiate(res->touchEffect, nullptr);
  SetWorldPoint3(*fx, position);
}

void GameControl::Update() {
  if (gamestartTimer > 0) {
    // The frame in which the timer runs out still returns below, so a release in that frame is
    // never handled as a play tap.
    gamestartTimer -= scene().time.deltaTime;
    // A tap while play settles in is counted, so the HUD can answer it (not the one that
    // started play: it went down before).
    const Input& input = scene().GetService<Input>();
    if (isGamePlayable && input.touchCount() > 0) {
      const TouchPhase phase = input.GetTouch(0).phase;
      if (phase == TouchPhase::Began) lockTapDown_ = true;
      if (phase == TouchPhase::Ended && lockTapDown_) {
        ++earlyTaps;
        lockTapDown_ = false;
      }
    }
    return;
  }
  if (!isGamePlayable) return;
  const Input& input = scene().GetService<Input>();
  if (input.touchCount() < 1 || input.GetTouch(0).phase != TouchPhase::Ended) return;
  HandleTap();
}

void GameControl::HandleTap() {
  Camera* cam = CameraControl::mainCamera.Get();
  if (!cam) return;
  const Input& input = scene().GetService<Input>();
  Vec2 point = cam->ScreenToWorldPoint(input.mousePosition());
  // Breakable pieces are looked up first, so one within kTapRadius wins over an unbreakable piece
  // that is just as near.
  Collider2D* hit = Physics2D::OverlapCircle(point, kTapRadius, LayerMask::GetMask("OBJ_BREAKABLE"));
  if (!hit) {
    // What stays answers too, so the player learns it stays.
    if (Collider2D* stays = Physics2D::OverlapCircle(point, kTapRadius, LayerMask::GetMask("OBJ_UNBREAKABLE"))) {
      ShakePiece(stays->gameObject());
      SoundControl::PlayFxSound("thud");
      ++unbreakableTaps;
    }
    return;
  }
  GameObject& obj = hit->gameObject();
  SetTouchEffect({point.x, point.y, WorldZ(obj) - 1});
  // The debris is made from the piece, so this comes before Kill.
  SpawnBreakDebris(scene(), obj, point);
  SoundControl::PlayFxSound("break");
  ++breaks;
  if (auto* setter = obj.GetComponent<StageObjectSetter>()) setter->Kill();
}

void GameControl::CheckTippedOver() {
  // Read before CheckGameOver, which clears isGamePlayable and rewrites lastLoss. The flag is thus
  // set only by the call that really ended the run.
  const bool first = isGamePlayable && !isGameover;
  CheckGameOver(false);
  if (first) lastLoss.tippedOver = true;
}

void GameControl::CheckGameOver(bool win) {
  if (!isGamePlayable || isGameover) return;
  if (!win) lastLoss = {waterInCup >= minWaterDesired, waterInCup, minWaterDesired};
  // A loss is final at once; a win stays open until the delay ends, since water can still spill.
  resultDecided = !win;
  isGameover = true;
  isGamePlayable = false;
  evalStage = StartRoutine(WaitEvaluateStage(win));
}

// Judges the water present after the wait, not at the call. With a minimum of 60, a win reported
// at 62 that drops to 58 takes the losing path.
Routine GameControl::WaitEvaluateStage(bool evalwin) {
  co_await WaitSeconds(kEvaluateDelay);
  UIControl* ui = UIControl::_instance;
  UserData& user = Record();
  // A win that spilt below the minimum while it waited is lost by that spill.
  if (evalwin && waterInCup < minWaterDesired) lastLoss = {false, waterInCup, minWaterDesired};
  resultDecided = true;
  if (ui) ui->HardVibe();

  if (waterInCup >= minWaterDesired && evalwin) {
    const int p = user.lastTryStage;
    int stars = 1;
    if (StageControl* stage = runningStage.Get()) {
      // Each threshold adds a star of its own: with limits of 70 and 90, 80 left in the cup earns
      // two. Without a StageControl a win earns one.
      if (waterInCup >= stage->star2water) ++stars;
      if (waterInCup >= stage->star3water) ++stars;
    }
    // Taken before AddProgress, because the key rule and the result screen need the stars held
    // before this win.
    const int oldstar = user.GetProgress(p);
    user.AddProgress(p, stars);
    if (p < StageCount() - 1) {
      user.lastTryStage = p + 1;
      // Only progress below 0 is raised to 0, so stars already earned on the next stage survive a
      // replay of this one.
      if (user.GetProgress(p + 1) < 0) user.AddProgress(p + 1, 0);
    }
    bool keyEarned = false;
    // A stage that already had three stars gives no key, and a keyWaterDesired of 0 or less turns
    // the key off.
    if (keyWaterDesired > 0 && oldstar <= 2 && waterInCup >= keyWaterDesired) {
      // A fourth key is not kept; a stored count may be anything, up to the int32 end.
      user.keys = std::min(user.keys, kMaxKeys - 1) + 1;
      keyEarned = true;
    }
    if (ui) ui->ShowNext(keyEarned, isVideoChanceStage, stars, oldstar);
    // Uses p because user.lastTryStage may already point to the next stage.
    ReportResult(p, true);
  } else if (isInfiniteMode) {
    bool newRecord = false;
    if (user.infinityRecord < recordableCupPosition) {
      user.infinityRecord = recordableCupPosition;
      Save();
      newRecord = true;
    }
    if (ui) ui->OpenInfiniteResult(std::fabs(recordableCupPosition), newRecord);
  } else {
    if (ui) ui->ShowRestart();
    ReportResult(user.lastTryStage, false);
  }
  Save();
}

// The result's log lines and ads: from stage 5 an interstitial first, then the mix view
// (small at the bottom after a win, big in the centre after a loss).
void GameControl::ReportResult(int stage, bool won) {
  SocialControl* social = SocialControl::_instance;
  if (!social) return;
  social->LogAttribution("Stageresult", EventParams{{"stagecode", std::to_string(stage)},
                                                    {"result", won ? "success" : "lose"}});
  social->LogAnalytics(won ? "StageResult_Win" : "StageResult_Lose", "StageNumber", stage, true);
  const int view = won ? 2 : 1;
  if (stage < kFirstAdStage) {
    social->ShowMixViewInt(view);
    return;
  }
  // The ad may close after this controller is gone; the Ref is tested then, where a plain this
  // could dangle.
  Ref<GameControl> self(this);
  social->ShowInterstitial([self, view](bool) {
    if (self) self->DelayShowBanner(view);
  });
}

// Points count from 1 and the HUD's stars from 0, so point 1 lights star 0. Below the minimum
// water nothing lights.
bool GameControl::CheckPoint(int pointnumber) {
  if (waterInCup < minWaterDesired) return false;
  if (UIControl::_instance) UIControl::_instance->StarEarned(pointnumber - 1);
  return true;
}

Routine GameControl::DelayBanner(int bannertype) {
  co_await WaitSeconds(kBannerDelay);
  if (SocialControl::_instance) SocialControl::_instance->ShowMixViewInt(bannertype);
}

void GameControl::DelayShowBanner(int bannertype) { bannerWaiter = StartRoutine(DelayBanner(bannertype)); }

// Cancels a banner still waiting out its delay; one already shown is not affected.
void GameControl::CheckCloseBannerCoroutine() {
  if (bannerWaiter) bannerWaiter.Stop();
  bannerWaiter = RoutineHandle();
}

// The action is taken by value so that the coroutine owns it across the wait; a reference could
// outlive the caller's function.
Routine GameControl::DelayAction(std::function<void()> action) {
  co_await WaitSeconds(kDelayFuncTime);
  if (action) action();
}

void GameControl::DelayFunc(std::function<void()> action) { StartRoutine(DelayAction(std::move(action))); }

}  // namespace bf
