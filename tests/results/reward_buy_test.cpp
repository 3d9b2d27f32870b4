// Taking the offered item: one view per rewarded video, ownership at the item's count, or the
// whole item for its gold price, once.
#include <gtest/gtest.h>

#include <string>

#include "tests/results/reward_fixture.h"

namespace bf {
namespace {

using testreward::OwnCups;
using testreward::OwnFaces;
using testreward::RewardFixture;

const char* KindName(bool face) { return face ? "face" : "cup"; }

// An offer of one kind (the other kind all owned), revealed and ready for taps.
RewardFixture::Host Offer(RewardFixture& f, bool face) {
  if (face)
    OwnCups(f.user(), f.res(), {1, 2, 3});
  else
    OwnFaces(f.user(), f.res());
  RewardFixture::Host host = f.Open();
  host.panel->SetCupEarn();
  EXPECT_TRUE(host.panel->isCupEarn);
  EXPECT_EQ(host.panel->isFace, face);
  f.RunOffer(host.panel);
  return host;
}

int SavedViews(const RewardFixture& f, bool face, const std::string& key) {
  Json saved = f.Saved();
  if (!saved.is_object()) return -1;
  const Json& list = saved[face ? "possesionsFace" : "possesions"];
  return list.contains(key) ? list[key].get<int>() : 0;
}

void ExpectOwnedLook(UI_rewardPanel* p) {
  EXPECT_FALSE(p->cupGetVideobtn->activeSelf());
  EXPECT_FALSE(p->cupGetGoldBtn->activeSelf());
  EXPECT_TRUE(p->cupGetStamp->activeSelf());
  EXPECT_EQ(p->cupImage->rectTransform()->anchoredPosition(), Vec2(0, 0)) << "the item moves back to the middle";
}

TEST(RewardVideo, EachPaidVideoAddsOneViewAndTheLastOneOwnsTheItem) {
  for (bool face : {false, true}) {
    for (bool last : {false, true}) {
      SCOPED_TRACE(std::string(KindName(face)) + (last ? ", last view" : ", first view"));
      RewardFixture f;
      RewardFixture::Host host = Offer(f, face);
      UI_rewardPanel* p = host.panel;
      const std::string key = p->ItemKey();
      const int need = p->VideoCount();
      ASSERT_GE(need, 2);
      const int start = last ? need - 1 : 0;
      if (face)
        f.user().AddFaceViewCount(key, start);
      else
        f.user().AddSkinViewCount(key, start);
      p->RefreshCupData();
      EXPECT_EQ(p->cupVideoCount->text, std::to_string(start) + " / " + std::to_string(need));

      f.ReadyVideo();
      p->WatchVideoForCup();
      EXPECT_EQ(f.VideosShown(), 1);
      EXPECT_EQ(f.Sent("IPU_RewardVideo"), 1) << "the ads controller reports the shown video";
      EXPECT_EQ(p->ViewCount(), start) << "nothing before the video pays";
      f.EndVideo(true);

      EXPECT_EQ(p->ViewCount(), start + 1);
      EXPECT_EQ(SavedViews(f, face, key), start + 1) << "saved at once";
      EXPECT_EQ(p->cupVideoCount->text, std::to_string(start + 1) + " / " + std::to_string(need));
      EXPECT_EQ(p->IsOwned(), last);
      if (last) {
        ExpectOwnedLook(p);
        EXPECT_TRUE(p->ownedBurst->IsPlaying());
        // Owned: another tap shows no video, even with one ready.
        f.ReadyVideo();
        p->WatchVideoForCup();
        EXPECT_EQ(f.VideosShown(), 1);
      } else {
        EXPECT_TRUE(p->cupGetVideobtn->activeSelf());
        EXPECT_TRUE(p->cupGetGoldBtn->activeSelf());
        EXPECT_FALSE(p->cupGetStamp->activeSelf());
        EXPECT_FLOAT_EQ(p->cupImage->rectTransform()->anchoredPosition().x, reward::kItemAsideX);
      }
      // The reward panel's videos carry no event of their own.
      EXPECT_EQ(f.Sent("ShowAD"), 0);
      EXPECT_EQ(f.social().CountCalls("LogAttribution(ShowAD"), 0);
    }
  }
}

TEST(RewardVideo, SkippedOrMissingVideosChangeNothingAndTheButtonStaysUsable) {
  RewardFixture f;
  RewardFixture::Host host = Offer(f, false);
  UI_rewardPanel* p = host.panel;
  const std::string key = p->ItemKey();

  // No video ready: a load starts, no answer ever comes.
  p->WatchVideoForCup();
  f.h.Seconds(1);
  EXPECT_EQ(f.VideosShown(), 0);
  EXPECT_EQ(p->ViewCount(), 0);

  // Closed before the reward: false, nothing counted.
  f.ReadyVideo();
  p->WatchVideoForCup();
  f.EndVideo(false);
  EXPECT_EQ(p->ViewCount(), 0);
  EXPECT_EQ(SavedViews(f, false, key), -1) << "nothing was saved";
  EXPECT_TRUE(p->cupGetVideobtn->activeSelf());

  // The next one pays.
  f.ReadyVideo();
  p->WatchVideoForCup();
  f.EndVideo(true);
  EXPECT_EQ(p->ViewCount(), 1);
  EXPECT_EQ(f.VideosShown(), 2);
}

TEST(RewardVideo, APaidAnswerAfterTheScreenIsGoneStillCountsTheView) {
  RewardFixture f;
  RewardFixture::Host host = Offer(f, true);
  const std::string key = host.panel->ItemKey();
  f.ReadyVideo();
  host.panel->WatchVideoForCup();
  f.Close(host);
  f.EndVideo(true);
  EXPECT_EQ(f.user().HasFace(key), 1);
  EXPECT_EQ(SavedViews(f, true, key), 1);
}

TEST(RewardButtons, TheScreensTouchBlockStopsBothButtons) {
  RewardFixture f;
  RewardFixture::Host host = Offer(f, false);
  UI_rewardPanel* p = host.panel;
  f.user().coins = 1000000;
  f.ReadyVideo();
  f.blocked = true;
  p->WatchVideoForCup();
  p->GetCupWithGold();
  EXPECT_EQ(f.VideosShown(), 0);
  EXPECT_EQ(f.user().coins, 1000000);
  EXPECT_FALSE(p->IsOwned());
  f.blocked = false;
  // The buttons are bound to the panel: a real tap on the gold button buys.
  f.h.Tap(testhud::HudScene::CentreOf(p->buyCupByGoldbtn->gameObject()));
  EXPECT_TRUE(p->IsOwned());
  EXPECT_EQ(f.user().coins, 1000000 - p->GoldCost());
}

TEST(RewardGold, BuysOnlyWithEnoughGoldTakesTheWholeCountAndPaysOnce) {
  for (bool face : {false, true}) {
    SCOPED_TRACE(KindName(face));
    RewardFixture f;
    RewardFixture::Host host = Offer(f, face);
    UI_rewardPanel* p = host.panel;
    const std::string key = p->ItemKey();
    const int need = p->VideoCount(), cost = p->GoldCost();
    ASSERT_GT(cost, 0);
    ASSERT_GT(need, 1);
    const int watched = need - 1;  // one view short, whatever the price list asks
    if (face)
      f.user().AddFaceViewCount(key, watched);
    else
      f.user().AddSkinViewCount(key, watched);

    // Short by one: greyed, and the tap does nothing.
    f.user().coins = cost - 1;
    p->RefreshCupData();
    EXPECT_EQ(p->cupCostGold->text, std::to_string(cost));
    EXPECT_TRUE(p->buyCupByGoldbtn->sprite == f.res().disableBtnSpr);
    p->GetCupWithGold();
    EXPECT_EQ(f.user().coins, cost - 1);
    EXPECT_EQ(p->ViewCount(), watched);

    // Gold from elsewhere (the screen's gold video): the tap checks the gold, not the look.
    f.user().coins = cost + 7;
    p->RefreshCupData();
    EXPECT_TRUE(p->buyCupByGoldbtn->sprite == f.res().disableBtnSpr) << "the greyed look stays";
    const std::string shownBefore = host.myGold->text;
    p->GetCupWithGold();
    EXPECT_EQ(f.user().coins, 7);
    EXPECT_EQ(p->ViewCount(), watched + need) << "the whole count on top of the views";
    EXPECT_TRUE(p->IsOwned());
    Json saved = f.Saved();
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["coins"].get<int>(), 7);
    EXPECT_EQ(SavedViews(f, face, key), watched + need);
    ExpectOwnedLook(p);

    // The total counts down to the new gold after half a second.
    f.h.Seconds(0.45f);
    EXPECT_EQ(host.myGold->text, shownBefore) << "still waiting";
    f.h.Seconds(0.5f);
    EXPECT_EQ(host.myGold->text, "7");

    // Paid once: another call, even with the gold for it, takes nothing.
    f.user().coins = cost * 2;
    p->GetCupWithGold();
    EXPECT_EQ(f.user().coins, cost * 2);
    EXPECT_EQ(p->ViewCount(), watched + need);
  }
}

TEST(RewardGold, EnoughGoldKeepsTheBuyButtonsOwnLook) {
  RewardFixture f;
  f.user().coins = 1000000;
  RewardFixture::Host host = Offer(f, false);
  EXPECT_FALSE(host.panel->buyCupByGoldbtn->sprite.valid()) << "its own raised face, not the greyed sprite";
}

}  // namespace
}  // namespace bf
