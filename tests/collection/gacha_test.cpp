// The draw: its flash sequence, what it costs and gives and when, and where it is offered.
#include <gtest/gtest.h>

#include <vector>

#include "tests/collection/collection_fixture.h"
#include "ui/kit/art.h"

namespace bf {
namespace {

using testcollection::CollectionFixture;

// Goes page by page over the four pages, skipping empty entries and CUP_001, so an index into the
// result follows the order of the pages.
std::vector<Ref<UI_itemButton>> AllCupButtons(UI_collections* c) {
  std::vector<Ref<UI_itemButton>> out;
  for (int p = 0; p < 4; ++p)
    for (const auto& b : c->PageButtons(p))
      if (b && b->cupKey != "CUP_001") out.push_back(b);
  return out;
}

// Sums the counters of the buttons, so the order of the flashes is lost. The first test below
// needs that order and compares the counters frame by frame instead.
int Flashes(const std::vector<Ref<UI_itemButton>>& list) {
  int n = 0;
  for (const auto& b : list) n += b->flashes();
  return n;
}

// Three full rounds of five make 15 flashes, and the way to index 2 takes 3 more: 3 * 5 + 2 + 1 =
// 18.
TEST(GachaFlashes, FiveCandidatesTargetTwoThreeRoundsIsEighteenFlashesEndingOnTheThird) {
  CollectionFixture f;
  f.user().coins = 1000;
  f.Open();
  std::vector<Ref<UI_itemButton>> five = AllCupButtons(f.screen);
  ASSERT_GE(five.size(), 5u);
  five.resize(5);
  // The picker replaces the random choice. The first number is the zero-based index of the drawn
  // cup in the candidate list, the second the full rounds before the final one.
  f.screen->drawPicker = [](int) { return UI_collections::Draw{2, 3}; };
  // The routine is started directly with its own price of 500, so the 1000 coins must end at 500
  // whatever the page charges.
  RoutineHandle draw = f.screen->StartRoutine(f.screen->RunGacha(five, five, 500));
  // Frame by frame: the flashes go round from the first cup, and the last lands on the third.
  std::vector<int> order;
  std::vector<int> before(5, 0);
  // The cap of 600 frames turns a draw that never ends into a failed expectation below instead of
  // a hang.
  for (int frame = 0; frame < 600 && draw.IsRunning(); ++frame) {
    // Counters are compared before the frame advances, so a flash made while the routine was being
    // started is caught on the first pass. A flash in the very frame the routine ends would be
    // missed, but the draw rests after its last one.
    for (int i = 0; i < 5; ++i)
      if (five[static_cast<size_t>(i)]->flashes() != before[static_cast<size_t>(i)]) {
        order.push_back(i);
        before[static_cast<size_t>(i)] = five[static_cast<size_t>(i)]->flashes();
      }
    f.h.Frames(1);
  }
  EXPECT_FALSE(draw.IsRunning());
  ASSERT_EQ(order.size(), 18u);
  // The 18th flash has k = 17, and 17 % 5 = 2, the drawn cup.
  for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], static_cast<int>(k % 5)) << "flash " << k + 1;
  EXPECT_EQ(order.back(), 2);
  EXPECT_TRUE(five[2]->IsOwned()) << "the third cup is the one drawn";
  EXPECT_EQ(f.user().coins, 500);
}

// With one cup each round is a single flash and the final run to index 0 adds one more: 3 cycles
// give 4 flashes, 4 give 5.
TEST(GachaFlashes, OneCandidateFlashesOneRoundMoreThanItsCycles) {
  for (int cycles : {3, 4}) {
    CollectionFixture f;
    f.Open();
    std::vector<Ref<UI_itemButton>> one = AllCupButtons(f.screen);
    one.resize(1);
    f.screen->drawPicker = [cycles](int) { return UI_collections::Draw{0, cycles}; };
    RoutineHandle draw = f.screen->StartRoutine(f.screen->RunGacha(one, one, 0));
    for (int i = 0; i < 600 && draw.IsRunning(); ++i) f.h.Frames(1);
    EXPECT_EQ(Flashes(one), cycles + 1);
  }
}

