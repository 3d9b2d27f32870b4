// The HUD in the program's main scene, from a fresh record, driven only by pointer events:
// the game opens on the start overlay over the stage list, a tap on stage 1 starts it, a
// drag across the list turns the page without starting anything, a locked stage ignores
// its tap.
#include <gtest/gtest.h>

#include "engine/ui/ui_canvas.h"
#include "game/stage_control.h"
#include "tests/hud/hud_scene.h"

namespace bf {
namespace {

using testhud::HudScene;

int GameStarts(HudScene& h) { return h.social->CountCalls("LogAttribution(Stagestay"); }

Vec2 ButtonCentre(HudScene& h, int stage) { return HudScene::CentreOf(h.list().buttons()[stage]->gameObject()); }

TEST(HudEndToEnd, FreshRecordStageListTapDragAndLock) {
  HudScene h(100, 540, 960);
  h.Frames(1);
  UIControl& ui = h.ui();
  // Scene start: the stage list and the start overlay are both up, stage 0 loaded behind.
  ASSERT_TRUE(ui.stageList && ui.gameStarter);
  EXPECT_TRUE(ui.stageList->activeSelf());
  EXPECT_TRUE(ui.gameStarter->activeSelf());
  EXPECT_FALSE(ui.ingameGUI->activeSelf());
  ASSERT_TRUE(h.play.game->runningStage);
  EXPECT_FALSE(h.play.game->isGamePlayable);
  EXPECT_EQ(h.list().buttons().size(), 100u);
  EXPECT_FALSE(h.input().multiTouchEnabled);  // one finger only

  // PLAY on the start overlay uncovers the stage list.
  h.Tap(HudScene::CentreOf(*ui.gameStarter->Find("Play")));
  EXPECT_FALSE(ui.gameStarter->activeSelf());
  EXPECT_TRUE(ui.stageList->activeSelf());
  h.Seconds(1);

  // A drag that starts on stage 1 turns the page and starts nothing.
  const Vec2 one = ButtonCentre(h, 0);
  h.Drag(one, one - Vec2{300, 0});
  h.Seconds(2);
  EXPECT_EQ(GameStarts(h), 0);
  EXPECT_TRUE(ui.stageList->activeSelf());
  EXPECT_EQ(h.carousel().closeToCenterIndex(), 1);
  EXPECT_NEAR(h.carousel().GetObject(1)->anchoredPosition().x, 0, 5);

  // A tap on a locked stage of that page does nothing.
  GameObject* loaded = h.play.game->runningStage->owner();
  h.Tap(ButtonCentre(h, 21));
  h.Frames(2);
  EXPECT_EQ(GameStarts(h), 0);
  EXPECT_TRUE(ui.stageList->activeSelf());
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 0);
  EXPECT_EQ(h.play.game->runningStage->owner(), loaded);

  // Back to page 0 by a tap near the left edge of the carousel, then a tap on stage 1.
  h.Tap({20, 480});
  h.Seconds(2);
  EXPECT_EQ(h.carousel().closeToCenterIndex(), 0);
  h.Tap(ButtonCentre(h, 0));
  EXPECT_EQ(GameStarts(h), 1);
  EXPECT_FALSE(ui.stageList->activeSelf());
  EXPECT_FALSE(ui.gameStarter->activeSelf());
  EXPECT_TRUE(ui.ingameGUI->activeSelf());
  EXPECT_TRUE(h.play.game->isGamePlayable);
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 0);

  // The stage set the HUD up: its title and thresholds, and the cup fills the gauge.
  h.Seconds(1.5f);
  EXPECT_EQ(ui.stageName->text, "stage 1");
  EXPECT_FLOAT_EQ(ui.starRate(0), 0.40f);
  EXPECT_FLOAT_EQ(ui.starRate(2), 0.90f);
  EXPECT_EQ(ui.particleLeft->text, "100%");
  EXPECT_NEAR(ui.particlesGauge->rectTransform()->sizeDelta.x, ui.gaugeSize().x, 1e-3f);
}

TEST(HudEndToEnd, OptionsDuringPlayReachTheSettingsAndTheStageList) {
  HudScene h(100, 1080, 1920);
  h.Frames(1);
  UIControl& ui = h.ui();
  h.ui().NextGame();
  h.Frames(1);
  h.Tap(ButtonCentre(h, 0));
  ASSERT_TRUE(ui.ingameGUI->activeSelf());
  h.Seconds(1);

  GameObject* menu = ui.ingameGUI->Find("Menu");
  ASSERT_NE(menu, nullptr);
  h.Tap(HudScene::CentreOf(*menu));
  h.Seconds(0.4f);
  EXPECT_TRUE(ui.ingameOptionsShown());
  const bool soundWas = DataControl::USER_DATA.soundOff;
  h.Tap(HudScene::CentreOf(ui.ingameToggles[0]->gameObject()));
  EXPECT_NE(DataControl::USER_DATA.soundOff, soundWas);
  EXPECT_EQ(h.Saved()["soundOff"], !soundWas);

  h.Tap(HudScene::CentreOf(ui.ingameToggles[2]->gameObject()));  // home
  EXPECT_TRUE(ui.stageList->activeSelf());
  EXPECT_FALSE(ui.ingameOptionsShown());
  h.Seconds(0.5f);
  EXPECT_EQ(ui.ingameToggles[2]->gameObject().transform.localScale.x, 0);  // folded away
}

}  // namespace
}  // namespace bf
