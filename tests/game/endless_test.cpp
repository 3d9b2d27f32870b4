#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite.h"
#include "game/camera_control.h"
#include "game/cup_script.h"
#include "game/stage_control.h"
#include "play_scene.h"

namespace bf {
namespace {

struct Marker {
  std::string text;
  float y;
  bool highlight;
};

std::vector<Marker> Markers(GameControl& gc) {
  std::vector<Marker> out;
  if (!gc.meterIndicator) return out;
  for (auto& m : *gc.meterIndicator) {
    TextMesh* t = m->GetComponentInChildren<TextMesh>(true);
    out.push_back({t ? t->text : "", m->transform.position().y,
                   m->childCount() > 0 && m->GetChild(0)->activeSelf()});
  }
  return out;
}

struct Endless : PlayScene {
  Endless() : PlayScene(std::vector<StageDef>{MakeTestStage(30, 60, 90, 12)}) {
    Frames(1);
    gc().SetInfiniteStage();
  }
};

TEST(Endless, AFreshRunMarksFiftyMetresDownAndSwitchesTheHud) {
  Endless e;
  GameControl& gc = e.gc();
  EXPECT_TRUE(gc.IsInfiniteMode());
  EXPECT_FALSE(gc.isGamePlayable);
  EXPECT_EQ(gc.minWaterDesired, 10);
  EXPECT_EQ(e.ui->CountCalls("SetToInfiniteMode"), 1);
  auto m = Markers(gc);
  ASSERT_EQ(m.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(m[k].text, std::to_string(5 * k) + "m");
    EXPECT_FLOAT_EQ(m[k].y, -5.0f * k);
    EXPECT_EQ(m[k].highlight, k > 0 && k % 2 == 0) << k;
  }
  EXPECT_FLOAT_EQ(gc.currentInfiniteBottom, gc.currentStageBottom);
  EXPECT_FLOAT_EQ(gc.currentStageBottom, -12);
  // At the right edge they read leftwards, into the screen.
  GameObject& marker = *(*gc.meterIndicator)[3];
  EXPECT_EQ(marker.GetComponentInChildren<TextMesh>(true)->anchor, TextAnchor::LowerRight);
  for (LineRenderer* line : marker.GetComponentsInChildren<LineRenderer>(true))
    for (const Vec3& p : line->positions) EXPECT_LE(p.x, 0);
  float right = -1e9f;
  for (ShapeRenderer* shape : marker.GetComponentsInChildren<ShapeRenderer>(true))
    for (const auto& polygon : shape->polygons)
      for (Vec2 p : polygon) right = std::max(right, p.x);
  EXPECT_LT(right, 0.2f) << "the highlight runs across the stage, not off the screen";
}

TEST(Endless, DepthPaysTenGoldPerTenMetresOnce) {
  Endless e;
  GameControl& gc = e.gc();
  const int coins = DataControl::USER_DATA.coins;
  for (float y : {-5.0f, -10.5f, -12.0f, -21.0f, -37.9f, -30.0f}) gc.CheckpointToNext(y);
  EXPECT_EQ(DataControl::USER_DATA.coins, coins + 30);
  EXPECT_EQ(gc.lastRewardedMeter, 3);
  EXPECT_EQ(e.ui->CountCalls("RefreshUserGold"), 3);
  EXPECT_EQ(e.ui->LastCall("RequestGoldEffect"), "RequestGoldEffect(0,-37.9,-2)");
  // Passing below the stage the cup was in is a checkpoint.
  EXPECT_FLOAT_EQ(gc.lastInfiniteStageTop, -12);
}

TEST(Endless, StagesAreAppendedBelowTheLowestOneUntilGameOver) {
  Endless e;
  GameControl& gc = e.gc();
  gc.GameStart();
  e.Frames(2);
  CupScript* cup = gc.runningStage->currentCup.Get();
  ASSERT_NE(cup, nullptr);
  gc.RequestNextStageForInfinite();
  EXPECT_EQ(gc.infiniteStageDifficulty, 1);
  EXPECT_FLOAT_EQ(gc.currentStageBottom, -24);
  EXPECT_EQ(gc.runningStage->currentCup.Get(), cup) << "the same cup goes on down";
  EXPECT_EQ(e.play.stageParent->childCount(), 12u);  // two stages and ten markers
  gc.isGameover = true;
  gc.RequestNextStageForInfinite();
  EXPECT_EQ(gc.infiniteStageDifficulty, 1);
}

TEST(Endless, MarkersMoveDownOneAtATimeAheadOfTheCup) {
  Endless e;
  GameControl& gc = e.gc();
  gc.GameStart();
  e.Frames(2);
  CupScript& cup = *gc.runningStage->currentCup;
  cup.emitter = nullptr;
  cup.gameObject().transform.SetPosition({0, -36});  // within 10 m of the 45m marker
  gc.RequestInfiniteModeIndicator();  // the 0m marker goes to 50m
  gc.RequestInfiniteModeIndicator();  // 50m is 14 m below: nothing moves
  EXPECT_EQ(gc.indicatorTop, 1);
  cup.gameObject().transform.SetPosition({0, -41});
  gc.RequestInfiniteModeIndicator();  // within 10 m of 50m: the 5m marker goes to 55m
  auto m = Markers(gc);
  EXPECT_EQ(gc.indicatorTop, 2);
  EXPECT_EQ(m[0].text, "50m");
  EXPECT_FLOAT_EQ(m[0].y, -50);
  EXPECT_TRUE(m[0].highlight);
  EXPECT_EQ(m[1].text, "55m");
  EXPECT_FLOAT_EQ(m[1].y, -55);
  EXPECT_FALSE(m[1].highlight);
  EXPECT_EQ(m[2].text, "10m") << "untouched";
  // Falling on, every multiple of 5 m within 9 m below the cup keeps a marker.
  for (float y = -36; y > -120; y -= 1.5f) {
    cup.gameObject().transform.SetPosition({0, y});
    gc.RequestInfiniteModeIndicator();
    std::vector<float> ys;
    for (const Marker& mk : Markers(gc)) ys.push_back(mk.y);
    for (float d = std::ceil((y - 9) / 5) * 5; d <= y; d += 5)
      EXPECT_NE(std::find(ys.begin(), ys.end(), d), ys.end()) << "no marker at " << d << " with the cup at " << y;
  }
}

TEST(Endless, ARevivePicksUpAtTheCheckpointDepth) {
  Endless e;
  GameControl& gc = e.gc();
  gc.lastInfiniteStageTop = -23.4f;
  gc.lastRewardedMeter = 2;
  gc.ReplayInfiniteModeFromLastOffset();
  EXPECT_TRUE(gc.isRevived);
  EXPECT_EQ(gc.lastRewardedMeter, 2);
  auto m = Markers(gc);
  ASSERT_EQ(m.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(m[k].text, std::to_string(20 + 5 * k) + "m");
    EXPECT_FLOAT_EQ(m[k].y, -20.0f - 5 * k);
    EXPECT_EQ(m[k].highlight, k % 2 == 0) << k;
  }
  // The stage is rebuilt where the cup entered it.
  EXPECT_FLOAT_EQ(gc.currentStageBottom, -23.4f - 12);
}

TEST(Endless, TheCupFallsThroughStackedStagesEarningDepthGold) {
  PlayScene p(std::vector<StageDef>{MakeTestStage(30, 60, 90, 6)});
  p.Frames(1);
  GameControl& gc = p.gc();
  gc.SetInfiniteStage();
  gc.GameStart();
  p.Seconds(1.1f);
  const int coins = DataControl::USER_DATA.coins;
  CupScript& cup = *gc.runningStage->currentCup;
  // Break whatever holds the cup up, again and again: planks and iron bars.
  // Each landing splashes a little out, so it stops once it is deep enough.
  for (int k = 0; k < 8 && cup.gameObject().transform.position().y > -20; ++k) {
    Vec2 c = cup.gameObject().transform.position();
    for (float dx : {0.3f, -0.3f}) {  // wherever under the cup it rests
      p.Tap({c.x + dx, c.y - 0.2f});
      p.Seconds(0.75f);
    }
  }
  float y = cup.gameObject().transform.position().y;
  EXPECT_LT(y, -20);
  EXPECT_FALSE(gc.isGameover);
  EXPECT_GE(gc.infiniteStageDifficulty, 3);
  EXPECT_LT(gc.currentStageBottom, y);
  EXPECT_EQ(DataControl::USER_DATA.coins, coins + 10 * (static_cast<int>(-y) / 10));
  EXPECT_EQ(p.ui->infiniteModeHeight.text(), std::to_string(static_cast<int>(-y)) + "m");
  // Hard landings on the way down splash some out; the count follows the cup.
  EXPECT_EQ(gc.waterInCup, cup.CountInside());
  EXPECT_GE(gc.waterInCup, gc.minWaterDesired);
  // Pushed out at the side: the run ends with its depth.
  cup.emitter = nullptr;  // out by the side, not by spilling
  cup.gameObject().transform.SetPosition({3.5f, y});
  p.Seconds(1);
  EXPECT_TRUE(gc.isGameover);
  EXPECT_EQ(p.ui->CountCalls("OpenInfiniteResult"), 1);
  EXPECT_NEAR(DataControl::USER_DATA.infinityRecord, -y, 1.5f);
}

TEST(Endless, ALostRunOpensTheEndlessResult) {
  Endless e;
  GameControl& gc = e.gc();
  gc.GameStart();
  e.Frames(2);
  gc.runningStage->currentCup->emitter = nullptr;
  gc.recordableCupPosition = 37.9f;
  gc.CheckGameOver(false);
  e.Seconds(0.6f);
  EXPECT_EQ(e.ui->LastCall("OpenInfiniteResult"), "OpenInfiniteResult(37.9,true)");
  EXPECT_EQ(e.ui->CountCalls("ShowRestart"), 0);
  // Back to a normal stage: normal thresholds and HUD.
  gc.SetStage(0);
  EXPECT_FALSE(gc.isInfiniteMode);
  EXPECT_FALSE(gc.meterIndicator.has_value());
  EXPECT_EQ(gc.minWaterDesired, 30);
}

TEST(Endless, AFloatingPlatformOfAStageStackedLowerFloatsWithItsStage) {
  // The lift eases from 6 m to 8 m below its stage's top and back, once per 2 s.
  StageDef d = MakeTestStage(30, 60, 90, 12);
  StageObjectDef lift;
  lift.name = "Lift";
  lift.position = {1.5f, -6};
  lift.shape.size = {1.0f, 0.2f};
  lift.look = StageLook::Floating;
  lift.flags.isFloatingObject = true;
  lift.flags.floatingSpeed = 1;
  lift.wayPoints = {{1.5f, -6}, {1.5f, -8}};
  lift.body = BodyDef{BodyKind::Kinematic};
  d.objects.push_back(lift);
  PlayScene p(std::vector<StageDef>{d});
  p.Frames(1);
  GameControl& gc = p.gc();
  gc.SetInfiniteStage();
  gc.GameStart();
  p.Frames(2);
  gc.RequestNextStageForInfinite();  // the second stage goes 12 m lower
  GameObject* parent = p.play.stageParent;
  GameObject* first = parent->GetChild(0)->Find("Lift");
  GameObject* second = parent->GetChild(parent->childCount() - 1)->Find("Lift");
  ASSERT_TRUE(first && second);
  p.Frames(1);
  EXPECT_NEAR(second->transform.position().y, -18, 0.01f);
  p.Seconds(1);  // half a period later: at the second way point, 8 m below its own stage
  EXPECT_NEAR(second->transform.position().y, -20, 0.05f);
  EXPECT_NEAR(second->transform.position().x, 1.5f, 1e-3f);
  EXPECT_NEAR(first->transform.position().y - second->transform.position().y, 12, 0.05f);
}

}  // namespace
}  // namespace bf

