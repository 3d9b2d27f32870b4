/*
 * Plays stages through GameControl in a headless PlayScene and checks the outcome in the call
 * records of the HUD and the ads controller, in the live user record and in the copy saved in the
 * store. The evaluation tests set up a play, fix the water count and signal its end with
 * CheckGameOver; the result opens only after a half-second wait, so frames must run before it can
 * be checked. The loading tests cover how a stage gets in, replaces another or is refused. One
 * frame is run before a test takes over, because the scene's own start loads the last tried stage.
 * DataControl::USER_DATA is static, so a test changes it only after its PlayScene has loaded a
 * fresh record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/fluid/fluid_emitter.h"
#include "engine/fluid/fluid_renderer.h"
#include "game/cup_script.h"
#include "game/stage_control.h"
#include "play_scene.h"

namespace bf {
namespace {

std::vector<StageDef> Stages(int n, int s1 = 30, int s2 = 60, int s3 = 90) {
  // The n stages are equal copies; PlayScene::Templates gives each its index from its place in the
  // list.
  return std::vector<StageDef>(n, MakeTestStage(s1, s2, s3));
}

// Loads a stage and starts play, lets the cup's first frames pass, then holds the count in
// the cup at `water` (the cup stops counting).
GameControl& Start(PlayScene& p, int stage, int water = 100) {
  // The record has to name the same stage as the one loaded: the evaluation goes by lastTryStage,
  // and a win moves it on.
  DataControl::USER_DATA.lastTryStage = stage;
  GameControl& gc = p.gc();
  gc.SetStage(stage);
  gc.GameStart();
  // The cup exists right after GameStart, but its start, which hands its particles to the liquid
  // renderer, needs a frame. The emitter is therefore taken away only after these frames, and the
  // count is set last.
  p.Frames(2);
  gc.runningStage->currentCup->emitter = nullptr;
  gc.waterInCup = water;
  return gc;
}

// The last ad request: an interstitial attempt or a mix view.
std::string LastAd(const SocialControl& social) {
  // Searches from the newest call back. rfind with position 0 matches only at the start of the
  // text, and the bracket in the prefix keeps out longer call names. With no ad request the result
  // is empty.
  for (auto it = social.calls.rbegin(); it != social.calls.rend(); ++it)
    if (it->rfind("ShowInterstitial(", 0) == 0 || it->rfind("ShowMixViewInt(", 0) == 0) return *it;
  return "";
}

// ---- evaluation -------------------------------------------------------------------------

struct EvalCase {
  // Becomes the last part of the gtest name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  int stage = 0;        // lastTryStage when the play ends
  int stages = 3;       // stages in the list
  int water = 100;
  bool win = true;
  int s1 = 30, s2 = 60, s3 = 90;
  int oldstar = -2;     // -2: as a fresh record has it; else set before play
  int keys = 0;
  // Expected.
  std::string screen;   // the HUD call that opens the result
  int keysAfter = 0;
  int lastTryAfter = 0;
  int starsAfter = 0;   // GetProgress(stage) after (loss: unchanged)
  std::string ad;       // the ad call right after the result
};

// The instantiation prefix "Branches" keeps this parameterised suite apart from the plain
// TEST(Evaluation, ...) cases below, which use gtest's default fixture; gtest does not allow two
// fixtures in one suite.
class Evaluation : public ::testing::TestWithParam<EvalCase> {};

TEST_P(Evaluation, RecordsAndOpensTheResult) {
  const EvalCase& c = GetParam();
  PlayScene p(Stages(c.stages, c.s1, c.s2, c.s3), [&](UserData& u) {
    u.lastTryStage = c.stage;
    if (c.oldstar != -2) u.AddProgress(c.stage, c.oldstar);
    u.keys = c.keys;
  });
  p.Frames(1);
  GameControl& gc = Start(p, c.stage, c.water);
  // Taken before the signal, since a win overwrites the stage's stars; a loss must leave this
  // value as it was.
  const int before = DataControl::USER_DATA.GetProgress(c.stage);
  gc.CheckGameOver(c.win);
  EXPECT_TRUE(gc.isGameover);
  EXPECT_FALSE(gc.isGamePlayable);

  // 29 frames are 0.483 s; the two after the checks make 31, or 0.517 s, just past the wait.
  p.Frames(29);  // still inside the half-second wait
  EXPECT_EQ(p.ui->CountCalls("HardVibe"), 0);
  // LastCall gives an empty text for a call never made, so the joined text is empty before the
  // result and equals the one screen that opened after it. If both had opened, it would match
  // neither.
  EXPECT_EQ(p.ui->LastCall("ShowNext") + p.ui->LastCall("ShowRestart"), "");
  p.Frames(2);
  EXPECT_EQ(p.ui->CountCalls("HardVibe"), 1);
  EXPECT_EQ(p.ui->LastCall("ShowNext") + p.ui->LastCall("ShowRestart"), c.screen);

  const UserData& u = DataControl::USER_DATA;
  EXPECT_EQ(u.keys, c.keysAfter);
  EXPECT_EQ(u.lastTryStage, c.lastTryAfter);
  EXPECT_EQ(u.GetProgress(c.stage), c.screen == "ShowRestart()" ? before : c.starsAfter);
  // A win also unlocks the next stage, which shows as a progress of 0 or more. The last stage has
  // no next one to look at.
  if (c.screen != "ShowRestart()" && c.stage + 1 < c.stages) {
    EXPECT_GE(u.GetProgress(c.stage + 1), 0);
  }
  EXPECT_EQ(LastAd(*p.social), c.ad);

  // Saved before the player can act on the result.
  Json saved = p.Saved();
  // Saved() returns a null value when nothing was stored; stopping here keeps the lookups below
  // from running on it.
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["lastTryStage"], c.lastTryAfter);
  EXPECT_EQ(saved["keys"], c.keysAfter);
  if (c.screen != "ShowRestart()") {
    EXPECT_EQ(saved["stars"][std::to_string(c.stage)], c.starsAfter);
  }
}

// Rows fill EvalCase in field order. In "key_after_two_stars", 95 water reaches the third
// threshold of 90 on stage 1, which had 2 stars: ShowNext reports a key, 3 new stars and 2 old
// ones, keys go from 1 to 2 and lastTryStage to 2. At the cap ShowNext still reports a key though
// the count stays at 3. A third threshold of 0 gives three stars but no key.
INSTANTIATE_TEST_SUITE_P(
    Branches, Evaluation,
    ::testing::Values(
        // Stars at and around each threshold (stage 0 starts unlocked with 0 stars).
        EvalCase{"below_minimum_loses", 0, 3, 29, true, 30, 60, 90, -2, 0, "ShowRestart()", 0, 0, 0, "ShowMixViewInt(1)"},
        EvalCase{"minimum_is_one_star", 0, 3, 30, true, 30, 60, 90, -2, 0, "ShowNext(false,false,1,0)", 0, 1, 1, "ShowMixViewInt(2)"},
        EvalCase{"just_below_two", 0, 3, 59, true, 30, 60, 90, -2, 0, "ShowNext(false,false,1,0)", 0, 1, 1, "ShowMixViewInt(2)"},
        EvalCase{"two_stars", 0, 3, 60, true, 30, 60, 90, -2, 0, "ShowNext(false,false,2,0)", 0, 1, 2, "ShowMixViewInt(2)"},
        EvalCase{"just_below_three", 0, 3, 89, true, 30, 60, 90, -2, 0, "ShowNext(false,false,2,0)", 0, 1, 2, "ShowMixViewInt(2)"},
        EvalCase{"three_stars_and_a_key", 0, 3, 90, true, 30, 60, 90, -2, 0, "ShowNext(true,false,3,0)", 1, 1, 3, "ShowMixViewInt(2)"},
        // A fall past the goal loses whatever the count.
        EvalCase{"fall_loses_full_cup", 0, 3, 100, false, 30, 60, 90, -2, 0, "ShowRestart()", 0, 0, 0, "ShowMixViewInt(1)"},
        // Keys: capped at three, none for a stage already three-starred.
        EvalCase{"key_cap", 0, 3, 100, true, 30, 60, 90, -2, 3, "ShowNext(true,false,3,0)", 3, 1, 3, "ShowMixViewInt(2)"},
        EvalCase{"key_cap_from_a_huge_stored_count", 0, 3, 100, true, 30, 60, 90, -2, 2147483647, "ShowNext(true,false,3,0)", 3, 1, 3, "ShowMixViewInt(2)"},
        EvalCase{"no_key_after_three_stars", 1, 3, 100, true, 30, 60, 90, 3, 1, "ShowNext(false,false,3,3)", 1, 2, 3, "ShowMixViewInt(2)"},
        EvalCase{"key_after_two_stars", 1, 3, 95, true, 30, 60, 90, 2, 1, "ShowNext(true,false,3,2)", 2, 2, 3, "ShowMixViewInt(2)"},
        EvalCase{"no_key_threshold_no_key", 0, 3, 50, true, 0, 0, 0, -2, 0, "ShowNext(false,false,3,0)", 0, 1, 3, "ShowMixViewInt(2)"},
        // A replay of a won stage replaces its stars (not the higher of the two).
        EvalCase{"replay_replaces_stars", 1, 3, 40, true, 30, 60, 90, 3, 0, "ShowNext(false,false,1,3)", 0, 2, 1, "ShowMixViewInt(2)"},
        // The last stage keeps lastTryStage on itself.
        EvalCase{"last_stage_stays", 2, 3, 70, true, 30, 60, 90, 0, 0, "ShowNext(false,false,2,0)", 0, 2, 2, "ShowMixViewInt(2)"},
        // From stage 5 an interstitial comes first.
        EvalCase{"win_from_stage_5", 5, 8, 70, true, 30, 60, 90, 0, 0, "ShowNext(false,false,2,0)", 0, 6, 2, "ShowInterstitial()"},
        EvalCase{"loss_from_stage_5", 5, 8, 10, true, 30, 60, 90, 0, 0, "ShowRestart()", 0, 5, 0, "ShowInterstitial()"},
        EvalCase{"win_on_stage_4", 4, 8, 70, true, 30, 60, 90, 0, 0, "ShowNext(false,false,2,0)", 0, 5, 2, "ShowMixViewInt(2)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Evaluation, OnlyTheFirstSignalCountsAndOnlyWhilePlayable) {
  PlayScene p(Stages(3));
  p.Frames(1);
  GameControl& gc = p.gc();
  gc.CheckGameOver(true);  // loaded, not started: ignored
  EXPECT_FALSE(gc.isGameover);
  Start(p, 0);
  gc.CheckGameOver(false);  // during the start lock: accepted
  gc.CheckGameOver(true);
  p.Seconds(1);
  EXPECT_EQ(p.ui->CountCalls("ShowRestart"), 1);
  EXPECT_EQ(p.ui->CountCalls("ShowNext"), 0);
  EXPECT_EQ(p.ui->CountCalls("HardVibe"), 1);
}

TEST(Evaluation, AWinNeedsTheMinimumWhenTheWaitEnds) {
  PlayScene p(Stages(3));
  p.Frames(1);
  GameControl& gc = Start(p, 0, 35);
  gc.CheckGameOver(true);
  p.Frames(10);
  // The count was 35 at the signal, above the minimum of 30. It drops to 29 after 10 frames, and
  // the 30 frames that follow carry the play past the wait, so the later count decides.
  gc.waterInCup = 29;  // spilt during the wait
  p.Seconds(0.5f);
  EXPECT_EQ(p.ui->LastCall("ShowRestart"), "ShowRestart()");
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 0);
}

TEST(Evaluation, DelayedAdViewFollowsTheInterstitialUnlessCancelled) {
  for (bool cancel : {false, true}) {
    PlayScene p(Stages(8));
    p.Frames(1);
    // Stage 6 is past the limit of 5, so the interstitial comes first and the mix view has to wait
    // until it is finished.
    GameControl& gc = Start(p, 6);
    gc.CheckGameOver(true);
    p.Seconds(0.6f);
    ASSERT_EQ(LastAd(*p.social), "ShowInterstitial()");
    p.social->FinishInterstitial(false);  // the boolean is not looked at
    p.Frames(20);
    if (cancel) p.social->HideMixView();
    EXPECT_EQ(p.social->CountCalls("ShowMixViewInt"), 0);
    // 35 frames have now passed since the interstitial finished. The view is still due at frame
    // 20, so hiding it there must cancel the pending request and not just close an open view.
    p.Frames(15);
    EXPECT_EQ(p.social->CountCalls("ShowMixViewInt(2)"), cancel ? 0 : 1) << "cancel " << cancel;
  }
}

TEST(Evaluation, LogsTheResult) {
  PlayScene p(Stages(3));
  p.Frames(1);
  GameControl& gc = Start(p, 1, 70);
  gc.CheckGameOver(true);
  p.Seconds(0.6f);
  auto& calls = p.social->calls;
  auto at = std::find(calls.begin(), calls.end(), "LogAttribution(Stageresult,stagecode=1,result=success)");
  ASSERT_NE(at, calls.end());
  EXPECT_EQ(*(at + 1), "LogAnalytics(StageResult_Win,StageNumber=1,true)");
}

TEST(Evaluation, EndlessRunKeepsTheDeeperRecord) {
  for (float depth : {37.9f, 5.0f}) {
    PlayScene p(Stages(3), [](UserData& u) { u.infinityRecord = 20; });
    p.Frames(1);
    GameControl& gc = Start(p, 0, 5);
    gc.isInfiniteMode = true;
    // With a stored record of 20, a depth of 37.9 replaces it and 5 does not. The result screen
    // gets the depth of this run either way, with the flag telling whether it is a new record.
    gc.recordableCupPosition = depth;
    gc.CheckGameOver(false);
    p.Seconds(0.6f);
    bool deeper = depth > 20;
    EXPECT_FLOAT_EQ(DataControl::USER_DATA.infinityRecord, deeper ? depth : 20.0f);
    char expect[64];
    std::snprintf(expect, sizeof expect, "OpenInfiniteResult(%g,%s)", depth, deeper ? "true" : "false");
    EXPECT_EQ(p.ui->LastCall("OpenInfiniteResult"), expect);
    EXPECT_EQ(p.social->CountCalls("ShowInterstitial") + p.social->CountCalls("ShowMixViewInt"), 0);
    EXPECT_FLOAT_EQ(p.Saved()["infinityRecord"].get<float>(), deeper ? depth : 20.0f);
  }
}

TEST(Evaluation, StarLineNeedsTheMinimum) {
  PlayScene p(Stages(1));
  p.Frames(1);
  GameControl& gc = Start(p, 0, 29);
  // The minimum is inclusive here as in the final evaluation: 29 fails and 30 passes.
  EXPECT_FALSE(gc.CheckPoint(2));
  gc.waterInCup = 30;
  EXPECT_TRUE(gc.CheckPoint(2));
  EXPECT_EQ(p.ui->LastCall("StarEarned"), "StarEarned(1)");
}

// ---- loading and starting ---------------------------------------------------------------

TEST(Loading, SceneStartLoadsTheLastTriedStageBehindTheStartOverlay) {
  PlayScene p(Stages(3), [](UserData& u) { u.lastTryStage = 2; });
  p.Frames(1);
  GameControl& gc = p.gc();
  ASSERT_TRUE(gc.runningStage);
  EXPECT_EQ(p.play.stageParent->childCount(), 1u);
  EXPECT_EQ(p.ui->CountCalls("ShowGamestarter"), 1);
  EXPECT_FALSE(gc.isGamePlayable);
  EXPECT_NEAR(gc.gamestartTimer, GameControl::kLoadLock - PlayScene::kFrame, 1e-5f);  // one frame counted
  auto& calls = p.social->calls;
  auto cup = std::find(calls.begin(), calls.end(), "LogAnalytics(StagePlay,SelectedCup=CUP_001,true)");
  ASSERT_NE(cup, calls.end());
  ASSERT_NE(cup + 1, calls.end());
  EXPECT_EQ(*(cup + 1), "LogAnalytics(StagePlay,SelectedFace=FACE_001,true)");
}

TEST(Loading, ALoaderReplacesTheStageAndStopsTheEvaluation) {
  PlayScene p(Stages(3));
  p.Frames(1);
  GameControl& gc = Start(p, 0, 100);
  gc.CheckGameOver(true);
  p.Frames(5);
  // Only 5 of the wait's 30 or so frames have run. The pending evaluation must end with the old
  // stage, or its result would open over the new one during the next second.
  gc.SetStage(1);
  p.Seconds(1);
  EXPECT_EQ(p.ui->CountCalls("ShowNext"), 0);
  EXPECT_EQ(p.play.stageParent->childCount(), 1u);
  EXPECT_FALSE(gc.isGameover);
  EXPECT_FALSE(gc.isGamePlayable);
}

TEST(Loading, GameStartPlacesTheCupAndTintsTheLiquid) {
  PlayScene p(Stages(1));
  p.Frames(1);
  GameControl& gc = p.gc();
  gc.GameStart();
  EXPECT_TRUE(gc.isGamePlayable);
  EXPECT_FLOAT_EQ(gc.gamestartTimer, GameControl::kStartLock);
  ASSERT_TRUE(gc.runningStage->currentCup);
  Vec2 cup = gc.runningStage->currentCup->gameObject().transform.position();
  EXPECT_NEAR(cup.y, 0.24f, 1e-4f);
  ASSERT_TRUE(CameraControl::fluidRenderer);
  // The colour comes from the selected cup, whose waterColor has an alpha of 0.3; the liquid takes
  // its red, green and blue but is drawn with alpha 1.
  EXPECT_EQ(CameraControl::fluidRenderer->color, (Color{0.2f, 0.5f, 0.9f, 1}));
  p.Frames(1);  // the cup's start hands its particles to the liquid renderer
  ASSERT_EQ(CameraControl::fluidRenderer->particleRenderers.size(), 1u);
  EXPECT_EQ(CameraControl::fluidRenderer->particleRenderers[0], gc.runningStage->currentCup->prenderer);
  EXPECT_EQ(p.social->CountCalls("LogAttribution(Stagestay,StageNumber=0)"), 1);
  EXPECT_EQ(p.social->CountCalls("LogAnalytics(Stagestay,StageNumber=0,true)"), 1);
}

TEST(Loading, TheTestStageLoadsWithoutSetUp) {
  PlayScene p(Stages(2));
  p.Frames(1);
  GameControl& gc = p.gc();
  // Thresholds unlike the usual 30, 60 and 90, so that a set-up of this stage would show as a
  // changed minWaterDesired.
  StageDef test = MakeTestStage(11, 22, 33);
  gc.testStage = MakeStageTemplate(test);
  gc.GameStart();
  const int minimum = gc.minWaterDesired;
  // Without a number SetStage loads testStage instead of an entry of the list.
  gc.SetStage();
  EXPECT_TRUE(gc.isGamePlayable) << "left as it was";
  EXPECT_FALSE(gc.isGameover);
  EXPECT_NEAR(gc.gamestartTimer, GameControl::kLoadLock, 1e-6f);
  ASSERT_TRUE(gc.runningStage);
  EXPECT_FALSE(gc.runningStage->init);
  EXPECT_EQ(gc.minWaterDesired, minimum);
  // The stage that was replaced may stay a child until the end of the frame, so the children are
  // counted after one.
  p.Frames(1);
  EXPECT_EQ(p.play.stageParent->childCount(), 1u);
}

TEST(Loading, DelayFuncRunsItsActionATenthLater) {
  PlayScene p(Stages(1));
  p.Frames(1);
  int runs = 0;
  p.gc().DelayFunc([&] { ++runs; });
  // 5 frames are 0.083 s and 7 are 0.117 s, on either side of the tenth.
  p.Frames(5);
  EXPECT_EQ(runs, 0);
  p.Frames(2);
  EXPECT_EQ(runs, 1);
}

TEST(Loading, AStageNumberOutsideTheListLoadsNothing) {
  PlayScene p(Stages(2));
  p.Frames(1);
  GameObject* before = p.play.stageParent->GetChild(0);
  // With two stages the valid numbers are 0 and 1. A refused number must also leave the running
  // stage in place, which the pointer comparison checks.
  p.gc().SetStage(7);
  p.gc().SetStage(-1);
  p.Frames(1);
  ASSERT_EQ(p.play.stageParent->childCount(), 1u);
  EXPECT_EQ(p.play.stageParent->GetChild(0), before);
}

}  // namespace
}  // namespace bf
