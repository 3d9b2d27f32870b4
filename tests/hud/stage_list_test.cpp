// The stage list in the main scene: one button per stage on chapter pages, page dots, the
// star total, the page the list opens on, the look of each button state in its chapter's
// colours, the stage-jump entries and the free-gold video.
#include <gtest/gtest.h>

#include "tests/hud/hud_scene.h"

namespace bf {
namespace {

using testhud::HudScene;

TEST(StageList, HundredStagesMakeFiveFullPagesAndFiveDots) {
  HudScene h(100, 1080, 1920, [](UserData& u) {
    u.AddProgress(0, 3);
    u.AddProgress(1, 2);
    u.AddProgress(2, 1);
    u.AddProgress(3, 0);
    u.AddProgress(40, 3);  // a stray entry far ahead counts too
  });
  h.Frames(1);
  UI_stageList& list = h.list();
  ASSERT_EQ(list.buttons().size(), 100u);
  ASSERT_EQ(list.stageListgrid.size(), 5u);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(list.stageListgrid[c]->childCount(), 20u) << "chapter " << c;
  for (int s : {0, 19, 20, 57, 99}) {
    UI_stageButton* b = list.buttons()[s].Get();
    EXPECT_EQ(b->stageIndex(), s);
    EXPECT_EQ(b->themeIndex(), s / 20);
    EXPECT_EQ(b->number()->text, std::to_string(s + 1));
    EXPECT_EQ(b->gameObject().parent(), list.stageListgrid[s / 20].Get());
  }
  EXPECT_EQ(list.pages.size(), 5u);
  EXPECT_EQ(list.pageParent->childCount(), 5u);
  EXPECT_EQ(list.starcount->text, "9");
  EXPECT_EQ(list.goldcount->text, "300");  // a new player starts with 300
}

TEST(StageList, FewStagesKeepTheOneAuthoredDot) {
  HudScene h(30);
  h.Frames(1);
  EXPECT_EQ(h.list().buttons().size(), 30u);
  EXPECT_EQ(h.list().pages.size(), 1u);
  EXPECT_EQ(h.list().stageListgrid[1]->childCount(), 10u);
}

TEST(StageList, OpensOnThePageOfTheLastTriedStage) {
  struct Case {
    int lastTry, page;
  };
  for (Case c : {Case{18, 0}, Case{19, 1}, Case{45, 2}, Case{99, 4}}) {
    HudScene h(100, 1080, 1920, [c](UserData& u) {
      for (int s = 0; s <= c.lastTry; ++s) u.AddProgress(s, 1);
      u.lastTryStage = c.lastTry;
    });
    h.Frames(1);
    EXPECT_EQ(h.carousel().closeToCenterIndex(), c.page) << "last tried " << c.lastTry;
    h.Seconds(3);
    EXPECT_NEAR(h.carousel().GetObject(c.page)->anchoredPosition().x, 0, 1) << c.lastTry;
    // The focused page's dot is the one on; its background rides with it.
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(h.list().pages[i]->sprite == h.list().pageOn, i == c.page) << c.lastTry << " dot " << i;
    EXPECT_NEAR(h.list().stageBgs[c.page]->rectTransform()->anchoredPosition().x, 0, 20);
  }
}

TEST(StageList, ButtonStatesWearTheirChaptersColours) {
  HudScene h(100, 1080, 1920, [](UserData& u) {
    for (int s = 0; s <= 45; ++s) u.AddProgress(s, s < 45 ? 1 + s % 3 : 0);
    u.lastTryStage = 45;
  });
  h.Frames(1);
  const auto& themes = h.res->themecolors;
  const Color zero = ResourceControl::colorWhiteZero;
  auto button = [&](int s) { return h.list().buttons()[s].Get(); };

  // Locked, chapter 2.
  UI_stageButton* locked = button(50);
  const StageThemeColor& t2 = themes[2];
  EXPECT_EQ(locked->progress(), -1);
  EXPECT_EQ(locked->buttonImage()->color, t2.buttonLockColor);
  EXPECT_EQ(locked->lockImage()->color, t2.lockerColor);
  EXPECT_EQ(locked->lockImage()->sprite, t2.lockerImage);
  EXPECT_EQ(locked->selectFrame()->color, zero);
  EXPECT_EQ(locked->number()->color, zero);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(locked->starImage(i)->color, zero);

  // Playable with two stars, chapter 1.
  UI_stageButton* played = button(22);  // 1 + 22 % 3 = 2 stars
  const StageThemeColor& t1 = themes[1];
  EXPECT_EQ(played->buttonImage()->color, t1.buttonNormalColor);
  EXPECT_EQ(played->selectFrame()->color, zero);
  EXPECT_EQ(played->lockImage()->color, zero);
  EXPECT_EQ(played->number()->color, Color::White());
  EXPECT_EQ(played->starImage(0)->color, t1.starOnColor);
  EXPECT_EQ(played->starImage(1)->color, t1.starOnColor);
  EXPECT_EQ(played->starImage(2)->color, t1.starOffColor);
  EXPECT_FALSE(played->selected());

  // Selected: the last-tried stage, not won yet.
  UI_stageButton* chosen = button(45);
  EXPECT_TRUE(chosen->selected());
  EXPECT_EQ(chosen->buttonImage()->color, t2.buttonSelectedColor);
  EXPECT_EQ(chosen->selectFrame()->color, t2.selectorColor);
  EXPECT_EQ(chosen->number()->color, t2.numberSelectedColor);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(chosen->starImage(i)->color, t2.starOffSelectedColor);
  EXPECT_EQ(UI_stageButton::lastSelected.Get(), chosen);

  // Selecting another puts the previous one back to its playable look.
  button(22)->SetToSelectedState();
  EXPECT_FALSE(chosen->selected());
  EXPECT_EQ(chosen->buttonImage()->color, t2.buttonNormalColor);
  EXPECT_EQ(chosen->starImage(0)->color, t2.starOffColor);
  EXPECT_EQ(button(22)->starImage(2)->color, t1.starOffSelectedColor);
  EXPECT_EQ(UI_stageButton::lastSelected.Get(), button(22));
}

TEST(StageList, ChoosingAStageLoadsAndStartsItWithoutSaving) {
  HudScene h(100, 1080, 1920, [](UserData& u) {
    for (int s = 0; s <= 5; ++s) u.AddProgress(s, 2);
  });
  h.Frames(1);
  h.list().buttons()[3]->OnSelect();
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 3);
  EXPECT_TRUE(h.list().buttons()[3]->selected());
  EXPECT_FALSE(h.ui().stageList->activeSelf());
  EXPECT_FALSE(h.ui().gameStarter->activeSelf());
  EXPECT_TRUE(h.play.game->isGamePlayable);
  EXPECT_TRUE(h.Saved().is_null());  // the record is not saved by a choice