namespace bf {
namespace {

TEST(Endless, DepthsPaidBeforeAReviveAreNotPaidAgain) {
  Endless e;
  GameControl& gc = e.gc();
  const int coins = DataControl::USER_DATA.coins;
  for (float y : {-11.0f, -21.0f, -31.0f, -38.0f}) gc.CheckpointToNext(y);
  ASSERT_EQ(DataControl::USER_DATA.coins, coins + 30);
  gc.lastInfiniteStageTop = -23.4f;  // the run ends below 30 m; the checkpoint is higher up
  gc.ReplayInfiniteModeFromLastOffset();
  EXPECT_EQ(gc.lastRewardedMeter, 3);
  for (float y : {-24.0f, -30.5f, -39.9f}) gc.CheckpointToNext(y);
  EXPECT_EQ(DataControl::USER_DATA.coins, coins + 30) << "20 m and 30 m were paid before the revive";
  gc.CheckpointToNext(-40.2f);
  EXPECT_EQ(DataControl::USER_DATA.coins, coins + 40) << "40 m is new";
}

TEST(Endless, ACheckpointIsPassedBelowTheStageTheCupIsIn) {
  Endless e;
  GameControl& gc = e.gc();
  gc.RequestNextStageForInfinite();  // a second stage hangs from -12 to -24
  const int second = gc.lastCalledInfiniteStageIndex;
  gc.CheckpointToNext(-11.9f);
  EXPECT_FLOAT_EQ(gc.lastInfiniteStageTop, 0) << "still in the first stage";
  EXPECT_FLOAT_EQ(gc.currentInfiniteBottom, -12);
  gc.CheckpointToNext(-12.1f);
  EXPECT_FLOAT_EQ(gc.lastInfiniteStageTop, -12);
  EXPECT_EQ(gc.currentPlayingInfiniteStageIndex, second);
  EXPECT_FLOAT_EQ(gc.currentInfiniteBottom, -24);
}

// Stages named by their index + 1, so a stacked stage tells which one the run chose.
std::vector<Template> Named(int n) {
  std::vector<StageDef> defs;
  for (int i = 0; i < n; ++i) {
    StageDef d = MakeTestStage(30, 60, 90, 4);
    d.stageName = std::to_string(i + 1);
    defs.push_back(d);
  }
  return PlayScene::Templates(defs);
}

TEST(Endless, StackedStagesComeFromTheSetOfTheirDifficultyBand) {
  PlayScene p(Named(100));
  p.Frames(1);
  GameControl& gc = p.gc();
  gc.forgetStagesAbove = std::numeric_limits<float>::infinity();
  gc.SetInfiniteStage();
  for (int k = 0; k < 70; ++k) gc.RequestNextStageForInfinite();
  const auto& sets = p.res->infiniteSets();
  GameObject* parent = p.play.stageParent;
  int difficulty = 0;
  for (size_t i = 0; i < parent->childCount(); ++i) {
    StageControl* stage = parent->GetChild(i)->GetComponent<StageControl>();
    if (!stage) continue;
    const int index = std::stoi(stage->stageName) - 1;
    if (difficulty <= 49) {
      const auto& band = sets[difficulty / 5].availables;
      EXPECT_NE(std::find(band.begin(), band.end(), index), band.end()) << "difficulty " << difficulty;
    } else {
      EXPECT_TRUE(index >= 70 && index <= 89) << "difficulty " << difficulty << ": stage " << index;
    }
    ++difficulty;
  }
  EXPECT_EQ(difficulty, 71);
}

TEST(Endless, WithFewerStagesThanTheSetsNameTheRunStillStacksRealOnes) {
  PlayScene p(Named(10));
  p.Frames(1);
  GameControl& gc = p.gc();
  gc.forgetStagesAbove = std::numeric_limits<float>::infinity();
  gc.SetInfiniteStage();
  for (int k = 0; k < 60; ++k) gc.RequestNextStageForInfinite();
  GameObject* parent = p.play.stageParent;
  int stages = 0;
  for (size_t i = 0; i < parent->childCount(); ++i)
    if (StageControl* stage = parent->GetChild(i)->GetComponent<StageControl>()) {
      const int n = std::stoi(stage->stageName);
      EXPECT_TRUE(n >= 1 && n <= 10) << n;
      ++stages;
    }
  EXPECT_EQ(stages, 61);
  gc.currentPlayingInfiniteStageIndex = 95;  // a checkpoint in a stage this list lacks
  gc.ReplayInfiniteModeFromLastOffset();
  ASSERT_TRUE(gc.runningStage);
  EXPECT_EQ(gc.runningStage->stageName, "6");
}

TEST(Endless, ADeeperRunIsANewRecordAndAShallowerOneIsNot) {
  struct Case {
    float record, depth;
    bool isNew;
  };
  for (const Case& c : {Case{0, 37.9f, true}, Case{50, 37.9f, false}, Case{37.9f, 37.9f, false}}) {
    PlayScene p(std::vector<StageDef>{MakeTestStage(30, 60, 90, 12)},
                [&](UserData& u) { u.infinityRecord = c.record; });
    p.Frames(1);
    GameControl& gc = p.gc();
    gc.SetInfiniteStage();
    gc.GameStart();
    p.Frames(2);
    gc.runningStage->currentCup->emitter = nullptr;
    gc.recordableCupPosition = c.depth;
    gc.CheckGameOver(false);
    p.Seconds(0.6f);
    char want[64];
    std::snprintf(want, sizeof want, "OpenInfiniteResult(%g,%s)", static_cast<double>(c.depth), c.isNew ? "true" : "false");
    EXPECT_EQ(p.ui->LastCall("OpenInfiniteResult"), want);
    const float best = std::max(c.record, c.depth);
    EXPECT_FLOAT_EQ(DataControl::USER_DATA.infinityRecord, best);
    EXPECT_NEAR(p.Saved()["infinityRecord"].get<double>(), best, 1e-4);
    EXPECT_NEAR(p.Saved()["lastInfinifyRecord"].get<double>(), c.depth, 1e-4) << "the result screen's height";
  }
}

}  // namespace
}  // namespace bf

