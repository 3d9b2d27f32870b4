// Escape as back on every screen kind of the game: options fold, play leaves for the stage
// list through the Home button's path, the stage list asks before the game closes, and each
// popup closes the way its own way out does.
#include <gtest/gtest.h>

#include "engine/platform/back.h"
#include "engine/platform/device.h"
#include "tests/hud/hud_scene.h"
#include "ui/collection/collection.h"
#include "ui/results/gift_box.h"
#include "ui/hud/quit_prompt.h"
#include "ui/results/endless_result.h"
#include "ui/results/free_gift.h"
#include "ui/results/stage_clear.h"
#include "ui/results/stage_failed.h"

namespace bf {
namespace {

using testhud::HudScene;

void Back(HudScene& h) {
  h.input().PushBack();
  h.Frames(1);
}

template <class T>
T* OnTop(HudScene& h) {
  GameObject* popups = h.hud.popupParent;
  for (size_t i = popups->childCount(); i-- > 0;)
    if (popups->GetChild(i)->IsAlive())
      if (T* t = popups->GetChild(i)->GetComponent<T>()) return t;
  return nullptr;
}

bool Playing(HudScene& h) { return h.play.game->isGamePlayable && !h.ui().stageList->activeSelf(); }

TEST(BackKey, InPlayFoldsTheOptionsThenLeavesForTheStageList) {
  HudScene h(10, 1080, 1920, [](UserData& u) { u.lastTryStage = 6; });
  h.Frames(1);
  PlayLastTriedStage();
  h.Frames(2);
  ASSERT_TRUE(Playing(h));
  h.ui().ShowOptionIngame();
  Back(h);
  EXPECT_FALSE(h.ui().ingameOptionsShown()) << "the first press folds the options";
  EXPECT_TRUE(Playing(h));
  Back(h);
  EXPECT_TRUE(h.ui().stageList->activeSelf()) << "the next leaves, as Home does";
  EXPECT_FALSE(h.play.game->isGamePlayable);
  EXPECT_EQ(h.social->CountCalls("ShowInterstitial"), 1) << "through Out: the interstitial from stage 6";
}

TEST(BackKey, TheStageListAndTheTitleAskBeforeLeaving) {
  HudScene h(10);
  h.Frames(1);
  Device& device = h.scene->GetService<Device>();
  ASSERT_TRUE(h.ui().gameStarter->activeSelf());  // the title first
  h.ui().ShowOption();
  Back(h);
  EXPECT_FALSE(h.ui().optionsShown());
  EXPECT_EQ(OnTop<UI_quitPrompt>(h), nullptr);
  Back(h);
  ASSERT_NE(OnTop<UI_quitPrompt>(h), nullptr) << "asked on the title";
  Back(h);
  h.Frames(1);
  EXPECT_EQ(OnTop<UI_quitPrompt>(h), nullptr) << "back again means stay";
  EXPECT_FALSE(device.quitRequested());

  h.ui().NextGame();  // PLAY uncovers the stage list
  ASSERT_TRUE(h.ui().stageList->activeSelf());
  Back(h);
  UI_quitPrompt* ask = OnTop<UI_quitPrompt>(h);
  ASSERT_NE(ask, nullptr) << "asked on the stage list";
  h.Tap(HudScene::CentreOf(*ask->gameObject().Find("Card/Stay")));
  h.Frames(1);
  EXPECT_EQ(OnTop<UI_quitPrompt>(h), nullptr);
  EXPECT_FALSE(device.quitRequested());
  Back(h);
  ask = OnTop<UI_quitPrompt>(h);
  ASSERT_NE(ask, nullptr);
  h.Tap(HudScene::CentreOf(*ask->gameObject().Find("Card/Leave")));
  EXPECT_TRUE(device.quitRequested());
}

TEST(BackKey, ResultScreensLeaveForTheStageListAndTheGiftClosesFirst) {
  // Stage clear of stage 1 with its free gift: back closes the gift, then leaves.
  HudScene h(10, 1080, 1920, [](UserData& u) { u.lastTryStage = 1; });
  h.Frames(1);
  h.ui().HideStageList();
  h.ui().ShowNext(false, false, 3, -1);
  Ref<UI_stageClear> clear(OnTop<UI_stageClear>(h));
  ASSERT_TRUE(clear);
  Back(h);
  EXPECT_TRUE(clear) << "not while it opens";
  EXPECT_FALSE(h.ui().stageList->activeSelf());
  h.Seconds(2.5f);
  ASSERT_TRUE(clear->freeGift->IsOpen());
  Back(h);
  h.Seconds(0.5f);
  EXPECT_FALSE(clear->freeGift->IsOpen());
  EXPECT_TRUE(clear);
  Back(h);
  h.Seconds(1.0f);  // the first-clear gold is paid on the way out
  EXPECT_FALSE(clear);
  EXPECT_TRUE(h.ui().stageList->activeSelf());
  EXPECT_EQ(DataControl::USER_DATA.coins, 300 + 30);

  // Stage failed: straight to the stage list, the lost stage loaded behind it.
  h.ui().HideStageList();
  h.ui().ShowRestart();
  Ref<UI_stageFailed> failed(OnTop<UI_stageFailed>(h));
  ASSERT_TRUE(failed);
  Back(h);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(h.ui().stageList->activeSelf());
  EXPECT_FALSE(h.play.game->isGamePlayable);

  // The endless result: back is its way to the stage list.
  h.ui().HideStageList();
  h.ui().OpenInfiniteResult(42.0f, false);
  Ref<UI_endlessResult> endless(OnTop<UI_endlessResult>(h));
  ASSERT_TRUE(endless);
  h.Seconds(3);
  Back(h);
  h.Seconds(1);
  EXPECT_FALSE(endless);
  EXPECT_TRUE(h.ui().stageList->activeSelf());
}

TEST(BackKey, OtherPopupsCloseByTheirFirstWayOut) {
  HudScene h(10);
  h.Frames(1);
  h.ui().NextGame();
  h.ui().ShowCollection();
  h.ui().ShowGacha();
  h.Frames(1);
  Back(h);
  h.Frames(1);
  EXPECT_EQ(OnTop<UI_giftBox>(h), nullptr) << "the last opened closes first";
  EXPECT_NE(OnTop<UI_collections>(h), nullptr);
  Back(h);
  h.Frames(1);
  EXPECT_EQ(OnTop<UI_collections>(h), nullptr);
  EXPECT_EQ(OnTop<UI_quitPrompt>(h), nullptr) << "one press, one screen";
}

}  // namespace
}  // namespace bf
