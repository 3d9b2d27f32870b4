// The stage-failed screen over the program's HUD, stage play and ads controller: its
// entrance and its two ways out.
#include <gtest/gtest.h>

#include "data/data_control.h"
#include "engine/ui/button.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "services/social_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/hud/ui_control.h"
#include "ui/results/stage_failed.h"

namespace bf {
namespace {

using testhud::HudScene;

// Stage 5 (index 4) lost and loaded again behind the screen, as the evaluation leaves it.
struct FailedFixture {
  HudScene h{10, 1080, 1920, [](UserData& u) {
                u.lastTryStage = 4;
                u.AddProgress(4, 0);
              }};
  FailedFixture() { h.Frames(1); }
  UI_stageFailed* Open() {
    GameObject* o = h.scene->Instantiate(MakeStageFailedTemplate(), h.hud.popupParent);
    return o->GetComponent<UI_stageFailed>();
  }
  GameControl& gc() { return *h.play.game; }
};

TEST(StageFailed, FadesInThenGrowsThePanelIntoPlace) {
  // The panel ends where it belongs whatever its authored start.
  for (Vec2 start : {Vec2{-220, 0}, Vec2{300, 1400}}) {
    FailedFixture f;
    UI_stageFailed* sf = f.Open();
    RectTransform* panel = sf->frame->rectTransform();
    panel->SetAnchoredY(start.x);
    panel->sizeDelta.y = start.y;
    const float width = panel->sizeDelta.x;
    EXPECT_EQ(sf->bg->color.a, 0);
    EXPECT_GT(sf->initBgColor.a, 0);
    EXPECT_EQ(UI_stageFailed::_liveInstance.Get(), sf);

    f.h.Seconds(0.6f);
    EXPECT_FLOAT_EQ(sf->bg->color.a, sf->initBgColor.a) << "faded in by 0.4 s (after the first frame's end)";
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, start.x) << "the panel waits for 1 s";
    f.h.Seconds(0.35f);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, start.x);
    f.h.Seconds(0.4f);  // 1.35 s after creation
    EXPECT_FLOAT_EQ(panel->anchoredPosition().y, 45.6f);
    EXPECT_FLOAT_EQ(panel->sizeDelta.y, 985);
    EXPECT_FLOAT_EQ(panel->sizeDelta.x, width);
  }
}

TEST(StageFailed, RetryPlaysTheLostStageAgain) {
  FailedFixture f;
  UI_stageFailed* sf = f.Open();
  Ref<UI_stageFailed> ref(sf);
  f.h.Frames(1);
  sf->Retry();  // live from the start: no wait for the entrance
  f.h.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(f.h.ui().gameStarter->activeSelf()) << "the start overlay is hidden";
  EXPECT_TRUE(f.gc().isGamePlayable);
  EXPECT_EQ(f.gc().runningStage->stageName, "5");
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 4);
  EXPECT_EQ(f.h.social->CountCalls("HideMixView()"), 1);
  EXPECT_EQ(f.h.ui().CountCalls("HideGamestarter"), 1);
}

TEST(StageFailed, TitleShowsTheListWithTheLostStageLoadedBehind) {
  FailedFixture f;
  UI_stageFailed* sf = f.Open();
  Ref<UI_stageFailed> ref(sf);
  f.h.Seconds(2);
  sf->ToTitle();
  sf->Retry();  // the same frame: the screen is already leaving
  f.h.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(f.h.ui().stageList->activeSelf());
  EXPECT_FALSE(f.gc().isGamePlayable);
  EXPECT_EQ(f.gc().runningStage->stageName, "5");
  EXPECT_EQ(f.h.social->CountCalls("HideMixView()"), 1);
  EXPECT_EQ(f.h.ui().CountCalls("HideGamestarter"), 0);
  EXPECT_EQ(UI_stageFailed::_liveInstance.Get(), nullptr) << "the handle outlives the screen and reads empty";
}

TEST(StageFailed, RetryInEndlessModeReplaysFromTheLastOffset) {
  FailedFixture f;
  f.gc().SetInfiniteStage();
  f.gc().GameStart();
  f.h.Seconds(0.5f);
  ASSERT_TRUE(f.gc().isInfiniteMode);
  f.gc().lastInfiniteStageTop = -12;  // the run got this far down before it ended
  UI_stageFailed* sf = f.Open();
  f.h.Frames(1);
  sf->Retry();
  f.h.Frames(1);
  EXPECT_TRUE(f.gc().isInfiniteMode);
  EXPECT_TRUE(f.gc().isRevived) << "replayed from the last offset, not a fresh run";
  EXPECT_TRUE(f.gc().isGamePlayable);
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 4) << "the stage list's stage is left alone";
}

// The template's buttons reach the screen through pointer events, during the entrance too.
TEST(StageFailed, ItsButtonsAnswerTaps) {
  for (const char* name : {"Retry", "Back"}) {
    FailedFixture f;
    UI_stageFailed* sf = f.Open();
    Ref<UI_stageFailed> ref(sf);
    f.h.Seconds(1.4f);
    GameObject* button = sf->frame->gameObject().FindDeep(name);
    ASSERT_NE(button, nullptr) << name;
    f.h.Tap(HudScene::CentreOf(*button));
    f.h.Frames(1);
    EXPECT_FALSE(ref) << name;
    EXPECT_EQ(f.gc().isGamePlayable, std::string(name) == "Retry") << name;
  }
}

TEST(StageFailed, TheNewestScreenIsTheLiveOne) {
  FailedFixture f;
  UI_stageFailed* a = f.Open();
  UI_stageFailed* b = f.Open();
  EXPECT_NE(a, b);
  EXPECT_EQ(UI_stageFailed::_liveInstance.Get(), b);
  EXPECT_EQ(a->gameObject().parent(), f.h.hud.popupParent);
  EXPECT_EQ(b->gameObject().parent(), f.h.hud.popupParent);
}

}  // namespace
}  // namespace bf
