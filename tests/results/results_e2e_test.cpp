// The result screens end to end in the program's own main scene over a fresh store: every
// move is a pointer event on the screen, headless frames of 1/60 s, the ads through the
// scripted ad SDK. Stages 1 to 5 are won with their winning orders and left by Next (the
// first with the free gift), stage 6 is lost, the interstitial plays, and Retry starts it
// again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/catalogue_loader.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/platform/ad_sdk_scripted.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "game/stage_solutions.h"
#include "services/social_control.h"
#include "tests/game/real_game.h"
#include "ui/hud/stage_list.h"
#include "ui/hud/ui_control.h"
#include "ui/results/gift_box.h"
#include "ui/results/stage_clear.h"
#include "ui/results/stage_failed.h"

namespace bf {
namespace {

struct ResultsGame : RealGame {
  ResultsGame() : RealGame("results") {}

  UIControl& ui() { return *UIControl::_instance; }
  GameControl& gc() { return *GameControl::_instance; }
  SocialControl& social() { return *SocialControl::_instance; }
  ScriptedAdSdk& ads() { return *scene->GetService<AdService>().As<ScriptedAdSdk>(); }
  UserData& user() { return DataControl::USER_DATA; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

  // A finger on a UI element's middle: down, one frame, up, one frame.
  void TapUI(const GameObject& o) {
    auto c = o.GetComponent<RectTransform>()->WorldCorners();
    const Vec2 p = (c[0] + c[2]) * 0.5f;
    input().Push({PointerEvent::Down, 0, p});
    Frame();
    input().Push({PointerEvent::Up, 0, p});
    Frame();
  }
  // The newest result screen of a kind on the popup layer.
  template <class T>
  T* Screen() {
    GameObject* popups = ui().popupParent.Get();
    for (size_t i = popups->childCount(); i-- > 0;)
      if (popups->GetChild(i)->IsAlive())
        if (T* t = popups->GetChild(i)->GetComponent<T>()) return t;
    return nullptr;
  }

  Json Saved() const { return RealGame::Saved(); }
};

TEST(ResultsEndToEnd, FirstStagesWonGiftAndGoldThenALossWithAnInterstitialAndRetry) {
  ResultsGame g;
  g.Frame();  // the scene starts: stage 1 loads behind the start overlay
  ResourceControl& res = *ResourceControl::_instance;
  ASSERT_GE(res.stageList.size(), 6u);
  const int gold = res.GOLD_PER_STAGE;
  std::vector<StageSolution> solutions =
      LoadStageSolutions(DefaultContentDir() + "/stages/solutions.json", res.stageList.size());
  const int start = g.user().coins;  // a new player's gold
  int giftGold = 0;                  // paid by the gift box when the keys come to three
  int boxes = 0;
  Cups* gift = res.GetCup(UIControl::kFirstClearGift);
  ASSERT_NE(gift, nullptr);
  EXPECT_LT(g.user().HasSkin(UIControl::kFirstClearGift), gift->videocount);

  // The start overlay's PLAY opens the stage list; stage 1's button starts it.
  g.TapUI(*g.ui().gameStarter->Find("Play"));
  g.Seconds(1);
  UI_stageList* list = g.ui().stageList->GetComponent<UI_stageList>();
  ASSERT_NE(list, nullptr);
  g.TapUI(list->buttons().at(0)->gameObject());
  ASSERT_TRUE(g.gc().isGamePlayable);

  for (int stage = 0; stage < 5; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage + 1));
    ASSERT_TRUE(g.PlayUntilResult(solutions.at(stage).taps));
    ASSERT_EQ(g.ui().CountCalls("ShowNext"), stage + 1) << "won";
    UI_stageClear* clear = g.Screen<UI_stageClear>();
    ASSERT_NE(clear, nullptr);
    Ref<UI_stageClear> ref(clear);
    EXPECT_EQ(clear->starEarned, solutions[stage].stars);
    EXPECT_TRUE(clear->isGoldGiven) << "a first clear";
    EXPECT_EQ(g.user().lastTryStage, stage + 1);
    const int coinsBefore = g.user().coins;
    EXPECT_EQ(coinsBefore, start + gold * stage + giftGold) << "each clear so far paid once";

    // The opening blocks the buttons: a tap on Next in the middle of it does nothing.
    g.Seconds(0.5f);
    ASSERT_TRUE(clear->isTouchBlock);
    g.TapUI(clear->nextButton->gameObject());
    EXPECT_TRUE(ref);
    for (int i = 0; i < 600 && !clear->opened(); ++i) g.Frame();
    ASSERT_TRUE(clear->opened());