  // A locked one does nothing at all.
  h.ui().ShowStageList();
  h.list().buttons()[7]->OnSelect();
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 3);
  EXPECT_TRUE(h.ui().stageList->activeSelf());
}

TEST(StageList, StageJumpEntriesStartAnyStageByIndex) {
  HudScene h(100);
  h.Frames(1);
  GameObject* entries = h.ui().stageListParent.Get();
  ASSERT_EQ(entries->childCount(), 100u);
  auto* entry = entries->GetChild(42)->GetComponent<UI_stageMove>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text->text, "43 (42)");
  // No lock check: stage 42 is locked on a fresh record.
  entry->OnPush();
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 42);
  EXPECT_FALSE(h.ui().gameStarter->activeSelf());
  EXPECT_TRUE(h.play.game->isGamePlayable);
  // Showing the overlay again rebuilds the list, not adds to it.
  h.ui().ShowGamestarter();
  h.Frames(1);
  EXPECT_EQ(entries->childCount(), 100u);
}

TEST(StageList, FreeGoldVideoPaysThreeHundredOnlyWhenWatched) {
  HudScene h(40, 1080, 1920, [](UserData& u) { u.coins = 25; });
  h.Frames(1);
  h.list().Get100Gold();
  h.social->FinishRewarded(false);
  EXPECT_EQ(DataControl::USER_DATA.coins, 25);
  EXPECT_TRUE(h.Saved().is_null());
  h.list().Get100Gold();
  h.social->FinishRewarded(true);
  EXPECT_EQ(DataControl::USER_DATA.coins, 325);
  EXPECT_EQ(h.Saved()["coins"], 325);
  EXPECT_EQ(h.list().goldcount->text, "325");
  EXPECT_EQ(h.social->CountCalls("LogAttribution(ShowAD,RewardAds=Freecoins_StageList)"), 1);
}

}  // namespace
}  // namespace bf
