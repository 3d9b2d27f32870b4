// The gift box: one key a gift, the odds of a cup per opening, the cup given and kept, the
// debounce of quick taps, two refills by video and then the next stage, and a box opened
// without three keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/game_control.h"
#include "game/stage_control.h"
#include "tests/results/reward_fixture.h"
#include "ui/kit/widgets.h"
#include "ui/results/gift_box.h"

namespace bf {
namespace {

using testreward::RewardFixture;

// Adds the box and its log to the reward scene. Keys are set in the constructor, before Open,
// because a box opened with fewer than three goes into its waiting state. Until Open has run, box
// is null and the gift helpers must not be used.
struct BoxFixture : RewardFixture {
  UI_giftBox* box = nullptr;
  std::vector<std::string> log;

  explicit BoxFixture(int keys = 3, uint64_t seed = 5, int width = 1080, int height = 1920)
      : RewardFixture(seed, {}, width, height) {
    // debugLog is a static hook that captures this fixture, so the destructor has to clear it;
    // otherwise a later box would write into a destroyed log.
    UI_giftBox::debugLog = [this](const std::string& line) { log.push_back(line); };
    user().keys = keys;
  }
  ~BoxFixture() { UI_giftBox::debugLog = nullptr; }

  // Keeps the last popup as the box. A test that fixes the roll does so after this call, since
  // roll belongs to the box just made.
  UI_giftBox* Open() {
    h.ui().ShowGacha();
    GameObject* popups = h.hud.popupParent;
    box = popups->GetChild(popups->childCount() - 1)->GetComponent<UI_giftBox>();
    h.Frames(1);
    return box;
  }
  UI_giftButton* Gift(int i) const { return box->buttonList[static_cast<size_t>(i)].Get(); }
  // A tap on gift i as the player makes it, then the debounce's time.
  void OpenGift(int i) {
    h.Tap(testhud::HudScene::CentreOf(Gift(i)->gameObject()));
    h.Seconds(0.25f);
  }
  float Scale(const Ref<RectTransform>& rt) const { return rt->gameObject().transform.localScale.x; }
  // Grade 3 cups the player does not own yet, the pool a box draws its cup from; it shrinks by one
  // when a cup is given.
  std::vector<Cups*> TopCupsLeft() { return res().GetCupsByGrade(3, true); }
};

TEST(GiftBoxOdds, EachOpeningHasTheChanceOfItsTurn) {
  // The cup comes out on exactly the opening whose chance is sure; every other one pays gold.
  for (int turn : {0, 2, 3, 8}) {
    SCOPED_TRACE("sure on opening " + std::to_string(turn + 1));
    // Nine keys open all nine gifts in one go, so no refill gets in between.
    BoxFixture f(9);
    std::vector<float>& odds = f.res().GACHA_PROBABLITY_ON_TRY;
    std::fill(odds.begin(), odds.end(), 0.0f);
    // Chances are percentages indexed by the zero-based opening: 100 at index 2 makes the third
    // opening a sure cup and the zeros around it sure gold, whatever the seed rolls.
    odds[static_cast<size_t>(turn)] = 100;
    f.Open();
    for (int i = 0; i < 9; ++i) {
      const int coins = f.user().coins;
      f.OpenGift(i);
      const UI_giftBox::Reward& r = f.Gift(i)->reward;
      ASSERT_TRUE(f.Gift(i)->isOpened);
      EXPECT_EQ(r.isSkin, i == turn) << "opening " << i + 1;
      if (!r.isSkin) {
        EXPECT_EQ(f.user().coins, coins + r.amount);
        // The amount has to be one of the box's listed gold rewards, and the line above checks
        // that exactly this much was added to the balance.
        EXPECT_NE(std::find(f.box->rewardGoldList.begin(), f.box->rewardGoldList.end(), r.amount),
                  f.box->rewardGoldList.end());
      }
    }
    EXPECT_EQ(f.box->currentGachaTurn, 9);
  }
}

TEST(GiftBoxOdds, WithTheCataloguesOddsTheNinthOpeningGivesTheCup) {
  BoxFixture f(9);
  ASSERT_EQ(f.res().GACHA_PROBABLITY_ON_TRY.size(), 9u);
  ASSERT_FALSE(f.TopCupsLeft().empty());
  f.Open();
  // A roll gives a cup when it falls below the chance, so 99.9 loses to anything but 100.
  f.box->roll = [] { return 99.9f; };  // the highest roll there is: only a sure chance gives a cup
  for (int i = 0; i < 8; ++i) {
    f.OpenGift(i);
    EXPECT_FALSE(f.Gift(i)->reward.isSkin);
  }
  f.OpenGift(8);
  EXPECT_TRUE(f.Gift(8)->reward.isSkin);
  ASSERT_EQ(f.log.size(), 9u);
  // A prefix check, because which top cup is drawn is left open. The turn in the log counts from
  // 0, so the ninth opening reads 8.
  EXPECT_EQ(f.log.back().rfind("Gacha Turn :8 , rtp : 99.9 , isskin : True , skinkey : CUP_", 0), 0u) << f.log.back();
  EXPECT_EQ(f.log.front(), "Gacha Turn :0 , rtp : 99.9 , isskin : False , skinkey : ");
}

TEST(GiftBoxCup, TheCupIsTheirsWithItsWholeCountSavedAndOnlyOnceABox) {
  BoxFixture f(3);
  f.Open();
  f.box->roll = [] { return 0.0f; };  // every opening would be a cup
  const size_t before = f.TopCupsLeft().size();
  // Two cups are needed so that the refusal of a second one further down comes from the one-cup
  // rule and not from an empty pool.
  ASSERT_GE(before, 2u);
  f.OpenGift(4);
  const UI_giftBox::Reward first = f.Gift(4)->reward;
  ASSERT_TRUE(first.isSkin);
  Cups* cup = f.res().GetCup(first.skinKey);
  ASSERT_NE(cup, nullptr);
  EXPECT_EQ(cup->grade, 3);
  // Owning a cup means that its view count has reached videocount, so the gift adds the whole
  // count at once instead of one view.
  EXPECT_EQ(f.user().HasSkin(first.skinKey), cup->videocount) << "owned at once";
  EXPECT_EQ(f.Saved()["possesions"][first.skinKey], cup->videocount) << "and stored";
  EXPECT_EQ(f.TopCupsLeft().size(), before - 1);
  EXPECT_TRUE(f.box->isCupGiven);
  f.h.Seconds(1.5f);
  EXPECT_TRUE(f.Gift(4)->targetImage->sprite == cup->cupImage);
  // A second cup's chance in the same box pays gold.
  f.OpenGift(0);
  EXPECT_FALSE(f.Gift(0)->reward.isSkin);
  EXPECT_GE(f.Gift(0)->reward.amount, 10);
}

TEST(GiftBoxCup, WithEveryTopCupOwnedEveryGiftIsGold) {
  BoxFixture f(3);
  // Owning all grade 3 cups empties the pool, so even a roll of 0, which would win at the odds,
  // has to fall back to gold.
  testreward::OwnCups(f.user(), f.res(), {3});
  f.Open();
  f.box->roll = [] { return 0.0f; };
  for (int i = 0; i < 3; ++i) {
    f.OpenGift(i);
    EXPECT_FALSE(f.Gift(i)->reward.isSkin);
  }
}

TEST(GiftBoxGold, AGoldGiftShowsItsAmountAndTheGoldCountsUp) {
  BoxFixture f(3);
  f.user().coins = 200;
  f.Open();
  f.box->roll = [] { return 99.9f; };
  f.OpenGift(2);
  const int amount = f.Gift(2)->reward.amount;
  // The gold is credited and saved when the gift is tapped; the counting labels checked two
  // seconds later only catch up with it. With 200 coins and a gift of 50, the balance is 250
  // before the count starts.
  EXPECT_EQ(f.user().coins, 200 + amount);
  EXPECT_EQ(f.Saved()["coins"], 200 + amount);
  EXPECT_EQ(f.Saved()["keys"], 2) << "the key spent is stored";
  f.h.Seconds(2.0f);
  EXPECT_EQ(f.Gift(2)->golds->text, std::to_string(amount));
  EXPECT_EQ(f.box->userGold->text, std::to_string(200 + amount));
  EXPECT_TRUE(f.Gift(2)->targetImage->sprite == f.box->goldSprite);
  EXPECT_FLOAT_EQ(f.Gift(2)->targetImage->rectTransform()->anchoredPosition().y, 64);
  EXPECT_FALSE(f.Gift(2)->openAnim) << "the gift let go of its animation when the count began";
}

// The smallest screen rectangle holding a UI element.
Rect ScreenRect(const GameObject& o) {
  // Takes the smallest and largest x and y over the corners, so their order does not matter.
  // Corners (10,20), (110,20), (110,60) and (10,60) give x 10, y 20, width 100 and height 40.
  auto c = o.GetComponent<RectTransform>()->WorldCorners();
  float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

TEST(GiftBoxGold, TheGoldHidesWhatLiesBeneathItOverTheStageListOrAStage) {
  // Opened from a stage clear the box lies over the stage's title; from the stage list over
  // its gold. Either way one gold total shows, solid, with nothing of the screen beneath
  // showing through or beside it; the key panel is solid too.
  struct Case {
    const char* name;
    int width, height;
    bool overList;
  };
  for (const Case& c : {Case{"phone, stage list", 1080, 1920, true}, Case{"phone, stage", 1080, 1920, false},
                        Case{"long phone, stage", 1080, 2340, false}, Case{"tablet, stage list", 768, 1024, true},
                        Case{"tablet, stage", 768, 1024, false}}) {
    SCOPED_TRACE(c.name);
    BoxFixture f(3, 5, c.width, c.height);
    // The fixture starts on the stage list, so the stage cases hide it and start a game first;
    // otherwise the title would not be the thing lying beneath the box.
    if (!c.overList) {
      f.h.ui().HideStageList();
      f.h.ui().NextGame();
    }
    f.Open();
    const GameObject* beneath = c.overList ? f.h.list().goldcount->gameObject().parent()
                                           : f.h.ui().ingameGUI->Find("Title");
    ASSERT_NE(beneath, nullptr);
    ASSERT_TRUE(beneath->activeInHierarchy());
    // Either name may be absent or hidden, hence the null check. What counts is that one total is
    // visible in the end, not which of the two it is.
    int shown = 0;
    for (GameObject* o : {f.box->gameObject().Find("Gold"), f.box->gameObject().Find("MyGold")})
      if (o && o->activeInHierarchy()) ++shown;
    EXPECT_EQ(shown, 1);
    const GameObject* pill = f.box->userGold->gameObject().parent();
    ASSERT_TRUE(pill->activeInHierarchy());
    const Rect over = ScreenRect(*pill), under = ScreenRect(*beneath);
    // The pill must contain the element beneath on all four sides. If that one runs from x 40 to
    // 240, the pill has to start at 40 or less and end at 240 or more.
    EXPECT_LE(over.x, under.x);
    EXPECT_LE(over.y, under.y);
    EXPECT_GE(over.x + over.w, under.x + under.w);
    EXPECT_GE(over.y + over.h, under.y + under.h);
    // The gold and the keys are solid.
    for (const GameObject* o : {pill, static_cast<const GameObject*>(&f.box->keys->gameObject())}) {
      const auto* look = o->GetComponent<RoundedImage>();
      ASSERT_NE(look, nullptr);
      // Both colours of the panel need full alpha, since one translucent end would let the screen
      // beneath show through.
      EXPECT_EQ(look->top.a, 1.0f) << o->name;
      EXPECT_EQ(look->bottom.a, 1.0f) << o->name;
    }
  }
}

TEST(GiftBoxTaps, AQuickSecondTapOpensNothingAndSpendsNoKey) {
  BoxFixture f(3);
  f.Open();
  ASSERT_TRUE(f.Gift(0)->parent);
  // Calls the handler directly, so the time between the two presses is just the frames stepped
  // here.
  f.Gift(0)->OnSelect();
  EXPECT_EQ(f.user().keys, 2);
  f.h.Frames(3);  // 0.05 s later
  f.Gift(1)->OnSelect();
  EXPECT_FALSE(f.Gift(1)->isOpened);
  EXPECT_EQ(f.user().keys, 2);
  // Brings the gap to about 0.25 s, the same wait OpenGift uses, after which the next press must
  // count.
  f.h.Seconds(0.2f);
  f.Gift(1)->OnSelect();
  EXPECT_TRUE(f.Gift(1)->isOpened);
  EXPECT_EQ(f.user().keys, 1);
}

TEST(GiftBoxTaps, AnOpenedGiftOrNoKeyOpensNothingAndSpendsNothing) {
  BoxFixture f(3);
  f.Open();
  f.OpenGift(0);
  // Turn and coins are remembered because a repeated tap could leave the keys alone and still
  // advance the odds or pay again.
  const int turn = f.box->currentGachaTurn;
  const int coins = f.user().coins;
  f.OpenGift(0);  // already open
  EXPECT_EQ(f.user().keys, 2);
  EXPECT_EQ(f.box->currentGachaTurn, turn);
  EXPECT_EQ(f.user().coins, coins);
  f.OpenGift(1);
  f.OpenGift(2);
  EXPECT_EQ(f.user().keys, 0);
  f.OpenGift(3);  // no key left
  EXPECT_FALSE(f.Gift(3)->isOpened);
  EXPECT_EQ(f.box->currentGachaTurn, 3);
}

TEST(GiftBoxKeys, TheLeaveButtonWaitsForTheLastKeyAndTheNextButtonGrowsTwoSecondsLater) {
  BoxFixture f(3);
  f.Open();
  EXPECT_FALSE(f.box->outButton->activeSelf()) << "keys left to spend";
  for (int i = 0; i < 3; ++i) f.OpenGift(i);
  EXPECT_TRUE(f.box->outButton->activeSelf());
  EXPECT_FALSE(f.box->gachaText->gameObject().activeSelf());
  // No video ready: the next stage is what is left.
  f.h.Seconds(1.5f);
  // OpenGift already spent 0.25 s after the last tap, so this is about 1.75 s after the last key,
  // just short of the two seconds; the next check falls at about 2.75 s.
  EXPECT_FLOAT_EQ(f.Scale(f.box->nextButton), 0);
  f.h.Seconds(1.0f);
  EXPECT_FLOAT_EQ(f.Scale(f.box->nextButton), 1);
  EXPECT_FLOAT_EQ(f.Scale(f.box->getToken), 0);
  EXPECT_EQ(f.box->keys->anchoredPosition(), f.box->keyHidePos);
  for (const auto& k : f.box->keyList) EXPECT_FLOAT_EQ(k->color.a, 0);
  // Next plays the next stage.
  f.user().lastTryStage = 2;
  f.h.Tap(testhud::HudScene::CentreOf(f.box->nextButton->gameObject()));
  f.h.Frames(2);
  EXPECT_EQ(f.h.hud.popupParent->childCount(), 0u);
  EXPECT_TRUE(f.h.play.game->isGamePlayable);
  // lastTryStage counts from 0, so index 2 is the stage named "3".
  EXPECT_EQ(f.h.play.game->runningStage->stageName, "3");
}

TEST(GiftBoxRefill, TwoVideosBringThreeKeysEachAndSayWhichThenTheNextStage) {
  BoxFixture f(3);
  f.Open();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("keys run out, time " + std::to_string(round + 1));
    // A video is made ready before the keys run out in all three rounds, so in the last one the
    // missing offer is due to the used-up refills and not to a missing video.
    f.ReadyVideo();
    // Opened gifts stay open, so the rounds move on through the box: gifts 0 to 2, then 3 to 5,
    // then 6 to 8.
    for (int i = 0; i < 3; ++i) f.OpenGift(round * 3 + i);
    EXPECT_EQ(f.user().keys, 0);
    f.h.Seconds(2.5f);
    if (round == 2) {
      EXPECT_FLOAT_EQ(f.Scale(f.box->getToken), 0) << "no third refill";
      EXPECT_FLOAT_EQ(f.Scale(f.box->nextButton), 1);
      // The button is hidden by now, so the handler is called directly to show that it refuses by
      // itself; the count of videos stays at 2.
      f.box->OnGetGachaChance();
      EXPECT_EQ(f.VideosShown(), 2);
      break;
    }
    EXPECT_FLOAT_EQ(f.Scale(f.box->getToken), 1) << "a video is ready and a refill is left";
    EXPECT_FLOAT_EQ(f.Scale(f.box->nextButton), 0);
    f.h.Tap(testhud::HudScene::CentreOf(f.box->getToken->gameObject()));
    EXPECT_EQ(f.VideosShown(), round + 1);
    f.EndVideo(true);
    EXPECT_EQ(f.user().keys, 3);
    // Two refills to begin with: 1 is left after the first video and 0 after the second.
    EXPECT_EQ(f.box->gachaChances, 1 - round);
    EXPECT_FALSE(f.box->outButton->activeSelf()) << "no leaving with the new keys unspent";
    EXPECT_EQ(f.events->events.back().params,
              (AttributionParams{{"RewardAds", round == 0 ? "Morekeys1" : "Morekeys2"}}));
    f.h.Seconds(0.4f);
    EXPECT_FLOAT_EQ(f.Scale(f.box->getToken), 0);
    EXPECT_EQ(f.box->keys->anchoredPosition(), f.box->keyShowPos);
  }
  EXPECT_EQ(f.Sent("ShowAD"), 2);
  EXPECT_EQ(f.box->currentGachaTurn, 9);
}

TEST(GiftBoxRefill, AVideoLeftEarlyBringsNoKeys) {
  BoxFixture f(3);
  f.Open();
  f.ReadyVideo();
  for (int i = 0; i < 3; ++i) f.OpenGift(i);
  f.h.Seconds(2.5f);
  f.box->OnGetGachaChance();
  // Ends the video without its reward. Neither the refill nor the event may be used up, so the
  // player can still try again.
  f.EndVideo(false);
  EXPECT_EQ(f.user().keys, 0);
  EXPECT_EQ(f.box->gachaChances, 2);
  EXPECT_EQ(f.Sent("ShowAD"), 0);
}

TEST(GiftBoxWaiting, ABoxOpenedWithoutThreeKeysOpensNothingAndOffersNoVideo) {
  for (int keys : {0, 2}) {
    SCOPED_TRACE(std::to_string(keys) + " keys");
    BoxFixture f(keys);
    f.Open();
    // With a video at hand, the lack of an offer below can only come from the waiting state.
    f.ReadyVideo();
    EXPECT_TRUE(f.box->waiting());
    EXPECT_EQ(f.box->gachaText->text, UI_giftBox::kWaitingHint);
    EXPECT_TRUE(f.box->outButton->activeSelf()) << "the way out is there";
    f.OpenGift(0);
    EXPECT_FALSE(f.Gift(0)->isOpened);
    EXPECT_EQ(f.user().keys, keys) << "no key spent, none made up";
    f.box->OnGetGachaChance();
    EXPECT_EQ(f.VideosShown(), 0);
    f.h.Seconds(2.5f);
    EXPECT_FLOAT_EQ(f.Scale(f.box->getToken), 0);
    // The lit keys are the ones the player has.
    f.h.Seconds(0.4f);
    // Full alpha marks a key the player holds: with 2 keys the alphas are 1, 1 and 0.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(f.box->keyList[static_cast<size_t>(i)]->color.a, i < keys ? 1 : 0);
    // Back leaves for the stage list.
    f.h.input().PushBack();
    f.h.Frames(2);
    EXPECT_EQ(f.h.hud.popupParent->childCount(), 0u);
    EXPECT_TRUE(f.h.ui().stageList->activeSelf());
  }
}

TEST(GiftBoxBack, BackWaitsWhileKeysAreLeftAndLeavesOnceTheyAreSpent) {
  BoxFixture f(3);
  f.Open();
  // The same Back press is tried twice: here it must be swallowed, and after the third gift it has
  // to close the box.
  f.h.input().PushBack();
  f.h.Frames(2);
  EXPECT_EQ(f.h.hud.popupParent->childCount(), 1u) << "three gifts still to open";
  for (int i = 0; i < 3; ++i) f.OpenGift(i);
  f.h.input().PushBack();
  f.h.Frames(2);
  EXPECT_EQ(f.h.hud.popupParent->childCount(), 0u);
}

TEST(GiftBoxOpening, TheStageListsGiftsButtonOpensIt) {
  BoxFixture f(3);
  // Here the list is not hidden, unlike in the stage cases of the gold test, so its own button can
  // take the tap with a stage loaded.
  f.h.ui().NextGame();
  f.h.Frames(2);
  f.h.Tap(testhud::HudScene::CentreOf(*f.h.ui().stageList->Find("GiftBox")));
  f.h.Frames(1);
  GameObject* popups = f.h.hud.popupParent;
  ASSERT_EQ(popups->childCount(), 1u);
  UI_giftBox* box = popups->GetChild(0)->GetComponent<UI_giftBox>();
  ASSERT_NE(box, nullptr);
  // Three keys are enough for a box that plays, also when it is opened from the list's button
  // instead of by ShowGacha in the fixture.
  EXPECT_FALSE(box->waiting());
  EXPECT_EQ(box->buttonList.size(), 9u);
}

}  // namespace
}  // namespace bf
