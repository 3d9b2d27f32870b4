/*
 * Prepares a built stage for play in one of two modes and later puts a chosen cup into it. Both
 * set-ups find the goal point and cup placeholder by child name, pass thresholds to GameControl
 * and UIControl, and publish the stage bottom; without a GameControl they do nothing. The normal
 * one adds meter markers, the endless one swaps the goal for an iron bar and shifts the stage.
 * ChangeCup relies on the cup position recorded by a set-up, so it comes after.
 */
#include "game/stage_control.h"

#include <cmath>
#include <vector>

#include "data/resource_control.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "game/camera_control.h"
#include "game/cup_script.h"
#include "game/game_control.h"
#include "game/point_line_handler.h"
#include "game/stage_space.h"
#include "ui/hud/ui_control.h"

namespace bf {

namespace {
void SetCameraTarget(GameObject* target) {
  GameControl* gc = GameControl::_instance;
  if (gc && gc->camera) gc->camera->target = target;
}

void SetMarkerText(GameObject& marker, const std::string& text) {
  if (auto* t = marker.GetComponentInChildren<TextMesh>(true)) t->text = text;
}
}  // namespace

// Rounds up, so a height of 12 gives ceil(2.4) = 3, a height of 10 gives 2 and 0 gives none. The
// sign is dropped, so a negative height counts like a positive one.
int StageControl::MeterCount(float height) {
  return static_cast<int>(std::ceil(std::fabs(height) / kMeterStep));
}

GameObject* StageControl::GoalPoint() {
  // A stage without a goal point ends at its own origin rather than nowhere.
  return goalObjPoint ? goalObjPoint.Get() : &gameObject();
}

GameObject* StageControl::FindGoalAndPlaceholder() {
  init = true;
  GameObject& root = gameObject();
  GameObject* placeholder = nullptr;
  // Backwards, each match overwriting: the first matching child wins.
  for (size_t i = root.childCount(); i-- > 0;) {
    GameObject* child = root.GetChild(i);
    if (!child->IsAlive()) continue;
    if (child->name.find(kGoalMarker) != std::string::npos) {
      // A goal child without children clears goalObjPoint, and GoalPoint() then falls back to the
      // root.
      goalObjPoint = child->childCount() > 0 ? child->GetChild(0) : nullptr;
    } else if (child->name.find(kCupPlaceholderMarker) != std::string::npos) {
      placeholder = child;
    }
  }
  return placeholder ? placeholder : &root;
}

void StageControl::SetForNormalMode() {
  GameControl* gc = GameControl::_instance;
  if (!gc) return;
  GameObject& root = gameObject();
  Scene& scene = root.scene();
  GameObject* placeholder = FindGoalAndPlaceholder();
  GameObject* goal = GoalPoint();
  float goalY = goal->transform.position().y;

  SetCameraTarget(placeholder);
  // Must be read before the placeholder is destroyed: ChangeCup puts the cup here.
  cupPosition = WorldPoint3(*placeholder);
  // A stage without a placeholder starts the cup at its origin, and is kept.
  if (placeholder != &root) scene.Destroy(placeholder);

  if (altitudeIndicator) {
    GameObject& marker = *altitudeIndicator;
    int n = MeterCount(cupPosition.y - goalY);
    marker.transform.SetPosition({marker.transform.position().x, goalY});
    if (marker.childCount() > 0) marker.GetChild(0)->SetActive(false);
    Vec3 at = WorldPoint3(marker);
    // With the cup 12 above a goal at y 0, n is 3 and the copies land at y 5, 10 and 15 as "5m",
    // "10m" and "15m". The label spells out the step of 5, so it must change together with
    // kMeterStep.
    for (int i = 0; i < n; ++i) {
      GameObject* copy = scene.Clone(marker, &root);
      copy->transform.localPosition = marker.transform.localPosition;
      copy->transform.z = marker.transform.z;
      SetWorldPoint3(*copy, {at.x, goalY + (i + 1) * kMeterStep, at.z});
      SetMarkerText(*copy, std::to_string(i * 5 + 5) + "m");
    }
  }

  for (PointLineHandler* line : root.GetComponentsInChildren<PointLineHandler>())
    scene.Destroy(&line->gameObject());

  UIControl* ui = UIControl::_instance;
  if (ui) ui->SetToNormalMode();
  gc->minWaterDesired = star1water;
  gc->keyWaterDesired = star3water;
  gc->isVideoChanceStage = isRewardBoostStage;
  if (ui) {
    ui->SetStarCounts(3);
    ui->SetStarPos(static_cast<float>(star1water), static_cast<float>(star2water),
                   static_cast<float>(star3water));
    ui->SetMinWaterLine(static_cast<float>(minWater));
    ui->SetKeyWaterLine(static_cast<float>(star3water));
    ui->SetStageName(stageName);
  }
  gc->currentStageBottom = goalY;
}

void StageControl::SetForInfiniteMode(float offset, bool isStarter) {
  GameControl* gc = GameControl::_instance;
  if (!gc) return;
  GameObject& root = gameObject();
  Scene& scene = root.scene();
  GameObject* placeholder = FindGoalAndPlaceholder();
  GameObject* goal = GoalPoint();
  // Any stage but the starter leaves the camera and cupPosition as they were.
  if (isStarter) {
    SetCameraTarget(placeholder);
    cupPosition = WorldPoint3(*placeholder);
  }
  if (placeholder != &root) scene.Destroy(placeholder);

  // Endless stages have no goal platform: an iron bar takes its place.
  ResourceControl* rc = ResourceControl::_instance;
  if (rc && rc->ironBar.build) {
    Vec3 g = WorldPoint3(*goal);
    GameObject* bar = scene.Instantiate(rc->ironBar);
    bar->SetParent(&root, false);
    SetWorldPoint3(*bar, {g.x, g.y - kIronBarDrop, g.z});
  }
  // Without a goalObjPoint, goal is the root itself, and its parent would be whatever holds the
  // stage, so nothing is destroyed then.
  if (goalObjPoint) scene.Destroy(goal->parent());
  if (altitudeIndicator) scene.Destroy(altitudeIndicator.Get());

  std::vector<GameObject*> lines;
  for (PointLineHandler* line : root.GetComponentsInChildren<PointLineHandler>())
    lines.push_back(&line->gameObject());
  root.transform.SetPosition(root.transform.position() + Vec2{0, offset});
  for (GameObject* line : lines) scene.Destroy(line);

  gc->minWaterDesired = kInfiniteMinWater;
  UIControl* ui = UIControl::_instance;
  if (ui) ui->SetMinWaterLine(static_cast<float>(kInfiniteMinWater));
  // Read after the root has moved, so the offset is included: a goal point at y -20 with an offset
  // of -50 gives -70.
  gc->currentStageBottom = goal->transform.position().y;
  if (ui) ui->SetStageNameToInfinite(stageName);
  if (isStarter && ui) ui->SetToInfiniteMode();
}

void StageControl::ChangeCup(const Template& cup) {
  GameObject& root = gameObject();
  GameObject* obj = root.scene().Instantiate(cup);
  SetWorldPoint3(*obj, cupPosition);
  obj->SetParent(&root, false);
  SetCameraTarget(obj);
  currentCup = obj->GetComponent<CupScript>();
}

// Has to list every Ref field of the class; one left out would keep its old target after a remap.
void StageControl::RemapRefs(const RefRemap& m) {
  altitudeIndicator.Remap(m);
  goalObjPoint.Remap(m);
  currentCup.Remap(m);
}

}  // namespace bf
