// The collection screen: item states through both popups, views by video, items for gold,
// free gold, tabs, the first page and the way back.
#include <gtest/gtest.h>

#include <string>

#include "tests/collection/collection_fixture.h"

namespace bf {
namespace {

using testcollection::CollectionFixture;

// Builds the "views / needed" text that the item buttons and both popups show.
std::string Count(int v, int n) { return std::to_string(v) + " / " + std::to_string(n); }

// Reads the stored save, not the live user data. -1 means that nothing was saved, and 0 that a
// save exists without this item, so a missing save cannot pass for an item with no views.
int SavedViews(const CollectionFixture& f, bool face, const std::string& key) {
  Json saved = f.Saved();
  if (!saved.is_object()) return -1;
  const Json& list = saved[face ? "possesionsFace" : "possesions"];
  return list.contains(key) ? list[key].get<int>() : 0;
}

// The state follows from views v against the needed count n: locked at 0, in progress from 1 to n
// - 1, owned from n up.
enum class State { Locked, InProgress, Owned };
const char* Name(State s) { return s == State::Locked ? "locked" : s == State::InProgress ? "in progress" : "owned"; }

TEST(CollectionStates, ACupTapDoesWhatItsStateSays) {
  for (State state : {State::Locked, State::InProgress, State::Owned}) {
    SCOPED_TRACE(Name(state));
    CollectionFixture f;
    Cups* cup = f.CupNeeding(3);
    ASSERT_NE(cup, nullptr);
    const int n = cup->videocount;
    // The cup needs at least 3 views, so 1 is strictly between locked and owned.
    const int v = state == State::Locked ? 0 : state == State::InProgress ? 1 : n;
    f.user().AddSkinViewCount(cup->cupKey, v);
    f.Open();
    UI_itemButton* b = f.Cup(cup->cupKey);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->cupIcon->sprite == (state == State::Owned ? cup->cupImage : cup->cupSiluette));
    EXPECT_EQ(b->keysdata->gameObject().activeSelf(), state != State::Owned) << "no count once owned";
    if (state != State::Owned) {
      EXPECT_EQ(b->keysdata->text, Count(v, n));
    }

    // The tap goes to a screen position, so the carousel must first show the cup's page: grade 1
    // is page 0.
    f.ToPage(cup->grade - 1);
    f.h.Tap(f.At(b->button.Get()));
    EXPECT_EQ(f.screen->cupPopupOpen(), state == State::InProgress);
    if (state == State::Owned) {
      EXPECT_EQ(f.user().currentSkin.value_or(""), cup->cupKey);
      EXPECT_FALSE(b->previewing());
      // An owned cup shows no preview and no popup, so the checks below do not apply to it.
      continue;
    }
    EXPECT_NE(f.user().currentSkin.value_or(""), cup->cupKey) << "only an owned cup is chosen";
    // Locked or in progress: its picture for a second, then the silhouette again.
    EXPECT_TRUE(b->cupIcon->sprite == cup->cupImage);
    // Just over the one second that the preview lasts.
    f.h.Seconds(1.1f);
    EXPECT_TRUE(b->cupIcon->sprite == cup->cupSiluette);
    if (state == State::InProgress) {
      EXPECT_EQ(f.screen->videoCount->text, Count(v, n));
      EXPECT_EQ(f.screen->costGold->text, std::to_string(cup->goldCost));
      EXPECT_TRUE(f.screen->cupImage->sprite == cup->cupImage);
    }
  }
}

// Unlike a cup, a locked or owned face answers a tap with a reaction, and a face in progress opens
// the popup instead. Only the owned one is also chosen.
TEST(CollectionStates, AFaceTapDoesWhatItsStateSays) {
  for (State state : {State::Locked, State::InProgress, State::Owned}) {
    SCOPED_TRACE(Name(state));
    CollectionFixture f;
    Faces* face = f.FaceNeeding(3);
    ASSERT_NE(face, nullptr);
    const int n = face->videocount;
    const int v = state == State::Locked ? 0 : state == State::InProgress ? 1 : n;
    f.user().AddFaceViewCount(face->faceId, v);
    f.Open();
    // The face buttons can be tapped only once their tab is showing.
    f.screen->MoveTapFace();
    f.h.Frames(2);
    UI_faceButton* b = f.Face(face->faceId);
    ASSERT_NE(b, nullptr);
    const Sprite still = face->GetSprites("cupFaceBasic").front();
    EXPECT_EQ(b->isAnimSet, state == State::Owned) << "only an owned face moves at rest";
    if (state != State::Owned) {
      EXPECT_TRUE(b->eye->sprite == still);
      EXPECT_EQ(b->videoCount->text, Count(v, n));
    }

    f.h.Tap(f.At(b->button.Get()));
    EXPECT_EQ(f.screen->facePopupOpen(), state == State::InProgress);
    if (state == State::InProgress) {
      EXPECT_EQ(f.screen->videoFaceCount->text, Count(v, n));
      EXPECT_EQ(f.screen->costFaceGold->text, std::to_string(face->goldCost));
      continue;
    }
    // A reaction (one of the six), then back to rest 1.5 s after the tap.
    EXPECT_NE(b->animState, "cupFaceBasic");
    EXPECT_TRUE(b->isAnimSet);
    // Compares two truths: the face is the current one exactly when it is owned.
    EXPECT_EQ(f.user().currentFace.value_or("") == face->faceId, state == State::Owned);
    if (state == State::Owned) {
      EXPECT_EQ(f.Saved()["currentFace"], face->faceId) << "a chosen face is stored at once";
    }
    // 0.1 s more than the reaction's 1.5 s, so the face is back at rest.
    f.h.Seconds(1.6f);
    if (state == State::Owned) {
      EXPECT_EQ(b->animState, "cupFaceBasic");
      EXPECT_TRUE(b->isAnimSet);
    } else {
      EXPECT_FALSE(b->isAnimSet);
      EXPECT_TRUE(b->eye->sprite == still) << "a locked face goes back to its still first frame";
    }
  }
}

TEST(CollectionPopups, AnOwnedItemShowsItsStampAndTakesNoMoreVideosOrGold) {
  for (bool face : {false, true}) {
    SCOPED_TRACE(face ? "face" : "cup");
    CollectionFixture f;
    // A large purse, so that unchanged gold below points to ownership and not to a lack of money.
    f.user().coins = 100000;
    Cups* cup = f.CupNeeding(3);
    Faces* fc = f.FaceNeeding(3);
    const std::string key = face ? fc->faceId : cup->cupKey;
    const int n = face ? fc->videocount : cup->videocount;
    if (face)
      f.user().AddFaceViewCount(key, n);
    else
      f.user().AddSkinViewCount(key, n);
    f.Open();
    // The popup is opened directly, because a tap on an owned item chooses it and opens nothing.
    if (face)
      f.screen->OpenFacePopup(fc, f.Face(key));
    else
      f.screen->OpenCupPopup(cup, f.Cup(key));
    // Lets the stamp's scaling finish, so that its final size of 1 is read and not a step on the
    // way.
    f.h.Seconds(0.6f);
    UIImage* stamp = face ? f.screen->faceEarnStamp.Get() : f.screen->cupEarnStamp.Get();
    EXPECT_FLOAT_EQ(stamp->color.a, 1);
    EXPECT_FLOAT_EQ(stamp->gameObject().transform.localScale.x, 1) << "10, then 0.8, then 1";
    EXPECT_TRUE((face ? f.screen->btnFaceCostGold : f.screen->btnCostGold)->sprite == f.res().disableBtnSpr);
    EXPECT_TRUE((face ? f.screen->btnFaceVideoShow : f.screen->btnVideoShow)->sprite == f.res().disableBtnSpr);
    EXPECT_EQ((face ? f.screen->facePopupHint : f.screen->cupPopupHint)->text, UI_collections::kOwnedHint);

    // A video stands ready, so showing none is a refusal and not a lack of ads.
    f.ReadyVideo();
    if (face) {
      f.screen->ShowVideoForCurrentFace();
      f.screen->BuyCurrentFaceByGold();
    } else {
      f.screen->ShowVideoForCurrentCup();
      f.screen->BuyCurrentCupByGold();
    }
    EXPECT_EQ(f.VideosShown(), 0);
    EXPECT_EQ(f.user().coins, 100000);

    // Closing puts the stamp away and the buttons back.
    if (face)
      f.screen->CloseFaceBuyPopup();
    else
      f.screen->CloseBuyPopup();
    EXPECT_FLOAT_EQ(stamp->color.a, 0);
    EXPECT_TRUE((face ? f.screen->btnFaceCostGold : f.screen->btnCostGold)->sprite == f.res().ableBtnSpr);
    EXPECT_FALSE(face ? f.screen->facePopupOpen() : f.screen->cupPopupOpen());
  }
}

TEST(CollectionVideos, ARefusedVideoThenAWatchedOneGivesOneView) {
  for (bool face : {false, true}) {
    SCOPED_TRACE(face ? "face" : "cup");
    CollectionFixture f;
    Cups* cup = f.CupNeeding(3);
    Faces* fc = f.FaceNeeding(3);
    const std::string key = face ? fc->faceId : cup->cupKey;
    const int n = face ? fc->videocount : cup->videocount;
    // One view to start with: the early exit must leave 1, and the full video makes 2, still below
    // the 3 or more needed.
    if (face)
      f.user().AddFaceViewCount(key, 1);
    else
      f.user().AddSkinViewCount(key, 1);
    f.Open();
    // Handed to Video, which calls it once an ad is ready and then ends the ad as rewarded or not.
    auto ask = [&] {
      if (face)
        f.screen->ShowVideoForCurrentFace();
      else
        f.screen->ShowVideoForCurrentCup();
    };
    if (face)
      f.screen->OpenFacePopup(fc, f.Face(key));
    else
      f.screen->OpenCupPopup(cup, f.Cup(key));
    // HasFace and HasSkin return the number of views, not a yes or no.
    auto views = [&] { return face ? f.user().HasFace(key) : f.user().HasSkin(key); };

    // The abandoned video comes first, so the second one also shows that the popup can still ask
    // after a failure.
    f.Video(ask, false);
    EXPECT_EQ(views(), 1) << "a video left early pays nothing";
    f.Video(ask, true);
    EXPECT_EQ(views(), 2);
    EXPECT_EQ(SavedViews(f, face, key), 2) << "saved at once";
    // The open popup and the item's button behind it each show the count, and both must follow the
    // new view.
    EXPECT_EQ((face ? f.screen->videoFaceCount : f.screen->videoCount)->text, Count(2, n));
    if (face)
      EXPECT_EQ(f.Face(key)->videoCount->text, Count(2, n));
    else
      EXPECT_EQ(f.Cup(key)->keysdata->text, Count(2, n));
  }
}

TEST(CollectionVideos, TheLastViewOwnsTheItemAtOnceButDoesNotChooseIt) {
  for (bool face : {false, true}) {
    SCOPED_TRACE(face ? "face" : "cup");
    CollectionFixture f;
    Cups* cup = f.CupNeeding(3);
    Faces* fc = f.FaceNeeding(3);
    const std::string key = face ? fc->faceId : cup->cupKey;
    const int n = face ? fc->videocount : cup->videocount;
    // One view short of owning it, so a single rewarded video crosses the line: with n = 3, from 2
    // to 3.
    if (face)
      f.user().AddFaceViewCount(key, n - 1);
    else
      f.user().AddSkinViewCount(key, n - 1);
    f.Open();
    if (face)
      f.screen->OpenFacePopup(fc, f.Face(key));
    else
      f.screen->OpenCupPopup(cup, f.Cup(key));
    UIText* hint = (face ? f.screen->facePopupHint : f.screen->cupPopupHint).Get();
    EXPECT_EQ(hint->text, UI_collections::kBuyHint);
    f.Video([&] { face ? f.screen->ShowVideoForCurrentFace() : f.screen->ShowVideoForCurrentCup(); }, true);
    EXPECT_EQ((face ? f.screen->videoFaceCount : f.screen->videoCount)->text, Count(n, n));
    EXPECT_EQ(hint->text, UI_collections::kOwnedHint) << "an owned item is not offered for sale";
    if (face) {
      EXPECT_TRUE(f.Face(key)->IsOwned());
      EXPECT_FALSE(f.Face(key)->videoCount->gameObject().activeSelf());
      // Owning and choosing are separate: the reward must leave the current item alone.
      EXPECT_NE(f.user().currentFace.value_or(""), key);
    } else {
      UI_itemButton* b = f.Cup(key);
      EXPECT_TRUE(b->isAvailable);
      EXPECT_TRUE(b->cupIcon->sprite == cup->cupImage) << "the picture at once";
      EXPECT_FALSE(b->keysdata->gameObject().activeSelf());
      EXPECT_NE(f.user().currentSkin.value_or(""), key) << "only a tap chooses it";
    }
  }
}

TEST(CollectionVideos, AViewWatchedAfterTheScreenClosedStillCounts) {
  CollectionFixture f;
  Cups* cup = f.CupNeeding(3);
  f.user().AddSkinViewCount(cup->cupKey, 1);
  f.Open();
  f.screen->OpenCupPopup(cup, f.Cup(cup->cupKey));
  // The order is the point: the video is running when the screen closes, and the reward comes
  // after that.
  f.ReadyVideo();
  f.screen->ShowVideoForCurrentCup();
  f.screen->Close();
  // The frame lets the closed screen go away, so the reward cannot depend on it. From here the
  // test reads only user data and the save.
  f.h.Frames(1);
  f.EndVideo(true);
  EXPECT_EQ(f.user().HasSkin(cup->cupKey), 2);
  EXPECT_EQ(SavedViews(f, false, cup->cupKey), 2);
}

TEST(CollectionGold, ACupIsBoughtToItsCountAndAFaceGetsItsWholeCountOnTop) {
  struct Case {
    bool face;
    // 0 tests the boundary, where gold equal to the price is enough; 250 shows that only the price
    // is taken.
    int goldOver;  // gold the player has beyond the price
  };
  for (Case c : {Case{false, 0}, Case{false, 250}, Case{true, 0}, Case{true, 250}}) {
    SCOPED_TRACE(std::string(c.face ? "face" : "cup") + " with " + std::to_string(c.goldOver) + " to spare");
    CollectionFixture f;
    Cups* cup = f.CupNeeding(3);
    Faces* fc = f.FaceNeeding(3);
    const std::string key = c.face ? fc->faceId : cup->cupKey;
    const int n = c.face ? fc->videocount : cup->videocount;
    const int price = c.face ? fc->goldCost : cup->goldCost;
    f.user().coins = price + c.goldOver;
    // Starting from one view tells the two rules apart. With n = 3, a cup is raised to 3, while a
    // face gets 3 added and ends at 4. From zero views both would read 3.
    if (c.face)
      f.user().AddFaceViewCount(key, 1);
    else
      f.user().AddSkinViewCount(key, 1);
    f.Open();
    if (c.face) {
      f.screen->OpenFacePopup(fc, f.Face(key));
      f.screen->BuyCurrentFaceByGold();
    } else {
      f.screen->OpenCupPopup(cup, f.Cup(key));
      f.screen->BuyCurrentCupByGold();
    }
    EXPECT_EQ(f.user().coins, c.goldOver);
    const int views = c.face ? 1 + n : n;  // a face needing 3 after one view reads 4 / 3
    EXPECT_EQ(c.face ? f.user().HasFace(key) : f.user().HasSkin(key), views);
    EXPECT_EQ((c.face ? f.screen->videoFaceCount : f.screen->videoCount)->text, Count(views, n));
    EXPECT_EQ(f.Saved()["coins"], c.goldOver);
    EXPECT_EQ(SavedViews(f, c.face, key), views);
    // The shown gold runs towards the new amount, so it is read after half a second; the user's
    // coins are right at once.
    f.h.Seconds(0.5f);
    EXPECT_EQ(f.screen->goldText->text, std::to_string(c.goldOver)) << "the gold counts down";
  }
}

TEST(CollectionGold, GoldShortOfThePriceBuysNothing) {
  for (bool face : {false, true}) {
    CollectionFixture f;
    Cups* cup = f.CupNeeding(3);
    Faces* fc = f.FaceNeeding(3);
    // One coin below the price, the closest amount that must be refused.
    f.user().coins = (face ? fc->goldCost : cup->goldCost) - 1;
    f.Open();
    if (face) {
      f.screen->OpenFacePopup(fc, f.Face(fc->faceId));
      f.screen->BuyCurrentFaceByGold();
      EXPECT_EQ(f.user().HasFace(fc->faceId), 0);
    } else {
      f.screen->OpenCupPopup(cup, f.Cup(cup->cupKey));
      f.screen->BuyCurrentCupByGold();
      EXPECT_EQ(f.user().HasSkin(cup->cupKey), 0);
    }
    EXPECT_EQ(f.user().coins, (face ? fc->goldCost : cup->goldCost) - 1);
    // A null save means that nothing was written: the refused purchase did not store, and neither
    // did setting the coins above.
    EXPECT_TRUE(f.Saved().is_null()) << "nothing to store";
  }
}

TEST(CollectionGold, TheFreeGoldVideoPaysAHundredAndSaysSo) {
  CollectionFixture f;
  f.user().coins = 40;
  f.Open();
  // The abandoned video comes first and must neither pay nor report an event, so the single ShowAD
  // below belongs to the rewarded one.
  f.Video([&] { f.screen->OnVideoButton(); }, false);
  EXPECT_EQ(f.user().coins, 40);
  EXPECT_EQ(f.Sent("ShowAD"), 0);
  f.Video([&] { f.screen->OnVideoButton(); }, true);
  EXPECT_EQ(f.user().coins, 140);
  EXPECT_EQ(f.Saved()["coins"], 140);
  // Stops the test if no event was sent, because the next line reads the last element of the list.
  ASSERT_EQ(f.Sent("ShowAD"), 1);
  EXPECT_EQ(f.events->events.back().params, (AttributionParams{{"RewardAds", "Freecoins_Collection"}}));
  EXPECT_EQ(f.social().CountCalls("LogAnalytics(ShowAD,RewardAds=Freecoins_Collection"), 1);
  f.h.Seconds(0.5f);
  EXPECT_EQ(f.screen->goldText->text, "140");
  // Closing is what refreshes the gold on the stage list, so its text is read only afterwards.
  f.screen->Close();
  EXPECT_EQ(f.h.list().goldcount->text, "140") << "the stage list under it shows the new gold";
}

TEST(CollectionPages, TheFirstPageIsTheCurrentCupsGrade) {
  struct Case {
    std::string cup;
    int page;
  };
  // The legend cup has grade 3, hence page 2. A key missing from the catalogue falls back to page
  // 0.
  for (const Case& c : {Case{"CUP_001", 0}, Case{"CUP_LEGEND_002", 2}, Case{"NOT_A_CUP", 0}}) {
    SCOPED_TRACE(c.cup);
    CollectionFixture f;
    f.user().currentSkin = c.cup;
    f.Open();
    f.h.Frames(3);
    EXPECT_EQ(f.screen->focusdPage, c.page);
    EXPECT_EQ(f.screen->tierText->text, f.screen->pageName[static_cast<size_t>(c.page)]);
    EXPECT_EQ(f.screen->currentTheme, c.page);
  }
}

TEST(CollectionPages, TurningThePageChangesItsNameDotsAndTheme) {
  CollectionFixture f;
  f.Open();
  // Page 1 is the second page, so its name, dot and theme colours all come from index 1.
  f.ToPage(1);
  EXPECT_EQ(f.screen->focusdPage, 1);
  EXPECT_EQ(f.screen->tierText->text, "Rare");
  EXPECT_EQ(f.screen->dots[1]->color, f.screen->dotSelectColor);
  EXPECT_EQ(f.screen->dots[0]->color, ResourceControl::colorWhiteFull);
  EXPECT_EQ(f.screen->bgFrame->color, f.screen->themeColorset[1].bgcolor);
  EXPECT_EQ(f.screen->tabCupButton->color, f.screen->themeColorset[1].bgcolor);
  EXPECT_EQ(f.screen->tabFaceButton->color, f.screen->themeColorset[1].unselectBtnColor);
}

TEST(CollectionTabs, EachTabShowsItsContentClosesThePopupsAndTakesTheThemeColour) {
  CollectionFixture f;
  Cups* cup = f.CupNeeding(3);
  f.user().AddSkinViewCount(cup->cupKey, 1);
  f.Open();
  // A popup is open before the tab changes, so the test can see the change close it.
  f.screen->OpenCupPopup(cup, f.Cup(cup->cupKey));
  f.screen->MoveTapFace();
  // The tab colours are checked after a short wait, which leaves time for them to settle.
  f.h.Seconds(0.4f);
  EXPECT_FALSE(f.screen->cupPopupOpen());
  EXPECT_FALSE(f.screen->cupTab->activeSelf());
  EXPECT_TRUE(f.screen->faceTab->activeSelf());
  // The page does not turn in this test, so one theme serves both tab changes: the open tab takes
  // the background colour and the other the unselected one.
  const auto& theme = f.screen->themeColorset[static_cast<size_t>(f.screen->currentTheme)];
  EXPECT_EQ(f.screen->tabFaceButton->color, theme.bgcolor);
  EXPECT_EQ(f.screen->tabCupButton->color, theme.unselectBtnColor);
  f.screen->MoveTapCup();
  f.h.Seconds(0.4f);
  EXPECT_TRUE(f.screen->cupTab->activeSelf());
  EXPECT_FALSE(f.screen->faceTab->activeSelf());
  EXPECT_EQ(f.screen->tabCupButton->color, theme.bgcolor);
}

TEST(CollectionPopups, OpeningTheFacePopupTwiceLeavesOneAnimationRunning) {
  CollectionFixture f;
  Faces* fc = f.FaceNeeding(3);
  f.user().AddFaceViewCount(fc->faceId, 1);
  f.Open();
  f.screen->OpenFacePopup(fc, f.Face(fc->faceId));
  // Copied before the second opening replaces the member; without the copy the first routine could
  // no longer be asked whether it stopped.
  RoutineHandle first = f.screen->popupFaceAnim;
  f.screen->OpenFacePopup(fc, f.Face(fc->faceId));
  EXPECT_FALSE(first.IsRunning());
  EXPECT_TRUE(f.screen->popupFaceAnim.IsRunning());
  // The frames advance every 0.1 s, wrapping.
  const std::vector<Sprite>& basic = fc->GetSprites("cupFaceBasic");
  // One full round of frames and a little more: five frames, for example, would take 0.52 s. The
  // frame number must have wrapped, or it would point past the end of the list.
  f.h.Seconds(0.1f * static_cast<float>(basic.size()) + 0.02f);
  EXPECT_TRUE(f.screen->faceImage->sprite == basic[static_cast<size_t>(f.screen->currentFaceFrame)]);
  f.screen->CloseFaceBuyPopup();
  // Closing must stop the routine too, or it would go on changing the picture of a closed popup.
  EXPECT_FALSE(f.screen->popupFaceAnim.IsRunning());
}

TEST(CollectionBack, EscapeClosesTheTopPopupFirstThenTheScreen) {
  CollectionFixture f;
  Cups* cup = f.CupNeeding(3);
  Faces* fc = f.FaceNeeding(3);
  f.user().AddSkinViewCount(cup->cupKey, 1);
  f.user().AddFaceViewCount(fc->faceId, 1);
  f.Open();
  // This reference reads false once the screen is destroyed, while the fixture's plain pointer
  // would dangle.
  Ref<UI_collections> screen(f.screen);
  f.screen->OpenCupPopup(cup, f.Cup(cup->cupKey));
  // Both popups are open at once, the face popup last, so it is the first one that Escape must
  // close.
  f.screen->OpenFacePopup(fc, f.Face(fc->faceId));
  f.Escape();
  EXPECT_FALSE(f.screen->facePopupOpen());
  EXPECT_TRUE(f.screen->cupPopupOpen());
  f.Escape();
  EXPECT_FALSE(f.screen->cupPopupOpen());
  EXPECT_TRUE(screen);
  f.Escape();
  // One more frame, so that the destruction of the screen has gone through before the reference is
  // tested.
  f.h.Frames(1);
  EXPECT_FALSE(screen) << "the screen goes last";
}

TEST(CollectionClose, TheChosenCupIsStoredWhenTheScreenCloses) {
  CollectionFixture f;
  // Enough views for the cup to count as owned, without which selecting it would not choose it.
  f.user().AddSkinViewCount("CUP_LEGEND_002", 100);
  f.Open();
  // Called directly and not through a tap, so the carousel need not show the cup's page.
  f.Cup("CUP_LEGEND_002")->OnSelect();
  EXPECT_EQ(f.user().currentSkin.value_or(""), "CUP_LEGEND_002");
  // Cups differ from faces here: a face is stored at the tap, a cup only when the screen closes.
  EXPECT_TRUE(f.Saved().is_null()) << "the tap itself stores nothing";
  f.screen->Close();
  EXPECT_EQ(f.Saved()["currentSkin"], "CUP_LEGEND_002");
}

}  // namespace
}  // namespace bf