    if (stage == 0) {
      // The first clear of stage 1 gave the legend cup and made it current; its popup is up.
      ASSERT_TRUE(clear->freeGift);
      EXPECT_EQ(clear->isFreeGift, 1);
      EXPECT_GE(g.user().HasSkin(UIControl::kFirstClearGift), gift->videocount);
      EXPECT_EQ(g.user().currentSkin.value_or(""), UIControl::kFirstClearGift);
      EXPECT_TRUE(clear->freeGift->IsOpen());
      EXPECT_FALSE(clear->isCupEarn) << "the gift takes the place of the cup offer";
      g.Seconds(0.5f);
      GameObject* close = clear->freeGift->freegiftPopup->FindDeep("Close");
      ASSERT_NE(close, nullptr);
      g.TapUI(*close);
      g.Seconds(0.5f);
      EXPECT_FALSE(clear->freeGift->IsOpen());
    }
    EXPECT_EQ(g.user().coins, coinsBefore) << "nothing paid before leaving";

    const bool threeKeys = g.user().keys >= UI_giftBox::kKeysToOpen;
    g.TapUI(clear->nextButton->gameObject());
    EXPECT_EQ(g.user().coins, coinsBefore + gold);
    ASSERT_TRUE(g.Saved().is_object());
    EXPECT_EQ(g.Saved()["coins"], coinsBefore + gold) << "saved at the tap";
    g.Seconds(0.6f);
    EXPECT_FALSE(ref) << "the screen went";
    EXPECT_EQ(g.user().coins, coinsBefore + gold) << "paid once";
    if (threeKeys) {
      // The keys came to three: the gift box first, its three gifts, then its Next plays on.
      UI_giftBox* box = g.Screen<UI_giftBox>();
      ASSERT_NE(box, nullptr);
      ++boxes;
      EXPECT_FALSE(g.gc().isGamePlayable) << "the box comes before the next stage";
      for (int i = 0; i < UI_giftBox::kKeysToOpen; ++i) {
        g.TapUI(box->buttonList[static_cast<size_t>(i)]->gameObject());
        g.Seconds(0.3f);
      }
      EXPECT_EQ(g.user().keys, 0);
      giftGold = g.user().coins - (coinsBefore + gold);
      EXPECT_GE(giftGold, 3 * 10) << "three gifts of gold";
      g.Seconds(2.5f);
      g.TapUI(box->nextButton->gameObject());
      g.Frame();
    }
    EXPECT_TRUE(g.gc().isGamePlayable) << "Next starts the next stage";
    EXPECT_EQ(g.gc().runningStage->stageName, std::to_string(stage + 2));
    EXPECT_FALSE(g.ui().gameStarter->activeSelf());
  }
  EXPECT_EQ(g.social().CountCalls("ShowInterstitial()"), 0) << "no interstitial before stage 6";
  EXPECT_GE(boxes, 1) << "five first clears bring the keys to three";

  // Stage 6 with the interstitial and the big native view loaded: the wrong order (the
  // latch before the top, the top right after) loses.
  g.ads().LoadSucceeded(*g.social().interstitial);
  Ad& big = *g.social().mixViewAdBig;
  if (big.state() != Ad::State::Loading) big.Load();
  g.ads().LoadSucceeded(big);
  g.Frame();
  ASSERT_TRUE(g.PlayUntilResult({{1.2f, {0.8f, -1.2f}}, {1.4f, {0.8f, 0}}}));
  ASSERT_EQ(g.ui().CountCalls("ShowRestart"), 1) << "lost";
  UI_stageFailed* failed = g.Screen<UI_stageFailed>();
  ASSERT_NE(failed, nullptr);
  Ref<UI_stageFailed> ref(failed);
  EXPECT_EQ(g.user().lastTryStage, 5);
  EXPECT_EQ(g.user().coins, start + 5 * gold + giftGold);

  Ad& inter = *g.social().interstitial;
  EXPECT_EQ(g.social().CountCalls("ShowInterstitial()"), 1);
  EXPECT_EQ(inter.state(), Ad::State::Showing);
  g.ads().Shown(inter);
  g.Seconds(1);
  g.ads().Closed(inter);
  g.Seconds(1);  // 0.1 s to the callback, then the 0.5 s wait for the native view
  EXPECT_TRUE(big.visible()) << "the big native view follows the interstitial";

  GameObject* retry = failed->frame->gameObject().FindDeep("Retry");
  ASSERT_NE(retry, nullptr);
  g.TapUI(*retry);
  g.Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(big.visible()) << "leaving hides the native views";
  EXPECT_TRUE(g.gc().isGamePlayable);
  EXPECT_EQ(g.gc().runningStage->stageName, "6");
  EXPECT_EQ(g.user().lastTryStage, 5);
  EXPECT_EQ(g.user().coins, start + 5 * gold + giftGold) << "a loss pays nothing";
}

}  // namespace
}  // namespace bf
