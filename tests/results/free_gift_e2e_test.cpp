// The free gift through the real loop: a won evaluation opens the stage-clear screen through
// the HUD, which grants "CUP_LEGEND_002" on the first clear of stage 1 only; the record is
// saved with the cup owned and current, and the popup shows it.
#include <gtest/gtest.h>

#include <string>

#include "engine/fluid/fluid_renderer.h"
#include "game/camera_control.h"
#include "game/cup_script.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "tests/results/reward_fixture.h"
#include "ui/hud/ui_control.h"
#include "ui/results/stage_clear.h"

namespace bf {
namespace {

using testreward::RewardFixture;

constexpr const char* kGift = "CUP_LEGEND_002";

// Plays stage `stage` and wins it with a full cup (three stars); returns the stage-clear
// screen the evaluation opened, on its first frame.
UI_stageClear* Win(RewardFixture& f, int stage) {
  GameControl& gc = *GameControl::_instance;
  f.user().lastTryStage = stage;
  gc.SetStage(stage);
  gc.GameStart();
  f.h.Frames(2);
  gc.runningStage->currentCup->emitter = nullptr;  // the count holds where it is set
  gc.waterInCup = 100;
  gc.CheckGameOver(true);
  f.h.Seconds(0.55f);
  GameObject* popups = f.h.hud.popupParent;
  for (size_t i = popups->childCount(); i-- > 0;)
    if (popups->GetChild(i)->IsAlive())
      if (auto* sc = popups->GetChild(i)->GetComponent<UI_stageClear>()) return sc;
  return nullptr;
}

void Leave(RewardFixture& f, UI_stageClear* sc) {
  for (int i = 0; i < 600 && sc->isTouchBlock; ++i) f.h.Frames(1);
  if (sc->freeGift) sc->CloseFreeGift();
  sc->ToNextStage();
  f.h.Seconds(1);
}

TEST(FreeGiftInPlay, TheFirstClearOfStageOneGivesTheLegendCupOnceSavedOwnedAndCurrent) {
  RewardFixture f;
  Cups* gift = f.res().GetCup(kGift);
  ASSERT_NE(gift, nullptr);
  ASSERT_LT(f.user().HasSkin(kGift), gift->videocount);

  UI_stageClear* sc = Win(f, 0);
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->isFreeGift, 1);
  EXPECT_FALSE(sc->isCupEarn) << "the gift stands in for the three-star offer";
  EXPECT_EQ(f.user().HasSkin(kGift), gift->videocount);
  EXPECT_EQ(f.user().currentSkin.value_or(""), kGift);
  Json saved = f.Saved();
  ASSERT_TRUE(saved.is_object()) << "the evaluation saved the record";
  EXPECT_EQ(saved["possesions"][kGift].get<int>(), gift->videocount);
  EXPECT_EQ(saved["currentSkin"].get<std::string>(), kGift);

  // The popup opens at the end of the opening and shows the cup.
  UI_freeGift* popup = sc->freeGift.Get();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->IsOpen());
  for (int i = 0; i < 600 && sc->isTouchBlock; ++i) f.h.Frames(1);
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_TRUE(popup->freegiftImage->sprite == gift->cupImage);
  Leave(f, sc);

  // The next stage plays with the gift: its liquid takes the cup's colour.
  EXPECT_EQ(GameControl::_instance->runningStage->stageName, "2");
  ASSERT_TRUE(CameraControl::fluidRenderer);
  EXPECT_EQ(CameraControl::fluidRenderer->color.r, gift->waterColor.r);
  EXPECT_EQ(CameraControl::fluidRenderer->color.g, gift->waterColor.g);
  EXPECT_EQ(CameraControl::fluidRenderer->color.b, gift->waterColor.b);

  // Never again: stage 2's first clear, and stage 1 won once more.
  for (int stage : {1, 0}) {
    SCOPED_TRACE("stage index " + std::to_string(stage));
    UI_stageClear* again = Win(f, stage);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->isFreeGift, 0);
    for (int i = 0; i < 600 && again->isTouchBlock; ++i) f.h.Frames(1);
    EXPECT_FALSE(again->freeGift->IsOpen());
    EXPECT_EQ(f.user().HasSkin(kGift), gift->videocount) << "granted once";
    Leave(f, again);
  }
}

TEST(FreeGiftInPlay, AnOwnedLegendCupMeansNoGiftButTheThreeStarOffer) {
  RewardFixture f;
  Cups* gift = f.res().GetCup(kGift);
  ASSERT_NE(gift, nullptr);
  f.user().AddSkinViewCount(kGift, gift->videocount);
  UI_stageClear* sc = Win(f, 0);
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->isFreeGift, 0);
  EXPECT_TRUE(sc->isCupEarn) << "three stars for the first time";
  EXPECT_EQ(f.user().currentSkin.value_or(""), kDefaultCupKey) << "the chosen cup stays";
  EXPECT_EQ(f.user().HasSkin(kGift), gift->videocount);
}

}  // namespace
}  // namespace bf
