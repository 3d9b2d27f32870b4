// What the result cards say: the failed card tells a spill from a fall past the goal, the
// clear card's hint and gold row say what this clear brought, and the last stage's Next
// leads into endless mode.
#include <gtest/gtest.h>

#include "data/data_control.h"
#include "game/game_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/hud/ui_control.h"
#include "ui/results/stage_clear.h"
#include "ui/results/stage_failed.h"

namespace bf {
namespace {

using testhud::HudScene;

template <class T>
T* OnTop(HudScene& h) {
  GameObject* popups = h.hud.popupParent;
  for (size_t i = popups->childCount(); i-- > 0;)
    if (T* t = popups->GetChild(i)->GetComponent<T>()) return t;
  return nullptr;
}

TEST(ResultCopy, FailedWordsTellASpillFromAFall) {
  const struct {
    bool fell;
    int water, minimum;
    const char *title, *line;
    bool tipped = false;
  } cases[] = {
      {true, 100, 10, "MISSED!", "Full to the brim, but it fell past the goal"},
      {true, 64, 10, "MISSED!", "The cup fell past the goal. Again?"},
      {false, 0, 10, "SPILLED!", "Every drop spilled. Try again?"},
      {false, 8, 10, "SPILLED!", "So close! 8% left, 10% needed"},
      {false, 3, 40, "SPILLED!", "3% left, 40% needed"},
      {true, 70, 40, "TIPPED OVER!", "The cup fell over on the goal. Again?", true},
      // Over on the goal but spilt below the minimum first: the spill is what lost it.
      {false, 20, 40, "SPILLED!", "20% left, 40% needed", true},
  };
  for (const auto& c : cases) {
    const UI_stageFailed::Words w = UI_stageFailed::WordsFor(c.fell, c.water, c.minimum, c.tipped);
    EXPECT_EQ(w.title, c.title) << c.water;
    EXPECT_EQ(w.line, c.line) << c.water;
    EXPECT_EQ(w.fell, c.fell && !c.tipped);
  }
}

// A real loss through the game controller: what the cup had when the loss came is what the
// card says, even if it spills more while it falls on.
TEST(ResultCopy, TheFailedCardSaysHowThisStageWasLost) {
  for (int water : {100, 4}) {
    HudScene h(10, 1080, 1920, [](UserData& u) { u.lastTryStage = 2; });
    h.Frames(1);
    PlayLastTriedStage();
    h.Seconds(1.2f);
    GameControl& gc = *h.play.game;
    gc.waterInCup = water;
    gc.CheckGameOver(false);
    gc.waterInCup = 0;
    h.Seconds(0.7f);
    UI_stageFailed* failed = OnTop<UI_stageFailed>(h);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->title->text, water == 100 ? "MISSED!" : "SPILLED!");
    EXPECT_EQ(failed->line->text, water == 100 ? "Full to the brim, but it fell past the goal"
                                               : std::to_string(water) + "% left, " +
                                                     std::to_string(gc.minWaterDesired) + "% needed");
    EXPECT_EQ(failed->picture->sprite.texture, (water == 100 ? failed->fellPicture : failed->spilledPicture).texture);
  }
}

TEST(ResultCopy, TheClearCardSaysWhatThisClearBrought) {
  struct Case {
    const char* name;
    int lastTry, stars, oldstar;
    bool ownAll;
    const char *title, *line;
    bool hintShown, replayNote;
  };
  const Case cases[] = {
      {"first clear of stage 1: the gift", 1, 3, -1, false, "A gift for you!", "a new cup for your first clear", true,
       false},
      {"three stars again on a replay", 5, 3, 3, false, "Three stars again!", "a first three-star clear wins a prize",
       true, true},
      {"first three stars with everything owned", 5, 3, 2, true, "Three stars!", "every cup and face is yours already",
       true, true},
      {"two stars on a first clear", 5, 2, 0, false, "Three stars", "win a new cup or face", true, false},
      {"first three stars: the offer", 5, 3, 0, false, "Three stars", "win a new cup or face", false, false},
  };
  for (const Case& c : cases) {
    HudScene h(10, 1080, 1920, [&c](UserData& u) { u.lastTryStage = c.lastTry; });
    h.Frames(1);
    if (c.ownAll) h.ui().GetAllCup();
    h.ui().ShowNext(false, false, c.stars, c.oldstar);
    UI_stageClear* sc = OnTop<UI_stageClear>(h);
    ASSERT_NE(sc, nullptr) << c.name;
    h.Frames(2);
    EXPECT_EQ(sc->hintTitle->text, c.title) << c.name;
    EXPECT_EQ(sc->hintLine->text, c.line) << c.name;
    EXPECT_EQ(sc->warngroup->activeSelf(), c.hintShown) << c.name;
    EXPECT_EQ(sc->replayNote->activeSelf(), c.replayNote) << c.name;
    EXPECT_FALSE(sc->chaptersDone()) << c.name;
  }
}

TEST(ResultCopy, AfterTheLastStageNextLeadsIntoEndlessMode) {
  for (bool endlessOpen : {true, false}) {
    HudScene h(10, 1080, 1920, [](UserData& u) { u.lastTryStage = 9; });
    h.Frames(1);
    h.res->INFINITY_MODE_ENTER_LEVEL = endlessOpen ? 10 : 30;
    PlayLastTriedStage();
    h.Frames(2);
    h.ui().ShowNext(false, false, 2, 0);  // the evaluation leaves lastTryStage on the last stage
    Ref<UI_stageClear> sc(OnTop<UI_stageClear>(h));
    h.Frames(2);
    ASSERT_TRUE(sc);
    EXPECT_TRUE(sc->chaptersDone());
    EXPECT_EQ(sc->nextLabel->text, "ENDLESS");
    EXPECT_EQ(sc->stageLine->text, "every chapter cleared!");
    h.Seconds(2);
    sc->ToNextStage();
    h.Seconds(1);
    EXPECT_FALSE(sc);
    EXPECT_EQ(h.play.game->isInfiniteMode, endlessOpen) << "never the last stage again";
    EXPECT_EQ(h.play.game->isGamePlayable, endlessOpen);
    EXPECT_EQ(h.ui().stageList->activeSelf(), !endlessOpen) << "endless still locked: the stage list";
  }
}

}  // namespace
}  // namespace bf
