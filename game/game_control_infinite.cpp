// Endless mode of the game controller: stages stacked downwards, depth gold, the ring of
// ten meter markers and the revive from the last checkpoint.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "game/cup_script.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "game/stage_space.h"
#include "ui/hud/ui_control.h"

namespace bf {

namespace {
constexpr int kMarkers = 10;
constexpr float kMarkerX = 2.91f;
constexpr float kMarkerZ = -2.15f;
constexpr float kMarkerStep = 5;
constexpr int kRewardStep = 10;   // meters per payment
constexpr int kRewardGold = 10;
constexpr float kRecycleAhead = 10;
constexpr float kMarkerMargin = 0.05f;  // m between a marker's text and the screen's edge

// The markers' x: their own place, or further in on a screen too narrow to show it (the
// text ends at the marker's point and runs leftwards).
float MarkerX() {
  const Camera* cam = Camera::main();
  if (!cam || cam->pixelHeight() <= 0) return kMarkerX;
  return std::min(kMarkerX, cam->orthographicSize * cam->aspect() - kMarkerMargin);
}
}  // namespace

GameObject* GameControl::AddStage(int stagenumber) {
  ResourceControl* res = ResourceControl::_instance;
  int count = static_cast<int>(res->stageList.size());
  if (count == 0) return nullptr;
  // Endless sets name stages up to 99; a shorter list wraps instead of reading past its end.
  if (stagenumber < 0 || stagenumber >= count) stagenumber = ((stagenumber % count) + count) % count;
  return scene().Instantiate(res->stageList[stagenumber], _StageParent.Get());
}

namespace {
// Endless markers stand at the right edge: their tick, highlight and text, drawn to the right
// of their point for the left-hand goal marker of a normal stage, are turned to its left.
void FaceLeft(GameObject& marker) {
  for (LineRenderer* line : marker.GetComponentsInChildren<LineRenderer>(true))
    if (!line->useWorldSpace)
      for (Vec3& p : line->positions) p.x = -p.x;
  for (ShapeRenderer* shape : marker.GetComponentsInChildren<ShapeRenderer>(true)) {
    for (auto& polygon : shape->polygons) {
      for (Vec2& p : polygon) p.x = -p.x;
      std::reverse(polygon.begin(), polygon.end());  // mirrored, the winding turns
    }
    shape->center.x = -shape->center.x;
  }
  for (TextMesh* text : marker.GetComponentsInChildren<TextMesh>(true)) {
    switch (text->anchor) {
      case TextAnchor::UpperLeft: text->anchor = TextAnchor::UpperRight; break;
      case TextAnchor::MiddleLeft: text->anchor = TextAnchor::MiddleRight; break;
      case TextAnchor::LowerLeft: text->anchor = TextAnchor::LowerRight; break;
      default: break;
    }
    if (text->alignment == TextAlignment::Left) text->alignment = TextAlignment::Right;
  }
  for (size_t i = 0; i < marker.childCount(); ++i) {
    Vec2& at = marker.GetChild(i)->transform.localPosition;
    at.x = -at.x;
  }
}
}  // namespace

GameObject* GameControl::AddMeter() {
  ResourceControl* res = ResourceControl::_instance;
  GameObject* m = scene().Instantiate(res->altitudeIndicator, _StageParent.Get());
  FaceLeft(*m);
  meterIndicator->emplace_back(m);
  return m;
}

void GameControl::PlaceMeter(GameObject& marker, float y, int meters) {
  SetWorldPoint3(marker, {MarkerX(), y, kMarkerZ});
  if (auto* text = marker.GetComponentInChildren<TextMesh>(true)) text->text = std::to_string(meters) + "m";
  if (marker.childCount() > 0) marker.GetChild(0)->SetActive(meters > 0 && meters % 10 == 0);
}

void GameControl::SetInfiniteStage() {
  ResourceControl* res = ResourceControl::_instance;
  if (!res || res->stageList.empty()) return;
  LogSelectedLooks();
  res->ScrambleInfiniteSet();
  isRevived = false;
  indicatorTop = 0;
  lastRewardedMeter = 0;
  infiniteStageDifficulty = 0;
  if (bgRenderer && !res->bgList.empty())
    bgRenderer->sprite = res->bgList[scene().random.Range(0, static_cast<int>(res->bgList.size()))];
  meterIndicator.reset();
  if (evalStage) evalStage.Stop();
  ClearStageParent();
  int n = res->GetInfiniteStageIndexWithDifficulty(0);
  lastCalledInfiniteStageIndex = currentPlayingInfiniteStageIndex = n;
  GameObject* stage = AddStage(n);
  runningStage = stage->GetComponent<StageControl>();
  if (runningStage) runningStage->SetForInfiniteMode(0, true);
  lastInfiniteStageTop = 0;
  currentInfiniteBottom = currentStageBottom;
  meterIndicator.emplace();
  for (int k = 0; k < kMarkers; ++k) {
    PlaceMeter(*AddMeter(), -kMarkerStep * k, 5 * k);
  }
  gamestartTimer = kLoadLock;
  isGameover = false;
  isGamePlayable = false;
  isInfiniteMode = true;
}

void GameControl::RequestNextStageForInfinite() {
  ResourceControl* res = ResourceControl::_instance;
  if (isGameover || !res || res->stageList.empty()) return;
  ++infiniteStageDifficulty;
  int n = res->GetInfiniteStageIndexWithDifficulty(infiniteStageDifficulty);
  lastCalledInfiniteStageIndex = n;
  GameObject* stage = AddStage(n);
  StageControl* next = stage->GetComponent<StageControl>();
  if (!next) return;
  next->SetForInfiniteMode(currentStageBottom, false);
  if (runningStage) next->currentCup = runningStage->currentCup;
  runningStage = next;
}

void GameControl::CheckpointToNext(float cupposition) {
  int s = static_cast<int>(-cupposition) / kRewardStep;
  if (s > lastRewardedMeter) {
    lastRewardedMeter = s;
    DataControl::USER_DATA.AddCoins(kRewardGold);
    if (UIControl* ui = UIControl::_instance) {
      ui->RefreshUserGold();
      ui->RequestGoldEffect({0, cupposition, -2});
    }
  }
  if (cupposition < currentInfiniteBottom) {
    lastInfiniteStageTop = currentInfiniteBottom;
    currentPlayingInfiniteStageIndex = lastCalledInfiniteStageIndex;
    currentInfiniteBottom = currentStageBottom;
  }
  ForgetStagesAbove(cupposition);
}

namespace {
// The lowest point of an object tree by its objects' places, leaving out one subtree.
float LowestY(const GameObject& o, const GameObject* skip) {
  float low = o.transform.position().y;
  for (size_t i = 0; i < o.childCount(); ++i) {
    const GameObject* c = o.GetChild(i);
    if (c != skip) low = std::min(low, LowestY(*c, skip));
  }
  return low;
}
}  // namespace

// One stage a frame at most, oldest first. A revive rebuilds its stage from the template, so
// nothing is lost with the old instances.
void GameControl::ForgetStagesAbove(float cupY) {
  GameObject* parent = _StageParent.Get();
  if (!parent || !(forgetStagesAbove < std::numeric_limits<float>::infinity())) return;
  GameObject* cup = runningStage && runningStage->currentCup ? &runningStage->currentCup->gameObject() : nullptr;
  for (size_t i = 0; i < parent->childCount(); ++i) {
    GameObject* child = parent->GetChild(i);
    StageControl* stage = child->IsAlive() ? child->GetComponent<StageControl>() : nullptr;
    if (!stage || stage == runningStage.Get()) continue;  // markers, gold lines, the lowest stage
    if (LowestY(*child, cup) < cupY + forgetStagesAbove) continue;
    // The cup rides under the stage it was put into first: it stays, in the stage parent.
    if (cup && cup->IsChildOf(child)) cup->SetParent(parent, true);
    scene().Destroy(child);
    return;
  }
}

void GameControl::RequestInfiniteModeIndicator() {
  if (!runningStage || !runningStage->currentCup || !meterIndicator ||
      meterIndicator->size() < kMarkers)
    return;
  auto& ring = *meterIndicator;
  // A window made narrower while the run goes on brings the markers in with it.
  const float x = MarkerX();
  for (auto& m : ring)
    if (GameObject* g = m.Get(); g && g->transform.position().x != x)
      g->transform.SetPosition({x, g->transform.position().y});
  GameObject* reference = ring[(indicatorTop + kMarkers - 1) % kMarkers].Get();
  if (!reference) return;
  float r = reference->transform.position().y;
  float cupY = runningStage->currentCup->gameObject().transform.position().y;
  if (cupY >= r + kRecycleAhead) return;
  // The top marker goes below the lowest one, then the next becomes the top: so the entry
  // before the top is always the lowest, the reference of the next frame.
  if (GameObject* m = ring[indicatorTop].Get())
    PlaceMeter(*m, r - kMarkerStep, static_cast<int>(-(r - kMarkerStep)));
  indicatorTop = (indicatorTop + 1) % kMarkers;
}

void GameControl::ReplayInfiniteModeFromLastOffset() {
  ResourceControl* res = ResourceControl::_instance;
  if (!res || res->stageList.empty()) return;
  isRevived = true;
  meterIndicator.reset();
  if (evalStage) evalStage.Stop();
  ClearStageParent();
  GameObject* stage = AddStage(currentPlayingInfiniteStageIndex);
  runningStage = stage->GetComponent<StageControl>();
  if (runningStage) runningStage->SetForInfiniteMode(lastInfiniteStageTop, true);
  currentInfiniteBottom = currentStageBottom;
  indicatorTop = 0;
  int depth = static_cast<int>(-lastInfiniteStageTop);
  depth -= depth % 5;
  meterIndicator.emplace();
  for (int k = 0; k < kMarkers; ++k) {
    PlaceMeter(*AddMeter(), -static_cast<float>(depth + 5 * k), depth + 5 * k);
  }
  gamestartTimer = kLoadLock;
  isGameover = false;
  isGamePlayable = false;
  isInfiniteMode = true;
}

}  // namespace bf
