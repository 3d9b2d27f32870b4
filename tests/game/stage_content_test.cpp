// The shipped stages: every file loads, builds and sets up, and each is won by the tap
// order kept beside it with the stars that order promises.
#include <gtest/gtest.h>

#include "game/stage_builder.h"
#include "game/stage_control.h"
#include "stage_runner.h"

namespace bf {
namespace {

constexpr const char* kStages = "content/stages";

TEST(StageContent, EveryStageLoadsAndSetsUp) {
  std::vector<StageDef> stages = LoadStageFolder(kStages);
  ASSERT_GE(stages.size(), 10u);
  PlayScene p(stages);
  for (size_t i = 0; i < stages.size(); ++i) {
    p.gc().SetStage(static_cast<int>(i));
    StageControl* s = p.gc().runningStage.Get();
    ASSERT_NE(s, nullptr) << stages[i].file;
    ASSERT_TRUE(s->goalObjPoint) << stages[i].file;
    EXPECT_FLOAT_EQ(p.gc().currentStageBottom, stages[i].goalPoint.y) << stages[i].file;
    EXPECT_EQ(p.gc().minWaterDesired, stages[i].star1water) << stages[i].file;
    EXPECT_EQ(s->cupPosition, (Vec3{stages[i].cupPosition.x, stages[i].cupPosition.y, 0})) << stages[i].file;
    // Three stars ask for most of the liquid.
    EXPECT_GE(stages[i].star3water, 85) << stages[i].file;
    p.Frames(1);
  }
}

TEST(StageContent, EveryStageIsWonByItsTapOrder) {
  std::vector<StageDef> stages = LoadStageFolder(kStages);
  std::vector<StageSolution> solutions =
      LoadStageSolutions(std::string(kStages) + "/solutions.json", stages.size());
  for (size_t i = 0; i < stages.size(); ++i) {
    ASSERT_GT(solutions[i].stars, 0) << stages[i].file << " has no winning order";
    StagePlayResult r = PlayStage(stages, static_cast<int>(i), solutions[i].taps);
    EXPECT_TRUE(r.won) << stages[i].file << ": water " << r.water;
    EXPECT_EQ(r.stars, solutions[i].stars) << stages[i].file << ": water " << r.water;
  }
}

TEST(StageContent, DoingNothingWinsNothing) {
  // Every stage needs at least one tap: the cup never reaches the goal by itself.
  std::vector<StageDef> stages = LoadStageFolder(kStages);
  for (size_t i = 0; i < stages.size(); ++i) {
    StagePlayResult r = PlayStage(stages, static_cast<int>(i), {}, nullptr, 8);
    EXPECT_FALSE(r.won) << stages[i].file;
  }
}

}  // namespace
}  // namespace bf