namespace bf {
namespace {

StageObjectDef Box(const std::string& name, Vec2 at, Vec2 size, bool breaks, bool fixed) {
  StageObjectDef o;
  o.name = name;
  o.position = at;
  o.shape.size = size;
  o.flags.isFixedObject = fixed;
  o.flags.isUnbreakable = !breaks;
  o.look = breaks ? StageLook::Breakable : StageLook::Unbreakable;
  return o;
}

// A run has no goal to end it: a cup come to rest where no tap can free it ends the run with
// its depth; a cup resting on what a tap breaks waits for the player however long it takes.
TEST(Endless, ACupAtRestOnWhatNoTapBreaksEndsTheRun) {
  struct Case {
    const char* name;
    std::vector<StageObjectDef> under;  // what holds the cup up (its origin at 0.24)
    bool ends;
  };
  const StageObjectDef plank = Box("Plank", {0, 0}, {2.0f, 0.3f}, true, true);
  const Case cases[] = {
      {"on a plank", {plank}, false},
      {"across two metal ledges",
       {Box("LedgeL", {-0.3f, 0}, {0.4f, 0.3f}, false, true), Box("LedgeR", {0.3f, 0}, {0.4f, 0.3f}, false, true)},
       true},
      {"on a loose metal block lying on a plank",
       {Box("Block", {0, 0}, {1.4f, 0.3f}, false, false), Box("Plank", {0, -0.3f}, {2.0f, 0.3f}, true, true)},
       false},
      {"on a loose metal block lying on a metal ledge",
       {Box("Block", {0, 0}, {1.4f, 0.3f}, false, false), Box("Ledge", {0, -0.3f}, {2.0f, 0.3f}, false, true)},
       true},
  };
  for (const Case& c : cases) {
    StageDef d = MakeTestStage(30, 60, 90, 12);
    d.objects = c.under;
    PlayScene p(std::vector<StageDef>{d});
    p.Frames(1);
    GameControl& gc = p.gc();
    gc.SetInfiniteStage();
    gc.GameStart();
    p.Seconds(1 + CupScript::kStuckTime - 0.2f);  // the start lock, then not quite the pause
    EXPECT_FALSE(gc.isGameover) << c.name;
    p.Seconds(3);
    CupScript& cup = *gc.runningStage->currentCup;
    EXPECT_NEAR(cup.gameObject().transform.position().y, 0.24f, 0.05f) << c.name << ": it stayed where it was";
    EXPECT_EQ(gc.isGameover, c.ends) << c.name;
    EXPECT_EQ(p.ui->CountCalls("OpenInfiniteResult"), c.ends ? 1 : 0) << c.name;
    EXPECT_EQ(p.ui->CountCalls("ShowRestart"), 0) << c.name;
    if (c.ends) {
      EXPECT_EQ(cup.animState, kFaceDeath) << c.name;
      EXPECT_NEAR(p.Saved()["infinityRecord"].get<double>(), 0.24, 0.05) << c.name << ": the depth is kept";
    }
  }
}

}  // namespace
}  // namespace bf

