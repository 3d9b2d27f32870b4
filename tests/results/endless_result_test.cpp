// The endless result over the program's HUD, stage play and ads controller: what it shows
// for a height, its opening, its three ways on, and the gold-earn marker of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/render/sprite.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "services/social_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/hud/ui_control.h"
#include "ui/results/endless_result.h"
#include "ui/results/gold_earn_line.h"

namespace bf {
namespace {

using testhud::HudScene;

// An endless run loaded and started, as the menu's endless entry leaves it.
struct EndlessFixture {
  HudScene h;
  // The record values are captured by copy and written into the user data through the scene's
  // setup callback, so a test picks its previous run and best height before the run starts at
  // StartInfiniteMode.
  explicit EndlessFixture(float lastRun = 0, float best = 0)
      : h(10, 1080, 1920, [=](UserData& u) {
          // A zero-based index: 9 is the stage named "10", which the leaving test expects to find
          // loaded behind the list.
          u.lastTryStage = 9;
          u.coins = 500;
          u.lastInfinifyRecord = lastRun;
          u.infinityRecord = best;
        }) {
    h.res->INFINITY_MODE_ENTER_LEVEL = 10;  // open with the ten stages here
    h.Frames(1);
    h.ui().StartInfiniteMode();
    h.Frames(2);
  }
  GameControl& gc() { return *h.play.game; }
  SocialControl& social() { return *h.social; }
  // Takes the last child of the popup parent as the screen just opened, so nothing else may be
  // added there in between. The pointer is null if that child has no UI_endlessResult, and it
  // dangles once the screen is gone; tests that close the screen hold a Ref as well.
  UI_endlessResult* Open(float height, bool newRecord) {
    h.ui().OpenInfiniteResult(height, newRecord);
    GameObject* popups = h.hud.popupParent;
    return popups->GetChild(popups->childCount() - 1)->GetComponent<UI_endlessResult>();
  }
  // Steps frames until the opening ends. The cap of 120 frames, two seconds at 60 a second, lets a
  // stuck opening fail the checks that follow instead of hanging the test.
  void UntilOpen(UI_endlessResult* er) {
    for (int i = 0; i < 120 && er->isOnAnim; ++i) h.Frames(1);
  }
};

TEST(EndlessResult, ShowsTheHeightTheRunGoldAndTheRankOfThePreviousRun) {
  struct Case {
    const char* name;
    float lastRun, height;
    std::string meters, gold;
    bool goldShown, arrowUp;
    float rankOf;  // the height whose rank is shown
    int paidSteps = 0;  // 10 m steps the run paid (more when the cup bounced back up)
  };
  const float top = 5000;  // the catalogue's top record
  // Metres are cut to whole numbers and gold is 10 for a whole 10 m step: 57.9 m shows "57" and 5
  // x 10 = "50". In the last row 8.96 m holds no whole step, but one was already paid, so "10" is
  // expected. The arrow points up only when this run is strictly higher than the last, so 30 after
  // 30 points down.
  const Case cases[] = {
      {"57.9 m after a shorter run", 20, 57.9f, "57", "50", true, true, 20},
      {"9.5 m earns nothing", 3, 9.5f, "9", "0", false, true, 3},
      {"first run ever, 30 m", 0, 30, "30", "30", true, true, 0},
      {"the next run stays at 30 m", 30, 30, "30", "30", true, false, 30},
      {"the next run ends higher up", 30, 12.5f, "12", "10", true, false, 30},
      {"after a run past the top record", top + 1000, 40, "40", "40", true, false, top + 1000},
      {"paid at 10 m, ended bounced up at 8.96 m", 3, 8.96f, "8", "10", true, true, 3, 1},
  };
  for (const Case& c : cases) {
    EndlessFixture f(c.lastRun);
    // Must be set before Open, as the gold figure is checked straight after it, with no frame run
    // in between.
    f.gc().lastRewardedMeter = c.paidSteps;
    UI_endlessResult* er = f.Open(c.height, false);
    ASSERT_NE(er, nullptr) << c.name;
    EXPECT_EQ(er->meters->text, "0") << c.name << ": counted up from 0";
    EXPECT_EQ(er->goldText->text, c.gold) << c.name;
    EXPECT_EQ(er->golds->activeSelf(), c.goldShown) << c.name;
    // The rank belongs to the previous run's height, although by now the stored value is already
    // this run's. The screen therefore has to read the old height before it is overwritten.
    EXPECT_EQ(er->rankText->text, std::to_string(f.h.res->GetRankables(c.rankOf))) << c.name;
    const bool up = er->rankB->gameObject().transform.localRotation == 0;
    EXPECT_EQ(up, c.arrowUp) << c.name;
    if (!c.arrowUp) {
      // Half a turn in radians: the same arrow picture is turned over rather than swapped for
      // another.
      EXPECT_FLOAT_EQ(er->rankB->gameObject().transform.localRotation, 3.14159265f) << c.name;
      EXPECT_EQ(er->rankB->color, er->rankDownColor) << c.name;
    }
    EXPECT_FLOAT_EQ(DataControl::USER_DATA.lastInfinifyRecord, c.height) << c.name << ": the next run compares with this";
    EXPECT_EQ(DataControl::USER_DATA.coins, 500) << c.name << ": the gold was paid during the run";
    f.h.Seconds(1);
    EXPECT_EQ(er->meters->text, c.meters) << c.name;
  }
  // The table compares the label with GetRankables itself, which would agree on a wrong rank too.
  // This pins the far end: 6000 m, above the top record of 5000, is rank 1.
  EXPECT_EQ(EndlessFixture().h.res->GetRankables(top + 1000), 1);
}

// One record, one figure: the result's best line and the stage list's endless button agree,
// rounded to a tenth as the list writes it (4.778 m was "4.7" on one and "4.8" on the other).
TEST(EndlessResult, TheBestReadsAsTheStageListWritesIt) {
  struct Case {
    float best;
    std::string shown;
  };
  // Unlike the metre counter, which cuts, these figures are rounded, and the rounding may carry
  // into the metres: 9.96 becomes "10.0m".
  const Case cases[] = {{37.9f, "37.9m"}, {4.778f, "4.8m"}, {8.96f, "9.0m"}, {9.96f, "10.0m"}, {0, "0.0m"}};
  for (const Case& c : cases) {
    EndlessFixture f(0, c.best);
    EXPECT_EQ(f.Open(c.best, c.best > 0)->bestText->text, "best " + c.shown) << c.best;
    f.h.ui().ShowStageList();
    EXPECT_EQ(f.h.ui().infinityRecord->text, c.shown) << c.best;
  }
}

TEST(EndlessResult, LogsTheBestHeightWhenFilledIn) {
  EndlessFixture f(0, 37.9f);
  EXPECT_EQ(f.Open(20, false)->bestText->text, "best 37.9m");
  // The stored best is changed by hand so that the second opening has a different figure to log.
  // The counts of 1 below then show that an opening logs once and does not repeat the earlier
  // value.
  DataControl::USER_DATA.infinityRecord = 8.96f;
  f.Open(8.96f, true);
  EXPECT_EQ(f.social().CountCalls("LogAttribution(InfinitMode,Record=37.9)"), 1);
  // The logged height keeps its decimals: 8.96 is sent as it is, where the label would round it to
  // 9.0m.
  EXPECT_EQ(f.social().CountCalls("LogAttribution(InfinitMode,Record=8.96)"), 1);
  EXPECT_EQ(f.social().CountCalls("LogAnalytics(InfinitMode,Record=37.9,true)"), 1);
}

TEST(EndlessResult, ANewBestBringsInTheBadgeAndHoldsTheButtonsLonger) {
  for (bool best : {false, true}) {
    EndlessFixture f;
    UI_endlessResult* er = f.Open(42, best);
    // The Ref turns false once the screen is destroyed, which the raw pointer cannot tell.
    Ref<UI_endlessResult> ref(er);
    EXPECT_TRUE(er->isOnAnim);
    EXPECT_EQ(er->newRecord->color.a, 0);
    // The ways out are ignored while the height counts up.
    f.h.Seconds(0.45f);
    // All three ways out are tried at about 0.45 s, inside the opening for both cases. The frame
    // after them gives a wrongly accepted tap time to remove the screen before the Ref is checked.
    er->Out();
    er->ReplayFromFirst();
    er->Replay();
    f.h.Frames(1);
    ASSERT_TRUE(ref) << best;
    f.h.Seconds(0.2f);  // 0.65 s in
    // The two cases part here: an ordinary result is already open for taps, while a new best is
    // still bringing in its badge and is done by the check 0.3 s later.
    EXPECT_EQ(er->isOnAnim, best) << best;
    f.h.Seconds(0.3f);
    EXPECT_FALSE(er->isOnAnim);
    EXPECT_FLOAT_EQ(er->newRecord->color.a, best ? 1.0f : 0.0f) << best;
    if (best) {
      EXPECT_NEAR(er->newRecord->gameObject().transform.localScale.x, 1, 1e-4f);
    }
    EXPECT_EQ(f.social().CountCalls("ShowRewarded()"), 0) << "the early revive tap was ignored";
  }
}

TEST(EndlessResult, LeavingForTheListOrANewRunGivesAnInterstitialItsChance) {
  for (bool newRun : {false, true}) {
    EndlessFixture f;
    // Set beforehand so the two ways out can be told apart: a new run must clear the flag, while
    // going to the list leaves it as it was.
    f.gc().isRevived = true;
    UI_endlessResult* er = f.Open(30, false);
    Ref<UI_endlessResult> ref(er);
    f.UntilOpen(er);
    // Counted after the opening, so the check below sees just the interstitial that leaving adds.
    const int interstitials = f.social().CountCalls("ShowInterstitial()");
    if (newRun)
      er->ReplayFromFirst();
    else
      er->Out();
    // The screen still exists until the next frame, so this call reaches it. After ReplayFromFirst
    // it must not send the player to the list either, and no second interstitial may follow.
    er->Out();  // a second tap in the same frame does nothing more
    f.h.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(f.social().CountCalls("ShowInterstitial()"), interstitials + 1) << newRun;
    EXPECT_EQ(f.gc().isInfiniteMode, newRun);
    EXPECT_EQ(f.gc().isGamePlayable, newRun);
    EXPECT_EQ(f.gc().isRevived, !newRun) << "a new run may be revived again";
    EXPECT_EQ(f.h.ui().stageList->activeSelf(), !newRun);
    if (!newRun) {
      EXPECT_EQ(f.gc().runningStage->stageName, "10") << "lastTryStage is loaded behind the list";
    }
  }
}

TEST(EndlessResult, ReviveWaitsForAPaidVideoThenGoesOnFromTheCheckpoint) {
  EndlessFixture f;
  GameControl& gc = f.gc();
  ASSERT_TRUE(gc.isInfiniteMode);
  // A depth no other line sets, so finding the rebuilt stage at -23.4 shows that the revive used
  // the checkpoint and did not start from the top.
  gc.lastInfiniteStageTop = -23.4f;
  UI_endlessResult* er = f.Open(30, false);
  Ref<UI_endlessResult> ref(er);
  f.UntilOpen(er);
  ASSERT_TRUE(er->revive->activeSelf());

  er->Replay();
  f.h.Frames(2);
  EXPECT_EQ(f.social().CountCalls("ShowRewarded()"), 0) << "asked 0.1 s after the tap";
  f.h.Seconds(0.1f);
  ASSERT_EQ(f.social().CountCalls("ShowRewarded()"), 1);
  // Closing the video early must leave the screen usable, because the same button is pressed again
  // below and has to ask for a second video.
  f.social().FinishRewarded(false);  // closed early
  f.h.Seconds(0.5f);
  ASSERT_TRUE(ref) << "no reward: the screen stays";
  EXPECT_FALSE(gc.isRevived);

  er->Replay();
  f.h.Seconds(0.2f);
  f.social().FinishRewarded(true);
  f.h.Frames(2);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(gc.isRevived);
  EXPECT_TRUE(gc.isGamePlayable);
  EXPECT_FLOAT_EQ(f.h.play.stageParent->GetChild(0)->transform.position().y, -23.4f) << "rebuilt at the checkpoint";
  // Two videos were shown but one event is expected: it is logged for the reward, not for the
  // showing.
  EXPECT_EQ(f.social().CountCalls("LogAttribution(ShowAD,RewardAds=InfinityMode_Revive)"), 1);
  EXPECT_EQ(f.social().CountCalls("LogAnalytics(ShowAD,RewardAds=InfinityMode_Revive,true)"), 1);
  EXPECT_EQ(f.social().CountCalls("ShowInterstitial()"), 0);
}

TEST(EndlessResult, WithoutAVideoTheReviveWaitsAndTheOtherWaysStillLeave) {
  EndlessFixture f;
  UI_endlessResult* er = f.Open(30, false);
  Ref<UI_endlessResult> ref(er);
  f.UntilOpen(er);
  er->Replay();
  f.h.Seconds(3);  // no answer ever comes
  ASSERT_TRUE(ref);
  // An unanswered video request must not block the other ways out.
  er->Out();
  f.h.Frames(1);
  EXPECT_FALSE(ref);
  // The answer arrives after its screen was destroyed, so the reward handler must cope with that
  // and leave the run state alone.
  f.social().FinishRewarded(true);  // a late answer finds nothing to revive
  f.h.Frames(2);
  EXPECT_FALSE(f.gc().isRevived);
  EXPECT_FALSE(f.gc().isInfiniteMode);
}

TEST(EndlessResult, ItsButtonsAnswerTaps) {
  for (const char* name : {"Back", "NewRun", "Revive"}) {
    EndlessFixture f;
    UI_endlessResult* er = f.Open(30, false);
    f.UntilOpen(er);
    GameObject* button = er->gameObject().FindDeep(name);
    ASSERT_NE(button, nullptr) << name;
    f.h.Tap(HudScene::CentreOf(*button));
    // Longer than the 0.1 s the revive waits before it asks for its video, so a missing request
    // means the tap did not land.
    f.h.Seconds(0.2f);
    const bool asked = f.social().CountCalls("ShowRewarded()") == 1;
    EXPECT_EQ(asked, std::string(name) == "Revive") << name;
    EXPECT_EQ(f.social().CountCalls("ShowInterstitial()") > 0, std::string(name) != "Revive") << name;
  }
}

TEST(EndlessResult, ASecondLossAfterTheReviveOffersNoRevive) {
  EndlessFixture f;
  GameControl& gc = f.gc();
  // Loses the run through the game's own evaluation instead of opening the screen directly, so the
  // revive offer and the record come from real play. Returns null when no popup appeared within
  // 0.6 s.
  auto lose = [&f, &gc](float depth) -> UI_endlessResult* {
    f.h.Seconds(1.2f);  // past the start lock
    gc.recordableCupPosition = depth;
    gc.CheckGameOver(false);
    f.h.Seconds(0.6f);
    GameObject* popups = f.h.hud.popupParent;
    if (popups->childCount() == 0) return nullptr;
    return popups->GetChild(popups->childCount() - 1)->GetComponent<UI_endlessResult>();
  };
  UI_endlessResult* first = lose(14);
  ASSERT_NE(first, nullptr);
  const Ref<UI_endlessResult> firstScreen(first);  // its address may be reused once it is gone
  EXPECT_TRUE(first->revive->activeSelf());
  f.UntilOpen(first);
  first->Replay();
  f.h.Seconds(0.2f);
  f.social().FinishRewarded(true);
  f.h.Frames(2);
  ASSERT_TRUE(gc.isRevived);
  UI_endlessResult* second = lose(21);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(firstScreen.Get(), second) << "a result screen of its own";
  EXPECT_FALSE(second->revive->activeSelf());
  // The second loss at 21 beats the 14 of the first, so the best moves on even in a revived run.
  EXPECT_FLOAT_EQ(DataControl::USER_DATA.infinityRecord, 21);
}

TEST(GoldEarnLine, StandsAtTheCupsHeightUnderTheStageForOneSecond) {
  EndlessFixture f;
  GameObject* parent = f.h.play.stageParent;
  const size_t before = parent->childCount();
  f.h.ui().RequestGoldEffect({0, -12.5f, -2});
  // The marker hangs under the stage parent, not among the popups, and exactly one is added for a
  // request.
  ASSERT_EQ(parent->childCount(), before + 1);
  GameObject* line = parent->GetChild(parent->childCount() - 1);
  ASSERT_NE(line->GetComponent<UI_goldEarnLine>(), nullptr);
  Ref<GameObject> ref(line);
  EXPECT_FLOAT_EQ(line->transform.position().y, -12.5f);
  EXPECT_FLOAT_EQ(line->transform.z, -2);
  TextMesh* label = line->GetComponentInChildren<TextMesh>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "+10");
  f.h.Seconds(0.9f);
  ASSERT_TRUE(ref);
  // Still there at 0.9 s but already fading; at 1.1 s it must have removed itself.
  EXPECT_LT(label->color.a, 1);
  f.h.Seconds(0.2f);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace bf