// No picker is set here, so the seed decides both the cup and the rounds. The test works back from
// the flashes to the number of rounds.
TEST(GachaFlashes, TheScenesOwnDrawIsThreeOrFourRoundsAndEndsOnTheDrawnCup) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    CollectionFixture f(seed);
    f.user().coins = 600;
    f.Open();
    f.ToPage(0);
    // The list is taken before the draw, so that the winner's index refers to the same order the
    // flashes went round in.
    std::vector<Ref<UI_itemButton>> candidates = f.screen->DrawCandidates(0);
    const int n = static_cast<int>(candidates.size());
    ASSERT_GE(n, 1);
    f.screen->OnGachaButton();
    ASSERT_TRUE(f.screen->drawing());
    for (int i = 0; i < 900 && f.screen->drawing(); ++i) f.h.Frames(1);
    // Stays -1 if no candidate became owned, which the assertion after the loop catches before the
    // value is used in the sums.
    int won = -1;
    for (int i = 0; i < n; ++i)
      if (candidates[static_cast<size_t>(i)]->IsOwned()) won = i;
    ASSERT_GE(won, 0);
    const int flashes = Flashes(candidates);
    // Takes off the final run to the winner and divides the rest into rounds: 18 flashes, winner 2
    // and five cups give (18 - 2 - 1) / 5 = 3. Integer division drops a remainder, so the next
    // line multiplies back to prove that the rounds were whole.
    const int rounds = (flashes - won - 1) / n;
    EXPECT_EQ(won + n * rounds + 1, flashes);
    EXPECT_TRUE(rounds == 3 || rounds == 4) << rounds;
  }
}

TEST(GachaCost, ThePriceIsTakenOnlyAtTheEndAndTheCupIsGivenWholeAndChosen) {
  CollectionFixture f;
  const int price = 500;
  f.user().coins = price;  // exactly the price
  f.Open();
  f.ToPage(0);
  ASSERT_EQ(f.screen->costs[0], price);
  f.screen->drawPicker = [](int) { return UI_collections::Draw{0, 3}; };
  Ref<UI_itemButton> drawn = f.screen->DrawCandidates(0).front();
  // Needed for the timing below, as the length of the flashing grows with the number of
  // candidates.
  const int n = static_cast<int>(f.screen->DrawCandidates(0).size());
  f.screen->OnGachaButton();
  EXPECT_TRUE(f.screen->touchLock->activeSelf()) << "nothing else can be tapped meanwhile";
  // Flashes every 0.15 s (and a frame), then a second's rest: gold still there until then.
  const float flashing = (3 * n + 1) * (0.15f + 1.0f / 60);
  // Stops 0.8 s into the one-second rest. The 0.5 s added further down reaches 1.3 s, past its
  // end, so the two checks stand on either side of the payment.
  f.h.Seconds(flashing + 0.8f);
  EXPECT_TRUE(f.screen->drawing());
  EXPECT_EQ(f.user().coins, price);
  EXPECT_EQ(f.user().HasSkin(drawn->cupKey), 0);
  // Nothing may have been written to the save either, or a game ended at this point would keep
  // half a draw.
  EXPECT_TRUE(f.Saved().is_null());
  f.h.Seconds(0.5f);
  EXPECT_FALSE(f.screen->drawing());
  EXPECT_EQ(f.user().coins, 0);
  EXPECT_EQ(f.user().HasSkin(drawn->cupKey), drawn->cup->videocount) << "its whole count";
  EXPECT_EQ(f.user().currentSkin.value_or(""), drawn->cupKey) << "the drawn cup becomes the current one";
  EXPECT_EQ(f.Saved()["coins"], 0);
  EXPECT_EQ(f.Saved()["possesions"][drawn->cupKey], drawn->cup->videocount);
  EXPECT_FALSE(f.screen->touchLock->activeSelf());
  // The data is checked as soon as the draw ends, the look of the button only half a second later.
  f.h.Seconds(0.5f);
  EXPECT_TRUE(drawn->cupIcon->sprite == drawn->cup->cupImage);
  EXPECT_FLOAT_EQ(drawn->selector->color.a, 1) << "framed as the current cup";
  EXPECT_FLOAT_EQ(drawn->blind->color.a, 0);
  EXPECT_EQ(f.screen->goldText->text, "0");
}

