// The root of every stage: finds its goal point and cup placeholder, replaces the
// placeholder by a remembered cup position, draws the meter markers up from the goal, pushes
// the thresholds to the game controller and the HUD, and publishes the stage's bottom.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"

namespace bf {

class CupScript;

// Child-name markers of a stage template.
inline constexpr const char* kGoalMarker = "GOAL_";
inline constexpr const char* kCupPlaceholderMarker = "PLAYER_Cup";

class StageControl : public Copyable<StageControl> {
 public:
  static constexpr float kMeterStep = 5;          // one marker every 5 m above the goal
  static constexpr float kIronBarDrop = 0.18f;    // endless: the bar sits this far below the goal point
  static constexpr int kInfiniteMinWater = 10;

  Ref<GameObject> altitudeIndicator;  // the stage's meter marker (a text and one highlight child)
  Ref<GameObject> goalObjPoint;       // first child of the "GOAL_" child, found by set-up
  bool init = false;
  int minWater = 10;                  // HUD minimum line
  std::string stageName;
  int keyEarnAmount = 20;             // authored, unused by the loop
  bool isRewardBoostStage = false;
  int star1water = 30;                // also the loss threshold
  int star2water = 60;
  int star3water = 90;                // also the key threshold
  Ref<CupScript> currentCup;
  Vec3 cupPosition;

  void SetForNormalMode();
  void SetForInfiniteMode(float offset, bool isStarter);
  void ChangeCup(const Template& cup);
  void RemapRefs(const RefRemap& m) override;

  // The meter marker texts: "5m", "10m", ... for a cup starting `height` above the goal.
  static int MeterCount(float height);

 private:
  // Marks the set-up done, sets goalObjPoint and returns the placeholder (the root when
  // there is none).
  GameObject* FindGoalAndPlaceholder();
  // The goal point, or the root for a stage without one.
  GameObject* GoalPoint();
};

}  // namespace bf
