// The stage-clear screen over the program's HUD, stage play and ads controller: the reveal's
// timing, the gold rules, the ways out and the touch block.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "data/data_control.h"
#include "engine/render/font.h"
#include "engine/ui/rect_transform.h"
#include "data/resource_control.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "services/social_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/hud/ui_control.h"
#include "ui/results/stage_clear.h"

namespace bf {
namespace {

using testhud::HudScene;

constexpr int kGold = 30;  // the catalogue's GOLD_PER_STAGE

// A won stage 3 (index 2): the record has moved on to index 3, as the evaluation leaves it.
struct ClearFixture {
  HudScene h{10, 1080, 1920, [](UserData& u) {
                u.lastTryStage = 3;
                u.coins = 100;
                u.AddProgress(2, 3);
                u.AddProgress(3, 0);
              }};
  double openedAt = 0;  // game time of the screen's first frame

  ClearFixture() {
    h.Frames(1);
    EXPECT_EQ(h.res->GOLD_PER_STAGE, kGold);
  }
  SocialControl& social() { return *h.social; }
  int coins() const { return DataControl::USER_DATA.coins; }

  // Opens the screen as the HUD's ShowNext would, then runs its first frame.
  UI_stageClear* Open(int stars, bool giveGold) {
    GameObject* o = h.scene->Instantiate(MakeStageClearTemplate(), h.hud.popupParent);
    auto* sc = o->GetComponent<UI_stageClear>();
    sc->SetStarEarned(stars);
    if (giveGold) sc->GiveGold();
    h.Frames(1);
    openedAt = h.scene->time.time;
    return sc;
  }
  // Runs frames until the opening has let go of the buttons.
  void UntilOpen(UI_stageClear* sc) {
    for (int i = 0; i < 600 && sc->isTouchBlock; ++i) h.Frames(1);
    ASSERT_FALSE(sc->isTouchBlock);
  }
  bool Gone(const Ref<UI_stageClear>& sc) const { return !sc; }
  int SavedCoins() const {
    Json saved = h.Saved();
    return saved.is_object() ? saved["coins"].get<int>() : -1;
  }
};

TEST(StageClear, StarsComeOneByOneWithTheirConfettiAndTheButtonsWakeAfter) {
  struct Case {
    int stars;
    double buttonsAt;  // seconds after the first frame
  };
  for (const Case c : {Case{3, 1.3}, Case{1, 0.9}, Case{0, 0.7}}) {
    ClearFixture f;
    UI_stageClear* sc = f.Open(c.stars, true);
    ASSERT_EQ(sc->stars.size(), 3u);
    ASSERT_GE(sc->starConfetti.size(), 18u);
    for (auto& s : sc->stars) {
      EXPECT_EQ(s->color.a, 0) << "stars start invisible";
      EXPECT_FLOAT_EQ(s->gameObject().transform.localScale.x, 10);
    }
    std::vector<double> shownAt(3, -1);
    double buttonsAt = -1;
    for (int frame = 0; frame < 150; ++frame) {
      f.h.Frames(1);
      const double t = f.h.scene->time.time - f.openedAt;
      for (int i = 0; i < 3; ++i)
        if (shownAt[i] < 0 && sc->stars[i]->color.a > 0) shownAt[i] = t;
      if (buttonsAt < 0 && !sc->isTouchBlock) buttonsAt = t;
    }
    for (int i = 0; i < 3; ++i) {
      if (i < c.stars)
        EXPECT_NEAR(shownAt[i], 0.3 + 0.2 * i, 1.5 / 60) << c.stars << " stars, star " << i;
      else
        EXPECT_LT(shownAt[i], 0) << c.stars << " stars: star " << i << " stays hidden";
    }
    EXPECT_NEAR(buttonsAt, c.buttonsAt, 1.5 / 60) << c.stars << " stars";

    // Revealed stars sit at full size; each threw its own six pieces 30 to 199 units out,
    // which have faded away again; the pieces of hidden stars never showed.
    for (int i = 0; i < 3; ++i) {
      UIImage* star = sc->stars[i].Get();
      if (i < c.stars) {
        EXPECT_FLOAT_EQ(star->gameObject().transform.localScale.x, 1);
        EXPECT_FLOAT_EQ(star->color.a, 1);
      }
      const Vec2 at = star->gameObject().transform.position();
      for (int k = 6 * i; k < 6 * i + 6; ++k) {
        UIImage* piece = sc->starConfetti[k].Get();
        EXPECT_EQ(piece->color.a, 0) << "piece " << k;
        if (i >= c.stars) continue;
        const Vec2 d = piece->gameObject().transform.position() - at;
        const float dist = std::sqrt(d.x * d.x + d.y * d.y);
        EXPECT_GE(dist, 29.5f) << "piece " << k;
        EXPECT_LE(dist, 199.5f) << "piece " << k;
      }
    }
  }
}

TEST(StageClear, ConfettiShowsWhileItFlies) {
  ClearFixture f;
  UI_stageClear* sc = f.Open(1, true);
  f.h.Seconds(0.3f + 0.45f);  // the star came at 0.3 s, its pieces leave 0.4 s later
  int shown = 0;
  for (int k = 0; k < 6; ++k) shown += sc->starConfetti[k]->color.a > 0.5f;
  EXPECT_EQ(shown, 6);
  for (int k = 6; k < 18; ++k) EXPECT_EQ(sc->starConfetti[k]->color.a, 0);
}

TEST(StageClear, OpeningSlidesFadesAndGrowsTheBlocks) {
  for (bool gold : {true, false}) {
    ClearFixture f;
    UI_stageClear* sc = f.Open(3, gold);
    EXPECT_EQ(sc->bg->color.a, 0);
    EXPECT_FLOAT_EQ(sc->frame->anchoredPosition().y, 500);
    EXPECT_EQ(sc->goldText->text, "+30");
    EXPECT_EQ(sc->myGold->text, "100");
    f.h.Seconds(0.5f);
    EXPECT_FLOAT_EQ(sc->bg->color.a, sc->initBgColor.a);
    EXPECT_FLOAT_EQ(sc->frame->anchoredPosition().y, 0);
    EXPECT_FLOAT_EQ(sc->transitionRect->gameObject().transform.localScale.x, 1);
    EXPECT_EQ(sc->transitionRect->sizeDelta, sc->transitionRectInitsize);
    EXPECT_FLOAT_EQ(sc->goldRect->gameObject().transform.localScale.x, gold ? 1 : 0) << "gold block only on a first clear";
    EXPECT_FLOAT_EQ(sc->cupRect->gameObject().transform.localScale.x, 0) << "no offer, no reward block";
  }
}

// Leaving without the video: a first clear pays the plain award once, saved before the
// count; a replay leaves at once and pays nothing.
TEST(StageClear, LeavingPaysThePlainAwardOnlyOnAFirstClear) {
  for (bool first : {true, false}) {
    ClearFixture f;
    UI_stageClear* sc = f.Open(3, first);
    Ref<UI_stageClear> ref(sc);
    f.UntilOpen(sc);
    sc->ToNextStage();
    EXPECT_TRUE(sc->isTouchBlock);
    EXPECT_EQ(f.coins(), first ? 100 + kGold : 100);
    EXPECT_EQ(f.SavedCoins(), first ? 100 + kGold : -1) << "saved at the tap";
    if (first) {
      EXPECT_FALSE(sc->videoAvailabel);
      EXPECT_TRUE(sc->isGoldRewarded);
      EXPECT_EQ(sc->videoButton->sprite.texture, sc->disableBtnSpr.texture) << "the video button greys";
      f.h.Frames(20);
      EXPECT_TRUE(ref) << "the count runs 0.5 s before the screen goes";
      f.h.Seconds(0.3f);
    } else {
      f.h.Frames(1);
    }
    EXPECT_FALSE(ref);
    EXPECT_EQ(f.coins(), first ? 100 + kGold : 100) << "paid once";
    EXPECT_EQ(f.h.ui().CountCalls("HideGamestarter"), 1);
    EXPECT_EQ(f.social().CountCalls("HideMixView()"), 1);
    EXPECT_TRUE(f.h.play.game->isGamePlayable) << "Next starts play";
    EXPECT_EQ(f.h.play.game->runningStage->stageName, "4") << "the next stage is lastTryStage";
  }
}

TEST(StageClear, TheGoldVideoPaysFiveTimesOnlyOnARewardedAnswer) {
  struct Case {
    const char* name;
    bool firstClear;
    std::vector<bool> answers;  // what the rewarded video answers, in order
    int paidByVideo;
  };
  const Case cases[] = {
      {"rewarded on a first clear", true, {true}, 5 * kGold},
      {"rewarded on a replay", false, {true}, 5 * kGold},
      {"closed early", true, {false}, 0},
      {"closed early, then rewarded by a second answer", true, {false, true}, 5 * kGold},
      {"two rewarded answers", true, {true, true}, 5 * kGold},
  };
  for (const Case& c : cases) {
    ClearFixture f;
    UI_stageClear* sc = f.Open(2, c.firstClear);
    f.UntilOpen(sc);
    sc->WatchVideo();
    ASSERT_EQ(f.social().CountCalls("ShowRewarded()"), 1) << c.name;
    std::function<void(bool)> answer = f.social().pendingRewarded;
    ASSERT_TRUE(answer) << c.name;
    for (bool a : c.answers) answer(a);
    EXPECT_EQ(f.coins(), 100 + c.paidByVideo) << c.name;
    if (c.paidByVideo) {
      EXPECT_EQ(f.SavedCoins(), 100 + c.paidByVideo) << c.name;
    }
    const int logged = c.paidByVideo ? 1 : 0;
    EXPECT_EQ(f.social().CountCalls("LogAttribution(ShowAD,RewardAds=Freecoins_StageClear)"), logged) << c.name;
    EXPECT_EQ(f.social().CountCalls("LogAnalytics(ShowAD,RewardAds=Freecoins_StageClear,true)"), logged) << c.name;
    EXPECT_EQ(sc->videoAvailabel, c.paidByVideo == 0) << c.name;

    // A second tap on the video asks for nothing once it paid.
    sc->WatchVideo();
    EXPECT_EQ(f.social().CountCalls("ShowRewarded()"), c.paidByVideo ? 1 : 2) << c.name;

    // The award counts up to five times and keeps what was paid, ticked; the total counts up.
    f.h.Seconds(2.0f);
    if (c.paidByVideo) {
      EXPECT_TRUE(sc->goldText->gameObject().activeSelf()) << c.name;
      EXPECT_EQ(sc->goldText->text, "+" + std::to_string(c.paidByVideo) + " \xE2\x9C\x93") << c.name;
      EXPECT_EQ(sc->myGold->text, std::to_string(100 + c.paidByVideo)) << c.name;
      EXPECT_EQ(sc->videoButton->sprite.texture, sc->disableBtnSpr.texture) << c.name;
      // The tick stays inside the award's pill, clear of the video button (a replay shows
      // its note there instead of the award's row).
      if (c.firstClear) {
        UIText& award = *sc->goldText;
        GameObject* pill = sc->goldgroup->Find("Award");
        ASSERT_NE(pill, nullptr);
        const float left = award.gameObject().GetComponent<RectTransform>()->WorldCorners()[0].x;
        const float pillRight = pill->GetComponent<RectTransform>()->WorldCorners()[2].x;
        const float width = Fonts::Get().Measure(award.text, static_cast<int>(award.fontSize), FontStyle::Bold).x;
        EXPECT_LT(left + width, pillRight) << c.name;
      }
    }

    // Leaving pays the plain award only when the video did not pay.
    Ref<UI_stageClear> ref(sc);
    sc->ToNextStage();
    f.h.Seconds(0.6f);
    EXPECT_FALSE(ref) << c.name;
    const int plain = c.paidByVideo == 0 && c.firstClear ? kGold : 0;
    EXPECT_EQ(f.coins(), 100 + c.paidByVideo + plain) << c.name;
  }
}

TEST(StageClear, AVideoAnswerAfterTheLeaveTapPaysNothingMore) {
  ClearFixture f;
  UI_stageClear* sc = f.Open(3, true);
  f.UntilOpen(sc);
  sc->WatchVideo();
  std::function<void(bool)> answer = f.social().pendingRewarded;
  sc->ToNextStage();  // the plain award
  answer(true);       // the reward lands while the count runs
  EXPECT_EQ(f.coins(), 100 + kGold);
  EXPECT_EQ(f.social().CountCalls("LogAttribution(ShowAD"), 0);
  f.h.Seconds(1);
  answer(true);  // and after the screen went
  EXPECT_EQ(f.coins(), 100 + kGold);
}

TEST(StageClear, GoldAlreadyAtTheInt32EndStaysThere) {
  // A stored record's gold past the int32 end reads as the end; the award keeps it there.
  for (bool video : {false, true}) {
    ClearFixture f;
    DataControl::USER_DATA.coins = INT_MAX;
    UI_stageClear* sc = f.Open(3, true);
    f.UntilOpen(sc);
    if (video) {
      sc->WatchVideo();
      f.social().pendingRewarded(true);
    } else {
      sc->ToNextStage();
    }
    EXPECT_EQ(f.coins(), INT_MAX) << (video ? "video" : "plain award");
    EXPECT_EQ(f.SavedCoins(), INT_MAX) << (video ? "video" : "plain award");
  }
}

TEST(StageClear, NoVideoReadyChangesNothingAndTheOfferStays) {
  ClearFixture f;
  UI_stageClear* sc = f.Open(3, true);
  f.UntilOpen(sc);
  sc->WatchVideo();  // the scripted SDK has nothing loaded: the answer never comes
  f.h.Seconds(1);
  EXPECT_TRUE(sc->videoAvailabel);
  EXPECT_EQ(f.coins(), 100);
  sc->WatchVideo();
  EXPECT_EQ(f.social().CountCalls("ShowRewarded()"), 2) << "the player may tap again";
}

TEST(StageClear, ButtonsSleepThroughTheOpeningAndAfterALeaveTap) {
  ClearFixture f;
  UI_stageClear* sc = f.Open(3, true);
  Ref<UI_stageClear> ref(sc);
  f.h.Seconds(1.0f);  // stars still coming
  ASSERT_TRUE(sc->isTouchBlock);
  sc->WatchVideo();
  sc->ToNextStage();
  sc->ToTitle();
  f.h.Frames(1);
  EXPECT_TRUE(ref);
  EXPECT_EQ(f.social().CountCalls("ShowRewarded()"), 0);
  EXPECT_EQ(f.coins(), 100);

  f.UntilOpen(sc);
  sc->ToNextStage();
  sc->ToNextStage();  // a double tap
  sc->ToTitle();
  sc->WatchVideo();
  EXPECT_EQ(f.social().CountCalls("ShowRewarded()"), 0);
  f.h.Seconds(0.6f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(f.coins(), 100 + kGold);
  EXPECT_EQ(f.h.ui().CountCalls("HideGamestarter"), 1);
  EXPECT_EQ(f.h.ui().CountCalls("ShowStageList"), 0);
}

TEST(StageClear, TitleLoadsTheNextStageBehindTheStageList) {
  ClearFixture f;
  UI_stageClear* sc = f.Open(3, false);
  Ref<UI_stageClear> ref(sc);
  f.UntilOpen(sc);
  sc->ToTitle();
  f.h.Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(f.h.ui().CountCalls("ShowStageList"), 1);
  EXPECT_TRUE(f.h.ui().stageList->activeSelf());
  EXPECT_FALSE(f.h.play.game->isGamePlayable);
  EXPECT_EQ(f.h.play.game->runningStage->stageName, "4");
  EXPECT_EQ(f.social().CountCalls("HideMixView()"), 1);
}

// The gold flies icon by icon, just over 0.1 s apart, from the award to the total.
TEST(StageClear, GoldFliesFromTheAwardToTheTotal) {
  ClearFixture f;
  UI_stageClear* sc = f.Open(3, true);
  f.UntilOpen(sc);
  ASSERT_FALSE(sc->goldIcons.empty());
  const Vec2 to = sc->myGold->gameObject().transform.position();
  sc->GoldAnim();
  std::vector<double> launched(sc->goldIcons.size(), -1);
  std::vector<Vec2> start;
  for (auto& g : sc->goldIcons) start.push_back(g->gameObject().transform.position());
  const double t0 = f.h.scene->time.time;
  for (int frame = 0; frame < 120; ++frame) {
    f.h.Frames(1);
    for (size_t i = 0; i < launched.size(); ++i) {
      const Vec2 d = sc->goldIcons[i]->gameObject().transform.position() - start[i];
      if (launched[i] < 0 && std::fabs(d.x) + std::fabs(d.y) > 0.5f) launched[i] = f.h.scene->time.time - t0;
    }
  }
  for (size_t i = 0; i < launched.size(); ++i) {
    ASSERT_GE(launched[i], 0) << "icon " << i;
    if (i > 0) {
      EXPECT_GE(launched[i] - launched[i - 1], 0.1 - 1e-6) << "icon " << i;
    }
    const Vec2 d = sc->goldIcons[i]->gameObject().transform.position() - to;
    EXPECT_LT(std::fabs(d.x) + std::fabs(d.y), 1.0f) << "icon " << i << " landed on the total";
    EXPECT_EQ(sc->goldIcons[i]->color.a, 0) << "icon " << i << " vanished there";
  }
}

}  // namespace
}  // namespace bf
