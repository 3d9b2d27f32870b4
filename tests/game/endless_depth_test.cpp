// Deep endless runs in the program's own main scene, played by the endless player through the
// column of stages that clears the way: stages far above the cup are let go without changing
// the run, a revive at depth rebuilds from its checkpoint, and a 1,000 m run leaves the right
// depth, gold and record in the saved record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/render/sprite.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "tests/game/endless_bot.h"
#include "ui/hud/ui_control.h"

namespace bf {
namespace {

struct DeepRun : RealGame {
  EndlessBot bot{*this};
  explicit DeepRun(bool keepStages = false) : RealGame("endless-deep") {
    Frame();
    ResourceControl::_instance->stageList = ColumnStages();
    scene->random.Seed(11);
    if (keepStages) gc().forgetStagesAbove = std::numeric_limits<float>::infinity();
    gc().SetInfiniteStage();
    UIControl::_instance->HideGamestarter();
    UIControl::_instance->HideStageList();
    gc().GameStart();
  }
  static GameControl& gc() { return *GameControl::_instance; }
  // Plays until the cup is this deep (false when the run ended or stalled first).
  bool PlayTo(float depth) {
    for (long f = 0; f < static_cast<long>(depth * 3600) && EndlessBot::Depth() < depth; ++f) {
      bot.Frame();
      if (gc().isGameover) return false;
    }
    return EndlessBot::Depth() >= depth;
  }
  static int StagesLoaded() {
    int n = 0;
    GameObject* parent = gc()._StageParent.Get();
    for (size_t i = 0; i < parent->childCount(); ++i)
      if (parent->GetChild(i)->IsAlive() && parent->GetChild(i)->GetComponent<StageControl>()) ++n;
    return n;
  }
  // Pushed out at the side: the run ends with its depth and is evaluated.
  void LoseAtTheSide() {
    CupScript* cup = EndlessBot::Cup();
    const Vec2 at = cup->gameObject().transform.position();
    cup->gameObject().transform.SetPosition({3.5f, at.y});
    for (int i = 0; i < 60; ++i) Frame();
  }
};

// Where and when the player tapped: where the cup came to rest, one stop after another.
struct Stop {
  int frame;
  Vec2 at;
};

TEST(EndlessDepth, StagesFarAboveTheCupGoWithoutChangingTheRun) {
  // The same seeded run twice, keeping every stage and letting go of those far above: the
  // cup stops at the same places at the same times and keeps its liquid.
  auto play = [](DeepRun& run, int& most) {
    std::vector<Stop> stops;
    most = 0;
    for (int f = 0; f < 60 * 150; ++f) {
      const int taps = run.bot.taps;
      run.bot.Frame();
      if (run.bot.taps > taps) stops.push_back({f, run.bot.at});
      most = std::max(most, DeepRun::StagesLoaded());
    }
    return stops;
  };
  int keptMost = 0, most = 0;
  DeepRun kept(true);
  const std::vector<Stop> keptStops = play(kept, keptMost);
  const int keptStages = DeepRun::StagesLoaded();
  const float keptDepth = EndlessBot::Depth();
  ASSERT_GT(keptDepth, 40) << "the player goes down the column";
  kept.scene.reset();

  DeepRun let;
  const std::vector<Stop> stops = play(let, most);
  // Bodies gone from the physics world change the order contacts are solved in, so the
  // run may differ by roundings, which grow a little from stop to stop (a few centimetres,
  // a few frames over 40 m): the same stops, in the same places, at the same times.
  ASSERT_EQ(stops.size(), keptStops.size());
  int late = 0;
  float off = 0;
  for (size_t i = 0; i < stops.size(); ++i) {
    late = std::max(late, std::abs(stops[i].frame - keptStops[i].frame));
    off = std::max(off, (stops[i].at - keptStops[i].at).Length());
  }
  EXPECT_LE(late, 10);
  EXPECT_LT(off, 0.1f);
  EXPECT_NEAR(EndlessBot::Depth(), keptDepth, 0.5f);
  EXPECT_EQ(DeepRun::gc().waterInCup, 100);
  EXPECT_GT(keptStages, 6);
  EXPECT_GT(keptMost, 6);
  EXPECT_LE(most, 5) << "only the stages near the cup stay";
  EXPECT_EQ(EndlessBot::Cup()->gameObject().parent(), DeepRun::gc()._StageParent.Get())
      << "the cup left the first stage when it went";
}

TEST(EndlessDepth, AStageStaysWhileAPieceOfItIsNearTheCup) {
  DeepRun run;
  ASSERT_TRUE(run.PlayTo(30));
  GameControl& gc = DeepRun::gc();
  GameObject* parent = gc._StageParent.Get();
  // The first stage is long gone; bring a piece of the oldest one down to the cup.
  GameObject* oldest = nullptr;
  for (size_t i = 0; i < parent->childCount() && !oldest; ++i)
    if (parent->GetChild(i)->GetComponent<StageControl>()) oldest = parent->GetChild(i);
  ASSERT_NE(oldest, nullptr);
  Ref<GameObject> ref(oldest);
  ASSERT_TRUE(run.PlayTo(50));
  ASSERT_FALSE(ref) << "left behind";

  ASSERT_TRUE(run.PlayTo(55));
  GameObject* top = nullptr;
  for (size_t i = 0; i < parent->childCount() && !top; ++i)
    if (parent->GetChild(i)->GetComponent<StageControl>() && parent->GetChild(i) != &gc.runningStage->gameObject())
      top = parent->GetChild(i);
  ASSERT_NE(top, nullptr);
  Ref<GameObject> held(top);
  GameObject* piece = top->Find("ShelfL");
  ASSERT_NE(piece, nullptr);
  piece->transform.SetPosition({-2.3f, -EndlessBot::Depth() - 30});  // fallen down ahead of the cup
  ASSERT_TRUE(run.PlayTo(80));
  EXPECT_TRUE(held) << "a piece near the cup keeps its stage";
  piece->transform.SetPosition({-2.3f, 0});
  for (int i = 0; i < 3; ++i) run.bot.Frame();
  EXPECT_FALSE(held);
}

TEST(EndlessDepth, AReviveDeepDownRebuildsFromTheCheckpoint) {
  DeepRun run;
  ASSERT_TRUE(run.PlayTo(200));
  GameControl& gc = DeepRun::gc();
  const float top = gc.lastInfiniteStageTop;
  const int stage = gc.currentPlayingInfiniteStageIndex;
  const int paid = gc.lastRewardedMeter;
  ASSERT_LT(top, -190);
  run.LoseAtTheSide();
  ASSERT_TRUE(gc.isGameover);
  gc.ReplayInfiniteModeFromLastOffset();
  UIControl::_instance->HideGamestarter();
  gc.GameStart();
  run.Frame();
  GameObject* parent = gc._StageParent.Get();
  GameObject* first = parent->GetChild(0);
  ASSERT_NE(first->GetComponent<StageControl>(), nullptr);
  EXPECT_FLOAT_EQ(first->transform.position().y, top);
  EXPECT_EQ(first->GetComponent<StageControl>()->stageName, std::to_string(stage + 1));
  const int d = static_cast<int>(-top) / 5 * 5;
  ASSERT_TRUE(gc.meterIndicator.has_value());
  TextMesh* text = (*gc.meterIndicator)[0]->GetComponentInChildren<TextMesh>(true);
  EXPECT_EQ(text->text, std::to_string(d) + "m");
  // The run goes on down from there, paying only depths not paid before.
  const int coins = DataControl::USER_DATA.coins;
  ASSERT_TRUE(run.PlayTo(-top + 25));
  EXPECT_EQ(gc.lastRewardedMeter, std::max(paid, static_cast<int>(EndlessBot::Depth()) / 10));
  EXPECT_EQ(DataControl::USER_DATA.coins - coins, 10 * (gc.lastRewardedMeter - paid));
}

TEST(EndlessDepth, AThousandMetreRunLeavesItsDepthGoldAndRecordSaved) {
  DeepRun run;
  const int coins = DataControl::USER_DATA.coins;
  ASSERT_TRUE(run.PlayTo(1000));
  const float depth = EndlessBot::Depth();
  run.LoseAtTheSide();
  GameControl& gc = DeepRun::gc();
  ASSERT_TRUE(gc.isGameover);
  ASSERT_EQ(UIControl::_instance->CountCalls("OpenInfiniteResult"), 1);
  const Json saved = run.Saved();
  ASSERT_FALSE(saved.is_null());
  const int paid = static_cast<int>(depth) / 10 * 10;
  EXPECT_EQ(saved["coins"].get<int>(), coins + paid);
  EXPECT_NEAR(saved["infinityRecord"].get<double>(), depth, 0.05);
  EXPECT_NEAR(saved["lastInfinifyRecord"].get<double>(), depth, 0.05) << "the result screen's height";
  EXPECT_EQ(DataControl::USER_DATA.coins, coins + paid);
  EXPECT_LE(DeepRun::StagesLoaded(), 5);
}

}  // namespace
}  // namespace bf
