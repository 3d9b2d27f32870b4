// The stage loop end to end: the program's own main scene over a fresh store, headless
// frames of 1/60 s, taps delivered as pointer events through the camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/catalogue_loader.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "game/camera_control.h"
#include "game/cup_script.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "game/stage_builder.h"
#include "game/stage_play.h"
#include "game/stage_solutions.h"
#include "services/social_control.h"
#include "ui/hud/ui_control.h"
#include "play_scene.h"
#include "real_game.h"

namespace bf {
namespace {

struct StageLoop : RealGame {
  StageLoop() : RealGame("e2e") {}
  // Plays the taps (times after play starts), then runs until a result screen opens.
  // Returns the frames played after the start.
  int Play(const std::vector<StageTap>& taps, float limit = 20) {
    PlayLastTriedStage();  // what the HUD's play does: the last-tried stage, then GameStart
    Frame();
    EXPECT_TRUE(GameControl::_instance->isGamePlayable);
    int frame = 0;
    size_t next = 0;
    int liftAt = -1;
    Vec2 liftPoint;
    UIControl* ui = UIControl::_instance;
    while (frame < limit * 60) {
      float t = frame / 60.0f;
      if (next < taps.size() && t >= taps[next].at && liftAt < 0) {
        Push(PointerEvent::Down, taps[next].point);
        liftAt = frame + 2;
        liftPoint = taps[next].point;
        ++next;
      }
      if (frame == liftAt) {
        Push(PointerEvent::Up, liftPoint);
        liftAt = -1;
      }
      Frame();
      ++frame;
      if (ui->CountCalls("ShowNext") + ui->CountCalls("ShowRestart") > 0) break;
    }
    return frame;
  }
};

TEST(StageLoop, StageOneIsWonFromAFreshRecordAndSaved) {
  StageLoop g;
  g.Frame();  // the scene starts: stage 0 loads behind the start overlay
  ASSERT_GE(ResourceControl::_instance->stageList.size(), 2u) << "needs stages 1 and 2";
  EXPECT_TRUE(g.Saved().is_null()) << "nothing is saved before the first result";
  std::vector<StageSolution> solutions = LoadStageSolutions(
      DefaultContentDir() + "/stages/solutions.json", ResourceControl::_instance->stageList.size());
  const StageSolution& one = solutions.at(0);
  ASSERT_FALSE(one.taps.empty());

  int frames = g.Play(one.taps);
  UIControl* ui = UIControl::_instance;
  ASSERT_EQ(ui->CountCalls("ShowNext"), 1) << "no win after " << frames / 60.0f << " s";
  GameControl& gc = *GameControl::_instance;
  EXPECT_GE(gc.waterInCup, gc.minWaterDesired);
  EXPECT_EQ(ui->LastCall("ShowNext"), "ShowNext(" + std::string(one.stars == 3 ? "true" : "false") +
                                         ",false," + std::to_string(one.stars) + ",0)");
  EXPECT_EQ(gc.runningStage->currentCup->animState, kFaceLaugh);

  Json saved = g.Saved();
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["lastTryStage"], 1);
  EXPECT_EQ(saved["stars"]["0"], one.stars);
  EXPECT_EQ(saved["stars"]["1"], 0) << "stage 2 is unlocked";
  EXPECT_EQ(saved["keys"], one.stars == 3 ? 1 : 0);
  EXPECT_EQ(SocialControl::_instance->CountCalls("LogAttribution(Stageresult,stagecode=0,result=success)"), 1);
}

TEST(StageLoop, SpillingBelowTheMinimumLosesAtOnce) {
  // Stage 1's plank and thresholds, with a block under the cup's right side: the cup
  // lands on it, tips over and pours out long before it reaches the goal far below.
  StageDef spill = MakeTestStage(40, 75, 92, 9);
  StageObjectDef block;
  block.name = "Block";
  block.position = {0.45f, -0.9f};
  block.shape.size = {0.4f, 0.3f};
  block.flags.isUnbreakable = true;
  block.flags.isFixedObject = true;
  block.look = StageLook::Unbreakable;
  spill.objects.push_back(block);

  StageLoop g;
  g.Frame();
  auto& stages = ResourceControl::_instance->stageList;
  const int index = static_cast<int>(stages.size());
  stages.push_back(MakeStageTemplate(spill));
  DataControl::USER_DATA.lastTryStage = index;

  g.Play({{1.1f, {-0.8f, 0}}});
  UIControl* ui = UIControl::_instance;
  ASSERT_EQ(ui->CountCalls("ShowRestart"), 1);
  EXPECT_EQ(ui->CountCalls("ShowNext"), 0);
  GameControl& gc = *GameControl::_instance;
  EXPECT_LT(gc.waterInCup, gc.minWaterDesired);
  EXPECT_EQ(gc.minWaterDesired, 40);
  CupScript& cup = *gc.runningStage->currentCup;
  EXPECT_GT(cup.gameObject().transform.position().y, gc.currentStageBottom) << "lost by spilling, not by falling";
  // A pour too quick for the face's 0.3 s may pass the minimum before the death face can be
  // taken; the next change of the count takes it (here: the landing on the goal).
  for (int i = 0; i < 180 && cup.animState != kFaceDeath; ++i) g.Frame();
  EXPECT_EQ(cup.animState, kFaceDeath);

  Json saved = g.Saved();
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["lastTryStage"], index);
  EXPECT_FALSE(saved["stars"].contains(std::to_string(index)));
  EXPECT_EQ(SocialControl::_instance->CountCalls("LogAttribution(Stageresult,stagecode=" +
                                                 std::to_string(index) + ",result=lose)"),
            1);
}

TEST(StageLoop, TappingNothingOnStageOneNeverEnds) {
  // Without a tap the cup rests on its plank: no result, no save.
  StageLoop g;
  g.Frame();
  g.Play({}, 6);
  EXPECT_EQ(UIControl::_instance->CountCalls("ShowNext") + UIControl::_instance->CountCalls("ShowRestart"), 0);
  EXPECT_EQ(GameControl::_instance->waterInCup, 100);
  EXPECT_TRUE(g.Saved().is_null());
}

}  // namespace
}  // namespace bf
