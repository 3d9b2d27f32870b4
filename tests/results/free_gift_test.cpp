// The free-gift popup: which keys make a gift, the popup opening with the gift's picture and
// its confetti, and closing, also while the screen's buttons are blocked.
#include <gtest/gtest.h>

#include <string>

#include "tests/results/reward_fixture.h"
#include "ui/results/stage_clear.h"

namespace bf {
namespace {

using testreward::RewardFixture;

TEST(FreeGift, TheKeySaysWhatKindOfGiftItIs) {
  struct Case {
    const char* key;
    int kind;
    bool opens;  // a kind the catalogue has a picture for
  };
  for (const Case c : {Case{"CUP_LEGEND_002", 1, true}, Case{"CUP_003", 1, true}, Case{"FACE_004", 2, true},
                       Case{"CUP_FACE_X", 2, false}, Case{"GOLD_500", 0, false}, Case{"", 0, false},
                       Case{"cup_002", 0, false}}) {
    RewardFixture f;
    RewardFixture::Host host = f.Open();
    host.gift->SetFreeGift(c.key);
    EXPECT_EQ(host.gift->isFreeGift, c.kind) << c.key;
    EXPECT_EQ(host.gift->freegiftCode, c.key);
    host.gift->PopupStep();
    f.h.Seconds(0.5f);
    EXPECT_EQ(host.gift->IsOpen(), c.opens) << c.key;
  }
}

TEST(FreeGift, StartsClosedOpensWithThePictureAndConfettiAndCloses) {
  struct Case {
    const char* key;
    bool face;
  };
  for (const Case c : {Case{"CUP_LEGEND_002", false}, Case{"FACE_003", true}}) {
    SCOPED_TRACE(c.key);
    RewardFixture f;
    RewardFixture::Host host = f.Open();
    UI_freeGift* g = host.gift;
    EXPECT_FALSE(g->IsOpen());
    EXPECT_FLOAT_EQ(g->popupFrame->transform.localScale.x, 0);
    EXPECT_TRUE(g->freegiftBg->color == ResourceControl::colorBlackZero);

    g->SetFreeGift(c.key);
    g->PopupStep();
    EXPECT_TRUE(g->IsOpen());
    const Sprite want = c.face ? f.res().GetFace(c.key)->ingameBasic.front() : f.res().GetCup(c.key)->cupImage;
    EXPECT_TRUE(g->freegiftImage->sprite == want);
    EXPECT_FALSE(g->giftLine->text.empty());
    ASSERT_FALSE(g->particle.empty());

    f.h.Seconds(0.1f);
    for (auto& p : g->particle) EXPECT_FALSE(p->IsPlaying()) << "confetti waits for the backdrop";
    f.h.Seconds(0.15f);
    EXPECT_TRUE(g->freegiftBg->color == ResourceControl::colorBlackHalf);
    for (auto& p : g->particle) EXPECT_TRUE(p->IsPlaying());
    f.h.Seconds(0.1f);
    EXPECT_FLOAT_EQ(g->popupFrame->transform.localScale.x, 1);

    g->CloseFreeGift();
    f.h.Seconds(0.15f);
    EXPECT_TRUE(g->IsOpen()) << "still closing";
    f.h.Seconds(0.2f);
    EXPECT_FALSE(g->IsOpen());
    EXPECT_FLOAT_EQ(g->popupFrame->transform.localScale.x, 0);
    EXPECT_TRUE(g->freegiftBg->color == ResourceControl::colorBlackZero);
  }
}

TEST(FreeGift, AGiftTheCatalogueDoesNotKnowOpensNothing) {
  RewardFixture f;
  RewardFixture::Host host = f.Open();
  host.gift->SetFreeGift("CUP_NOT_IN_THE_CATALOGUE");
  EXPECT_EQ(host.gift->isFreeGift, 1);
  host.gift->PopupStep();
  f.h.Seconds(0.5f);
  EXPECT_FALSE(host.gift->IsOpen());
}

// Hosted by the real stage-clear screen: the popup opens at the end of the opening, its
// button closes it even while the screen's buttons are blocked, and no cup is offered beside.
TEST(FreeGift, OnTheStageClearScreenTheCloseButtonIsNeverBlocked) {
  RewardFixture f;
  GameObject* o = f.h.scene->Instantiate(MakeStageClearTemplate(), f.h.hud.popupParent);
  auto* sc = o->GetComponent<UI_stageClear>();
  sc->SetStarEarned(3);
  sc->SetFreeGift("CUP_LEGEND_002");
  EXPECT_EQ(sc->isFreeGift, 1);
  EXPECT_FALSE(sc->isCupEarn);
  UI_freeGift* g = sc->freeGift.Get();
  ASSERT_NE(g, nullptr);
  f.h.Frames(1);
  for (int i = 0; i < 300 && sc->isTouchBlock; ++i) f.h.Frames(1);
  EXPECT_TRUE(g->IsOpen());
  f.h.Seconds(0.4f);
  EXPECT_FLOAT_EQ(g->popupFrame->transform.localScale.x, 1);

  sc->isTouchBlock = true;
  GameObject* close = g->popupFrame->FindDeep("Close");
  ASSERT_NE(close, nullptr);
  f.h.Tap(testhud::HudScene::CentreOf(*close));
  f.h.Seconds(0.4f);
  EXPECT_FALSE(g->IsOpen());
}

}  // namespace
}  // namespace bf