TEST(GachaCost, AScreenClosedMidDrawTakesNothingAndGivesNothing) {
  CollectionFixture f;
  f.user().coins = 800;
  f.Open();
  f.ToPage(0);
  std::vector<Ref<UI_itemButton>> candidates = f.screen->DrawCandidates(0);
  // Keys are copied out because the buttons belong to the screen that is closed below, while
  // ownership is asked of the user by key.
  std::vector<std::string> keys;
  for (auto& b : candidates) keys.push_back(b->cupKey);
  f.screen->OnGachaButton();
  f.h.Seconds(1.0f);
  ASSERT_TRUE(f.screen->drawing());
  f.Escape();
  EXPECT_TRUE(f.screen->drawing()) << "Escape does not end the draw";
  // Closing is what ends the draw. As gold and cup change hands only at its end, stopping it
  // anywhere before leaves the user as he was.
  f.screen->Close();
  f.h.Seconds(6);
  EXPECT_EQ(f.user().coins, 800);
  for (const std::string& k : keys) EXPECT_EQ(f.user().HasSkin(k), 0) << k;
  EXPECT_EQ(f.h.hud.popupParent->childCount(), 0u);
}

TEST(GachaOffer, TheDrawShowsOnlyWhereThereIsAPriceAndACupToDraw) {
  struct Case {
    const char* what;
    int page;
    bool ownPage;  // every cup of the page owned
    bool offered;
  };
  for (const Case& c : {Case{"normal page", 0, false, true}, Case{"rare page", 1, false, true},
                        Case{"top page, no price", 2, false, false}, Case{"normal page all owned", 0, true, false}}) {
    SCOPED_TRACE(c.what);
    CollectionFixture f;
    f.user().coins = 100000;
    // Grades count from 1 and pages from 0, hence the + 1.
    if (c.ownPage) testreward::OwnCups(f.user(), f.res(), {c.page + 1});
    f.Open();
    f.ToPage(c.page);
    EXPECT_EQ(f.screen->DrawOffered(c.page), c.offered);
    EXPECT_EQ(f.screen->gachaButton->activeSelf(), c.offered);
    if (c.offered) {
      EXPECT_EQ(f.screen->gachaCost->text, std::to_string(f.screen->costs[static_cast<size_t>(c.page)]));
    }
    // Called directly, even where the button is hidden, so the handler itself must refuse when
    // there is no price or no cup left.
    f.screen->OnGachaButton();
    EXPECT_EQ(f.screen->drawing(), c.offered);
    if (!c.offered) {
      f.h.Seconds(3);
      EXPECT_EQ(f.user().coins, 100000) << "no draw, no charge";
    }
  }
}

// Short of the price, the button looks it (as the buy buttons do) and the tap starts
// nothing; the free gold that makes up the price brings the button back.
TEST(GachaOffer, GoldShortOfThePriceStartsNothing) {
  CollectionFixture f;
  // One coin short of the 500 the first page costs.
  f.user().coins = 499;
  f.Open();
  f.ToPage(0);
  auto* face = f.screen->gachaButton->GetComponent<RoundedImage>();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->top, hudcolor::kGreyTop);
  f.screen->OnGachaButton();
  EXPECT_FALSE(f.screen->drawing());
  EXPECT_FALSE(f.screen->touchLock->activeSelf());
  EXPECT_EQ(f.user().coins, 499);

  // The same face is looked at again without reopening the screen, so the change of gold alone has
  // to recolour it.
  f.Video([&] { f.screen->OnVideoButton(); }, true);
  ASSERT_GE(f.user().coins, 500);
  EXPECT_EQ(face->top, hudcolor::kPurpleTop);
}

TEST(GachaOffer, ThePagesLastCupDrawnHidesTheButton) {
  CollectionFixture f;
  f.user().coins = 100000;
  f.Open();
  f.ToPage(0);
  // All but one normal cup owned: the one left is drawn, and then there is nothing to draw.
  std::vector<Ref<UI_itemButton>> left = f.screen->DrawCandidates(0);
  ASSERT_GE(left.size(), 1u);
  // Starts at 1 to leave the first candidate as the only cup to draw, so the result is certain
  // without a picker.
  for (size_t i = 1; i < left.size(); ++i) {
    f.user().AddSkinViewCount(left[i]->cupKey, left[i]->cup->videocount);
    // The screen was already open when the counts changed, so each button has to read its data
    // again.
    left[i]->RefreshKeysData();
  }
  f.screen->OnGachaButton();
  for (int i = 0; i < 900 && f.screen->drawing(); ++i) f.h.Frames(1);
  EXPECT_TRUE(left[0]->IsOwned());
  EXPECT_FALSE(f.screen->gachaButton->activeSelf());
  EXPECT_EQ(f.user().coins, 100000 - f.screen->costs[0]);
}

}  // namespace
}  // namespace bf
