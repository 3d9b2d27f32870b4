// The stage list in the main scene: one button per stage on chapter pages, page dots, the
// star total, the page the list opens on, the look of each button state in its chapter's
// colours, the stage-jump entries and the free-gold video.
#include <gtest/gtest.h>

#include "tests/hud/hud_scene.h"
#include "ui/kit/widgets.h"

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

// Through real pointer events on stage 1's button: a finger that travels less than the
// threshold (20 squared pixels) taps it; one that goes further drags the carousel.
TEST(StageList, ATapStartsAStageADragDoesNot) {
  struct Case {
    float dx, dy;
    bool starts;
  };
  for (Case c : {Case{0, 0, true}, Case{3, 2, true}, Case{4, 2, true}, Case{4, 3, false}, Case{-60, 0, false},
                 Case{0, 80, false}}) {
    HudScene h(40, 1080, 1920);
    h.Frames(1);
    h.ui().NextGame();
    h.Frames(1);
    const Vec2 at = HudScene::CentreOf(h.list().buttons()[0]->gameObject());
    h.Down(at);
    h.Move(at + Vec2{c.dx, c.dy});
    h.Frames(1);
    h.Up(at + Vec2{c.dx, c.dy});
    EXPECT_EQ(h.play.game->isGamePlayable, c.starts) << c.dx << "," << c.dy;
    EXPECT_EQ(h.ui().stageList->activeSelf(), !c.starts);
  }
}

// The button pressed in as the finger went down; the stage it started hid the list before
// it could spring back. Back on the list it is its full size again, not still pressed.
TEST(StageList, AButtonThatStartedAStageIsNotLeftPressedIn) {
  HudScene h(40, 1080, 1920);
  h.Frames(1);
  h.ui().NextGame();
  h.Frames(1);
  GameObject& button = h.list().buttons()[0]->gameObject();
  const Vec2 at = HudScene::CentreOf(button);
  h.Down(at);
  h.Frames(10);
  EXPECT_LT(button.transform.localScale.x, 0.95f) << "pressed in while the finger is down";
  h.Up(at);
  ASSERT_TRUE(h.play.game->isGamePlayable);
  h.Seconds(1);
  h.ui().ShowStageList();
  h.Seconds(0.5f);
  EXPECT_FLOAT_EQ(button.transform.localScale.x, 1);
  EXPECT_FLOAT_EQ(button.transform.localScale.y, 1);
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
  ASSERT_TRUE(h.ui().stageList->activeSelf());  // the game opens with the list under the overlay
  entry->OnPush();
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 42);
  EXPECT_FALSE(h.ui().gameStarter->activeSelf());
  EXPECT_FALSE(h.ui().stageList->activeSelf()) << "the stage is not started behind the list";
  EXPECT_TRUE(h.ui().ingameGUI->activeSelf());
  EXPECT_TRUE(h.play.game->isGamePlayable);
  // Showing the overlay again rebuilds the list, not adds to it.
  h.ui().ShowGamestarter();
  h.Frames(1);
  EXPECT_EQ(entries->childCount(), 100u);
}

TEST(StageList, TheJumpListScrollsUnderTheFingerAndStaysInside) {
  HudScene h(100, 1080, 1920);
  h.Frames(1);
  GameObject* window = h.ui().stageListParent->parent();
  auto* scroll = window->GetComponent<DragScroll>();
  ASSERT_NE(scroll, nullptr);
  const Vec2 at = HudScene::CentreOf(*window);
  h.Drag(at, at + Vec2{0, 300});
  EXPECT_NEAR(scroll->offset(), 300, 1);  // 1080 wide: one unit per pixel
  EXPECT_NEAR(h.ui().stageListParent->GetComponent<RectTransform>()->anchoredPosition().y, 300, 1);
  EXPECT_EQ(h.play.game->isGamePlayable, false);  // a drag over the entries starts nothing
  for (int i = 0; i < 20; ++i) h.Drag(at - Vec2{0, 150}, at + Vec2{0, 150});
  const float rows = 34, most = rows * 88 + (rows - 1) * 20 - 430;
  EXPECT_NEAR(scroll->offset(), most, 1);
  for (int i = 0; i < 20; ++i) h.Drag(at + Vec2{0, 150}, at - Vec2{0, 150});
  EXPECT_NEAR(scroll->offset(), 0, 1e-3f);
}

// A count too long for its pill shrinks to fit beside the free-gold button; a short one
// keeps its size; the endless gold in play does the same.
TEST(StageList, LongCountsStayInsideTheirPills) {
  HudScene h(40, 1080, 1920);
  h.Frames(1);
  UIText* gold = h.list().goldcount.Get();
  const float authored = gold->fontSize;
  const float videoLeft = h.list().goldcount->gameObject().parent()->Find("FreeGold")
                              ->GetComponent<RectTransform>()->WorldCorners()[0].x;
  for (int coins : {300, 123456, 2000000000}) {
    DataControl::USER_DATA.coins = coins;
    h.list().Refresh();
    h.Frames(1);
    const Vec2 size = gold->PreferredSize();
    const float left = gold->rectTransform()->WorldCorners()[0].x;
    EXPECT_LE(left + size.x, videoLeft) << coins;  // canvas units are pixels at 1080 wide
    EXPECT_EQ(gold->fontSize == authored, coins == 300) << coins;
  }
  UIText* endless = h.ui().goldIngameText.Get();
  h.ui().HideGamestarter();  // the in-play HUD shows
  h.ui().SetToInfiniteMode();
  h.Frames(1);
  EXPECT_LE(endless->PreferredSize().x, endless->rectTransform()->rect().w);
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
  EXPECT_EQ(h.social->CountCalls("LogAnalytics(ShowAD,RewardAds=Freecoins_StageList,true)"), 1);
}

}  // namespace
}  // namespace bf
