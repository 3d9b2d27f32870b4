// The price list follows the economy's curve, and the curve itself holds together.
#include <gtest/gtest.h>

#include <string>

#include "data/economy.h"
#include "data/resource_control.h"
#include "ui/hud/stage_list.h"

namespace bf {
namespace {

// Starts from the default EconomyInputs and checks four of them against the constants the game
// itself plays with, so each test that calls this also fails when the two drift apart. The checks
// are EXPECTs, so the inputs are returned even after a mismatch.
EconomyInputs GameInputs() {
  EconomyInputs in;
  ResourceControl defaults;
  EXPECT_EQ(in.goldPerStage, defaults.GOLD_PER_STAGE);
  EXPECT_EQ(in.endlessFromStage, defaults.INFINITY_MODE_ENTER_LEVEL);
  // One side is a fraction and the other a percentage: 0.08 times 100 must match the first entry,
  // 8.
  EXPECT_FLOAT_EQ(in.giftCupChance * 100, defaults.GACHA_PROBABLITY_ON_TRY.front());
  EXPECT_EQ(in.freeGoldVideo, UI_stageList::kFreeGold);
  return in;
}

TEST(Economy, TheShippedPricesAreTheCurvesPrices) {
  const Catalogue cat = LoadCatalogue(std::string(BF_SOURCE_DIR) + "/content");
  for (const PricedItem& it : PriceCatalogue(cat, GameInputs())) {
    SCOPED_TRACE(it.key);
    EXPECT_EQ(it.listed.goldCost, it.price.goldCost) << "run build/tools/economy --check";
    EXPECT_EQ(it.listed.videoCount, it.price.videoCount);
  }
}

TEST(Economy, PricesRiseAlongEachGradeAndTheFirstGradeTwoCupIsWithinAChapter) {
  const EconomyInputs in = GameInputs();
  for (int grade = 0; grade <= 3; ++grade)
    for (int n = 1; n < 8; ++n) {
      EXPECT_GT(PriceOf(in, grade, n).goldCost, PriceOf(in, grade, n - 1).goldCost) << grade << " " << n;
      EXPECT_GE(PriceOf(in, grade, n).videoCount, PriceOf(in, grade, n - 1).videoCount);
    }
  const int firstGrade2 = StagesFor(in, static_cast<float>(PriceOf(in, 2, 0).goldCost), false);
  EXPECT_GT(firstGrade2, 10);
  EXPECT_LE(firstGrade2, 20);
  // Integer division: if the cup takes 15 stages without videos, it must take fewer than 7 with
  // them.
  EXPECT_LT(StagesFor(in, static_cast<float>(PriceOf(in, 2, 0).goldCost), true), firstGrade2 / 2)
      << "videos open it much sooner";
}

TEST(Economy, GoldAddsUpStageByStage) {
  const EconomyInputs in = GameInputs();
  EXPECT_FLOAT_EQ(GoldAfter(in, 0, false), 0);
  float sum = 0;
  for (int s = 1; s <= 40; ++s) sum += GoldPerStage(in, s, false);
  EXPECT_FLOAT_EQ(GoldAfter(in, 40, false), sum);
  EXPECT_GT(GoldPerStage(in, 30, false), GoldPerStage(in, 29, false)) << "endless depth pays from its stage on";
  // At 30 gold a stage, videos must add at least 120 on stage 1.
  EXPECT_GE(GoldPerStage(in, 1, true), GoldPerStage(in, 1, false) + 4 * in.goldPerStage);
  // Turning 25 stages into gold and back gives 25, so gold that meets a price exactly is enough.
  EXPECT_EQ(StagesFor(in, GoldAfter(in, 25, false), false), 25);
  EXPECT_EQ(StagesFor(in, 1e12f, false), 0) << "never";
}

}  // namespace
}  // namespace bf
