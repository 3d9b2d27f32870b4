// Which item the three-star reward offers, and the reel that stops on it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/ui/ui_tweens.h"
#include "tests/results/reward_fixture.h"

namespace bf {
namespace {

using testreward::OwnCups;
using testreward::OwnFaces;
using testreward::RewardFixture;

// What many offers came out as, under one ownership.
struct Tally {
  int offers = 0, none = 0, faces = 0;
  std::map<int, int> grades;  // cup offers by grade
  double Share(int n) const { return offers ? static_cast<double>(n) / offers : 0; }
};

Tally Draw(RewardFixture& f, int n) {
  Tally t;
  for (int i = 0; i < n; ++i) {
    RewardFixture::Host host = f.Open();
    UI_rewardPanel* p = host.panel;
    p->SetCupEarn();
    EXPECT_FALSE(host.warn->activeSelf()) << "the hint goes whether or not something is offered";
    if (!p->isCupEarn) {
      ++t.none;
      EXPECT_EQ(p->slotParent->gameObject().childCount(), 1u) << "no offer, no reel";
    } else {
      ++t.offers;
      EXPECT_FALSE(p->IsOwned()) << p->ItemKey();
      EXPECT_GE(p->VideoCount(), 1) << p->ItemKey();
      if (p->isFace) {
        ++t.faces;
        EXPECT_NE(p->pickedFace, nullptr);
      } else {
        EXPECT_NE(p->pickedCup, nullptr);
        if (p->pickedCup) ++t.grades[p->pickedCup->grade];
      }
    }
    f.Close(host);
  }
  return t;
}

// With both kinds left a face comes 30 % of the time; cups come from grade 1 up to r 0.5,
// grade 2 up to 0.7, grade 3 above; an exhausted grade falls to the next one up, and only
// grade 3 has no fallback (its draws go to faces, or to nothing).
TEST(RewardOffer, OnlyUnownedItemsByTheGradeDrawAndItsFallbacks) {
  struct Case {
    const char* name;
    std::vector<int> ownedGrades;
    bool ownFaces;
    // Shares: `none` of all draws, `faces` of offers, the grades as the draw r splits them
    // (normalised over the cup offers).
    double none, faces, grade1, grade2, grade3;
  };
  const Case cases[] = {
      {"nothing_owned", {}, false, 0, 0.3, 0.5, 0.2, 0.3},
      {"grade_1_owned", {1}, false, 0, 0.3, 0, 0.7, 0.3},
      {"grades_1_2_owned", {1, 2}, false, 0, 0.3, 0, 0, 1},
      {"grade_3_owned", {3}, false, 0, 0.3 + 0.7 * 0.3, 0.5, 0.2, 0},
      {"all_cups_owned", {1, 2, 3}, false, 0, 1, 0, 0, 0},
      {"all_faces_owned", {}, true, 0, 0, 0.5, 0.2, 0.3},
      {"grade_3_and_faces_owned", {3}, true, 0.3, 0, 0.5, 0.2, 0},
      {"everything_owned", {1, 2, 3}, true, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RewardFixture f(11);
    OwnCups(f.user(), f.res(), c.ownedGrades);
    if (c.ownFaces) OwnFaces(f.user(), f.res());
    const int n = 500;
    Tally t = Draw(f, n);
    const double tol = 0.07;
    EXPECT_NEAR(static_cast<double>(t.none) / n, c.none, tol);
    if (t.offers == 0) continue;
    EXPECT_NEAR(t.Share(t.faces), c.faces, tol);
    const int cupOffers = t.offers - t.faces;
    for (int g = 1; g <= 3; ++g) {
      const double expected = g == 1 ? c.grade1 : g == 2 ? c.grade2 : c.grade3;
      // Grade shares are of cup offers.
      const double share = cupOffers ? static_cast<double>(t.grades[g]) / cupOffers : 0;
      if (expected == 0)
        EXPECT_EQ(t.grades[g], 0) << "grade " << g << " never offered";
      else
        EXPECT_NEAR(share, expected / (c.grade1 + c.grade2 + c.grade3), tol) << "grade " << g;
    }
  }
}

TEST(RewardOffer, NothingLeftToOfferLeavesThePanelInert) {
  RewardFixture f;
  OwnCups(f.user(), f.res(), {1, 2, 3});
  OwnFaces(f.user(), f.res());
  RewardFixture::Host host = f.Open();
  UI_rewardPanel* p = host.panel;
  p->SetCupEarn();
  ASSERT_FALSE(p->isCupEarn);
  const int coins = f.user().coins = 100000;
  f.ReadyVideo();
  p->WatchVideoForCup();
  p->GetCupWithGold();
  p->RefreshCupData();
  EXPECT_EQ(f.VideosShown(), 0);
  EXPECT_EQ(f.user().coins, coins);
  EXPECT_EQ(p->cupCostGold->text, "");
  // The opening's reward steps pass at once.
  RoutineHandle r = p->StartRoutine(p->OfferSteps());
  EXPECT_FALSE(r.IsRunning());
}

// The window's centre, and which slot of the strip covers it.
Vec2 Centre(const RectTransform& rt) {
  auto c = rt.WorldCorners();
  return (c[0] + c[2]) * 0.5f;
}
// Whether some slot of the strip shows in the window.
bool SlotInWindow(const RectTransform& strip, const RectTransform& window) {
  const auto w = window.WorldCorners();
  GameObject& s = strip.gameObject();
  for (size_t i = 0; i < s.childCount(); ++i) {
    const auto c = s.GetChild(i)->GetComponent<RectTransform>()->WorldCorners();
    if (c[1].y > w[0].y && c[0].y < w[1].y) return true;
  }
  return false;
}
int SlotUnder(const RectTransform& strip, Vec2 p) {
  GameObject& s = strip.gameObject();
  for (size_t i = 0; i < s.childCount(); ++i)
    if (s.GetChild(i)->GetComponent<RectTransform>()->ContainsWorldPoint(p)) return static_cast<int>(i);
  return -1;
}

TEST(RewardReel, SpinsThirtyCopiesAndStopsOnTheOfferThenRevealsIt) {
  // One seed gives a cup offer, another a face offer; both must stop on their item.
  bool sawCup = false, sawFace = false;
  for (uint64_t seed = 1; seed < 40 && !(sawCup && sawFace); ++seed) {
    RewardFixture f(seed);
    RewardFixture::Host host = f.Open();
    UI_rewardPanel* p = host.panel;
    p->SetCupEarn();
    ASSERT_TRUE(p->isCupEarn);
    if ((p->isFace && sawFace) || (!p->isFace && sawCup)) continue;
    (p->isFace ? sawFace : sawCup) = true;
    SCOPED_TRACE(p->isFace ? "face offer" : "cup offer");

    RectTransform* strip = p->slotParent.Get();
    GameObject& s = strip->gameObject();
    ASSERT_EQ(s.childCount(), 31u) << "the template and its 30 copies";
    GameObject& offered = *s.GetChild(reward::kOfferedCopy + 1);
    const Sprite want = p->isFace ? FaceIcon(*p->pickedFace) : p->pickedCup->cupSiluette;
    EXPECT_TRUE(offered.GetComponent<UIImage>()->sprite == want);
    EXPECT_FLOAT_EQ(offered.transform.localScale.x, p->isFace ? 0.9f : 1.0f);
    for (size_t i = 0; i < s.childCount(); ++i) {
      const Sprite& sp = s.GetChild(i)->GetComponent<UIImage>()->sprite;
      EXPECT_TRUE(sp.valid()) << "slot " << i;
      // A face slot is shrunk to 0.9, a cup slot is full size.
      bool isFaceSprite = false;
      for (Faces& face : f.res().faceData) isFaceSprite |= FaceIcon(face) == sp;
      if (i > 0) {
        EXPECT_FLOAT_EQ(s.GetChild(i)->transform.localScale.x, isFaceSprite ? 0.9f : 1.0f) << "slot " << i;
      }
    }

    // The spin: from 5880 to 1101 in 2.7 s; the window shows a slot in every frame, the
    // overshoot of the curve included.
    RoutineHandle r = p->StartRoutine(p->OfferSteps());
    RectTransform* window = p->slotGroup->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(strip->anchoredPosition().y, reward::kReelStartY);
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 162; ++frame) {
      f.h.Frames(1);
      const float y = strip->anchoredPosition().y;
      lowest = std::min(lowest, y);
      highest = std::max(highest, y);
      EXPECT_TRUE(SlotInWindow(*strip, *window)) << "empty window at frame " << frame;
    }
    EXPECT_GT(highest, reward::kReelStartY) << "the curve winds up first";
    EXPECT_LT(lowest, reward::kReelStopY) << "and overshoots the stop";
    EXPECT_FLOAT_EQ(strip->anchoredPosition().y, reward::kReelStopY);
    EXPECT_EQ(SlotUnder(*strip, Centre(*window)), reward::kOfferedCopy + 1);
    EXPECT_LT(Distance(Centre(*offered.GetComponent<RectTransform>()), Centre(*window)), 0.5f);
    f.h.Seconds(0.25f);
    EXPECT_TRUE(p->slotParent) << "the reel stays while the 3 s run out";

    // Reveal at 3 s: the item and its silhouette take the offer's pictures, the pane fades
    // over 0.3 s, the reel goes; then the silhouette starts to fade.
    f.h.Seconds(0.4f);
    EXPECT_FALSE(p->slotParent);
    if (p->isFace) {
      EXPECT_TRUE(p->cupImage->sprite == FaceIcon(*p->pickedFace));
      EXPECT_TRUE(p->cupImageShade->sprite == FaceIcon(*p->pickedFace));
    } else {
      EXPECT_TRUE(p->cupImage->sprite == p->pickedCup->cupImage);
      EXPECT_TRUE(p->cupImageShade->sprite == p->pickedCup->cupSiluette);
    }
    UIGraphic* pane = p->slotGroup->GetChild(0)->GetComponent<UIGraphic>();
    EXPECT_FLOAT_EQ(pane->color.a, 0);
    EXPECT_EQ(pane->color.r, 1) << "only the alpha fades";
    EXPECT_LT(p->cupImageShade->color.a, 1) << "the silhouette is fading";

    // Controls: the colours show through, the item moves aside, the buttons are full size.
    for (int i = 0; i < 60 && r.IsRunning(); ++i) f.h.Frames(1);
    EXPECT_FALSE(r.IsRunning());
    f.h.Seconds(0.2f);  // the punch outlasts the step by 0.1 s
    EXPECT_TRUE(p->cupImageShade->color == ResourceControl::colorWhiteZero);
    EXPECT_FLOAT_EQ(p->cupImage->rectTransform()->anchoredPosition().x, reward::kItemAsideX);
    EXPECT_FLOAT_EQ(p->cupImage->gameObject().transform.localScale.x, 1);
    EXPECT_FLOAT_EQ(p->cupGetVideobtn->transform.localScale.x, 1);
    EXPECT_FLOAT_EQ(p->cupGetGoldBtn->transform.localScale.x, 1);
    EXPECT_FALSE(p->cupGetStamp->activeSelf());
  }
  EXPECT_TRUE(sawCup && sawFace) << "both kinds of offer were seen";
}

TEST(RewardReel, TheStepsKeepTheirTimes) {
  RewardFixture f;
  RewardFixture::Host host = f.Open();
  UI_rewardPanel* p = host.panel;
  p->SetCupEarn();
  ASSERT_TRUE(p->isCupEarn);
  EXPECT_FLOAT_EQ(p->cupGetVideobtn->transform.localScale.x, 0) << "buttons wait at scale 0";
  const double start = f.h.scene->time.time;
  RoutineHandle r = p->StartRoutine(p->OfferSteps());
  double revealAt = -1, doneAt = -1;
  for (int i = 0; i < 400 && r.IsRunning(); ++i) {
    f.h.Frames(1);
    if (revealAt < 0 && !p->slotParent) revealAt = f.h.scene->time.time - start;
  }
  doneAt = f.h.scene->time.time - start;
  EXPECT_NEAR(revealAt, 3.0, 1.5 / 60);
  EXPECT_NEAR(doneAt, 3.6, 1.5 / 60);
}

}  // namespace
}  // namespace bf