namespace bf {
namespace {

// The markers stand at the right edge with their text running leftwards from their point:
// on every screen shape, and after the window is resized mid-run, that point stays inside.
TEST(Endless, MarkersStayOnTheScreenWhateverItsShape) {
  const struct {
    int width, height;
    float x;  // where the markers stand
  } cases[] = {
      {540, 960, 2.91f},
      {700, 1300, 2.91f},                  // resized from 540 x 960 during the run
      {500, 1500, 6.38f / 3.0f - 0.05f},   // longer than any phone: brought in to the edge
  };
  for (const auto& c : cases) {
    Endless e;
    GameControl& gc = e.gc();
    gc.GameStart();
    e.Frames(2);
    e.scene->GetService<RenderService>().SetScreenSize(c.width, c.height);
    e.Frames(2);
    const Camera& cam = *CameraControl::mainCamera;
    const float halfWidth = cam.orthographicSize * cam.aspect();
    ASSERT_TRUE(gc.meterIndicator.has_value());
    for (auto& m : *gc.meterIndicator) {
      const float x = m->transform.position().x;
      EXPECT_NEAR(x, c.x, 1e-3f) << c.width << "x" << c.height;
      EXPECT_LT(x, halfWidth) << c.width << "x" << c.height;
    }
  }
}

}  // namespace
}  // namespace bf
