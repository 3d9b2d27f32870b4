// The stage-loop controller: loads a stage, starts play, turns lifted taps into broken
// obstacles, takes the cup's game-over signal and runs the evaluation that records the
// result, saves it and opens the result screen. One lives on the main scene.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/template.h"

namespace bf {

class CameraControl;
class StageControl;
class SpriteRenderer;
class GameObject;

class GameControl : public Copyable<GameControl> {
 public:
  static inline GameControl* _instance = nullptr;
  // The one end-of-frame wait every routine of the game yields.
  static inline const EndOfFrame wfInstance{};
  // Gravity scale a new cup's body gets (a developer slider may change it).
  static inline float GRAVITY_SCALE = 0.6f;

  // Authored.
  Ref<GameObject> _StageParent;
  Template testStage;
  Ref<CameraControl> camera;

  float gamestartTimer = 0.5f;  // taps are ignored while positive
  bool isGameover = false;
  float currentStageBottom = 0;  // world y of the goal point
  int waterInCup = 0;
  int minWaterDesired = 10;
  int keyWaterDesired = 0;
  bool isVideoChanceStage = false;
  bool isGamePlayable = false;
  Ref<StageControl> runningStage;
  Ref<SpriteRenderer> bgRenderer;  // authored

  // Endless mode.
  bool isInfiniteMode = false;
  float lastInfiniteStageTop = 0;
  int lastCalledInfiniteStageIndex = 0;
  int currentPlayingInfiniteStageIndex = 0;
  float currentInfiniteBottom = 0;
  float recordableCupPosition = 0;
  bool isRevived = false;
  std::optional<std::vector<Ref<GameObject>>> meterIndicator;  // none outside endless mode
  int indicatorTop = 0;
  int lastRewardedMeter = 0;
  int infiniteStageDifficulty = 0;
  // A stacked stage goes once all of it lies this far above the cup: out of sight and out of
  // reach, so a deep run costs what a shallow one does. Infinity keeps every stage.
  float forgetStagesAbove = 16;

  // How the last stage was lost, taken when the loss was signalled (the count may still
  // change while the cup falls on), or when a win spilt below the minimum while it waited:
  // past the goal with enough liquid, or spilled below the minimum. The failed screen tells
  // the player which.
  struct Loss {
    bool fellPastGoal = false;
    int water = 0;    // particles in the cup then
    int minimum = 0;  // the stage's minimum
    bool tippedOver = false;  // fell over on the goal, not past it (set by CheckTippedOver)
  };
  Loss lastLoss;
  // The loss of a cup that fell over on the goal: CheckGameOver(false), told as such.
  void CheckTippedOver();
  // The result no longer hangs on the count: a loss from its signal on, a win once the
  // evaluation has judged its stars. The gauge holds from then on at the water judged, the
  // figure the result card shows.
  bool resultDecided = false;
  // Taps of this run the HUD answers: lifted while taps were still locked, on a piece that
  // stays, and breaks.
  int earlyTaps = 0, unbreakableTaps = 0, breaks = 0;

  RoutineHandle evalStage;
  RoutineHandle bannerWaiter;

  // Hooks.
  void OnCreate() override;
  void OnStart() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemap& m) override;

  // Loaders.
  void SetStage(int stagenumber);
  void SetStage();
  void GameStart();
  void ChangeCup(const Template& cup);
  void SetTouchEffect(Vec3 position);

  void CheckGameOver(bool win);
  Routine WaitEvaluateStage(bool evalwin);
  bool CheckPoint(int pointnumber);

  void DelayShowBanner(int bannertype);
  void CheckCloseBannerCoroutine();
  void DelayFunc(std::function<void()> action);

  // Endless mode.
  bool IsInfiniteMode() const { return isInfiniteMode; }
  void SetInfiniteStage();
  void ReplayInfiniteModeFromLastOffset();
  void RequestNextStageForInfinite();
  void CheckpointToNext(float cupposition);
  void RequestInfiniteModeIndicator();

  // Constants of the loop.
  static constexpr float kLoadLock = 0.5f;       // after a loader
  static constexpr float kStartLock = 1.0f;      // after GameStart
  static constexpr float kEvaluateDelay = 0.5f;
  static constexpr float kTapRadius = 0.01f;
  static constexpr int kMaxKeys = 3;
  static constexpr int kChapterSize = 20;
  static constexpr int kFirstAdStage = 5;        // interstitials from this stage on
  static constexpr float kBannerDelay = 0.5f;
  static constexpr float kDelayFuncTime = 0.1f;
  static constexpr int kInfiniteMinWater = 10;

 private:
  bool lockTapDown_ = false;
  void HandleTap();
  void ReportResult(int stage, bool won);
  void ClearStageParent();
  void LogSelectedLooks();
  Routine DelayBanner(int bannertype);
  Routine DelayAction(std::function<void()> action);
  GameObject* AddStage(int stagenumber);
  GameObject* AddMeter();
  void PlaceMeter(GameObject& marker, float y, int meters);
  void ForgetStagesAbove(float cupY);
};

}  // namespace bf
