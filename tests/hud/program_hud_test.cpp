// The HUD in the program's own main scene (app/main_scene.cpp, with the shipped stages):
// from a fresh record, PLAY uncovers the stage list, a drag across it starts nothing, a
// locked stage ignores its tap, and a tap on stage 1 starts it.
#include <gtest/gtest.h>

#include "game/game_control.h"
#include "tests/game/real_game.h"
#include "ui/kit/circular_slide.h"
#include "ui/hud/stage_list.h"
#include "ui/hud/ui_control.h"

namespace bf {
namespace {

Vec2 Centre(const GameObject& o) {
  auto c = o.GetComponent<RectTransform>()->WorldCorners();
  return (c[0] + c[2]) * 0.5f;
}

TEST(HudInTheProgram, StageListFromAFreshRecord) {
  RealGame game("hud");
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) game.Frame();
  };
  auto tap = [&](Vec2 p, Vec2 lift) {
    game.input().Push({PointerEvent::Down, 0, p});
    frames(1);
    for (int i = 1; i <= 8; ++i) {
      game.input().Push({PointerEvent::Move, 0, Lerp(p, lift, i / 8.0f)});
      frames(1);
    }
    game.input().Push({PointerEvent::Up, 0, lift});
    frames(1);
  };
  frames(1);
  UIControl* ui = UIControl::_instance;
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(ui->stageList && ui->gameStarter);
  auto* list = ui->stageList->GetComponent<UI_stageList>();
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->buttons().size(), 2u);
  EXPECT_TRUE(ui->stageList->activeSelf());
  EXPECT_TRUE(ui->gameStarter->activeSelf());
  GameControl* gc = GameControl::_instance;
  ASSERT_NE(gc, nullptr);
  const int starts = SocialControl::_instance->CountCalls("LogAttribution(Stagestay");

  const Vec2 play = Centre(*ui->gameStarter->Find("Play"));
  tap(play, play);
  EXPECT_FALSE(ui->gameStarter->activeSelf());

  const Vec2 one = Centre(list->buttons()[0]->gameObject());
  tap(one, one - Vec2{260, 0});  // a drag from stage 1
  frames(60);
  EXPECT_EQ(SocialControl::_instance->CountCalls("LogAttribution(Stagestay"), starts);
  EXPECT_TRUE(ui->stageList->activeSelf());
  ui->ShowStageList();  // back to the page of stage 1
  frames(120);

  const Vec2 locked = Centre(list->buttons()[1]->gameObject());
  tap(locked, locked);
  EXPECT_TRUE(ui->stageList->activeSelf());
  EXPECT_FALSE(gc->isGamePlayable);

  tap(one, one);
  EXPECT_FALSE(ui->stageList->activeSelf());
  EXPECT_TRUE(gc->isGamePlayable);
  EXPECT_EQ(SocialControl::_instance->CountCalls("LogAttribution(Stagestay"), starts + 1);
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 0);
}

}  // namespace
}  // namespace bf
