// The in-stage HUD: gauge, percentage, star icons and their fades, threshold markers,
// titles, endless gold and the developer gravity read-out.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "game/game_control.h"
#include "tests/hud/hud_scene.h"

namespace bf {
namespace {

using testhud::HudScene;

// A bare HUD controller with a 600 x 40 gauge and three markers, as an authored scene might
// give it.
struct BareHud {
  Scene scene;
  UIControl* ui = nullptr;
  // Ticks no frame, so whatever UIControl derives from the gauge has to be there once Instantiate
  // returns. Only the fill image and the three markers are wired up; a test that needs another
  // widget adds it itself.
  BareHud() {
    scene.Instantiate({"HUD", [&](GameObject& root) {
      GameObject* gauge = root.AddChild("Gauge");
      gauge->AddComponent<RectTransform>()->sizeDelta = {600, 40};
      auto* fill = gauge->AddChild("Fill")->AddComponent<RectTransform>();
      fill->sizeDelta = {600, 40};
      ui = root.AddComponent<UIControl>();
      ui->particlesGauge = fill->gameObject().AddComponent<UIImage>();
      ui->star1pos = gauge->AddChild("S1")->AddComponent<RectTransform>();
      ui->star2pos = gauge->AddChild("S2")->AddComponent<RectTransform>();
      ui->star3pos = gauge->AddChild("S3")->AddComponent<RectTransform>();
    }});
  }
};

TEST(Hud, MarkersSitAtTheirRatesAlongTheGauge) {
  BareHud b;
  EXPECT_EQ(b.ui->gaugeSize(), Vec2(600, 40));
  // Percentages go in and are kept as fractions under a zero-based index, so 70 reads back as
  // starRate(1) = 0.7. A marker's x is measured from the gauge's middle: rate * 600 - 300, which
  // gives 0 for 50, 120 for 70 and 240 for 90.
  b.ui->SetStarPos(50, 70, 90);
  EXPECT_EQ(b.ui->star1pos->anchoredPosition(), Vec2(0, 0));
  EXPECT_NEAR(b.ui->star2pos->anchoredPosition().x, 120, 1e-3f);
  EXPECT_NEAR(b.ui->star3pos->anchoredPosition().x, 240, 1e-3f);
  EXPECT_FLOAT_EQ(b.ui->starRate(1), 0.7f);
}

// Every count of a stage's 100 particles reads as itself: a float share floors 53 to 52.
TEST(Hud, PercentTextIsTheWholeCountForEveryCountOfAStage) {
  BareHud b;
  // The bare HUD has no percentage text, so one is supplied before ParticlesLeft writes to it.
  b.ui->particleLeft = b.scene.CreateObject("Percent")->AddComponent<UIText>();
  for (int count = 0; count <= 100; ++count) {
    b.ui->ParticlesLeft(count, 100);
    EXPECT_EQ(b.ui->particleLeft->text, std::to_string(count) + "%");
  }
  // Other totals round down; no total at all reads 0.
  const struct {
    // The last case guards the arithmetic: 2147483647 * 100 does not fit in a 32-bit int, so the
    // product needs a wider type. A zero or negative total has to be caught before the division.
    int count, total, percent;
  } cases[] = {{2, 3, 66}, {1, 3, 33}, {199, 200, 99}, {7, 0, 0}, {5, -4, 0}, {2147483647, 2147483647, 100}};
  for (const auto& c : cases) EXPECT_EQ(WholePercent(c.count, c.total), c.percent) << c.count << "/" << c.total;
}

TEST(Hud, GaugeWidthAndPercentFollowTheCount) {
  HudScene h(3);
  h.Frames(1);
  UIControl& ui = h.ui();
  // The full size is the yardstick for every width below. ParticlesLeft resizes the fill image
  // itself, so the fill's current sizeDelta cannot serve as one.
  const Vec2 size = ui.gaugeSize();
  EXPECT_EQ(size, Vec2(hudlayout::kGaugeWidth, hudlayout::kGaugeHeight));
  struct Case {
    int count, max;
    float width;
    const char* text;
  };
  // Only the text is rounded. For 2 of 3 the bar is two thirds of the full width while the label
  // says 66%.
  const Case cases[] = {
      {100, 100, size.x, "100%"}, {0, 100, 0, "0%"}, {37, 100, 0.37f * size.x, "37%"},
      {2, 3, size.x * 2 / 3, "66%"},  // not a whole percent: rounded down
  };
  for (const Case& c : cases) {
    ui.ParticlesLeft(c.count, c.max);
    EXPECT_NEAR(ui.particlesGauge->rectTransform()->sizeDelta.x, c.width, 1e-3f) << c.count;
    EXPECT_EQ(ui.particlesGauge->rectTransform()->sizeDelta.y, size.y);
    EXPECT_EQ(ui.particleLeft->text, c.text);
  }
  ui.SetMinWaterLine(25);
  EXPECT_NEAR(ui.minWaterGauge->rectTransform()->sizeDelta.x, 0.25f * size.x, 1e-3f);

  ui.SetStarPos(40, 70, 90);
  EXPECT_NEAR(ui.star3pos->anchoredPosition().x, 0.9f * size.x - 0.5f * size.x, 1e-3f);
  // Zero means the stage has no such line, so the marker is hidden rather than placed at the left
  // end. A later non-zero value must switch it on again; 90 then lands at 0.9 - 0.5 = 0.4 of the
  // width from the middle.
  ui.SetKeyWaterLine(0);
  EXPECT_FALSE(ui.keyWaterPoint->gameObject().activeSelf());
  ui.SetKeyWaterLine(90);
  EXPECT_TRUE(ui.keyWaterPoint->gameObject().activeSelf());
  EXPECT_NEAR(ui.keyWaterPoint->rectTransform()->anchoredPosition().x, 0.4f * size.x, 1e-3f);
}

TEST(Hud, StarsFadeAndGrowBelowTheirLineAndComeBackAboveIt) {
  HudScene h(3);
  h.Frames(1);
  UIControl& ui = h.ui();
  ui.SetStarCounts(3);
  ui.SetStarPos(30, 60, 80);
  GameObject* third = ui.stars[2].Get();
  auto* img = third->GetComponent<UIImage>();

  // One particle short of the third star's line at 80. The change is a tween driven by frames: 9
  // frames are 0.15 s, and with the 0.3 s below it has had 0.45 s to finish.
  ui.RefreshStars(79, 100);
  h.Frames(9);  // part way: moving, not there
  EXPECT_GT(img->color.a, 0.0f);
  EXPECT_LT(img->color.a, 1.0f);
  EXPECT_GT(third->transform.localScale.x, 1.0f);
  h.Seconds(0.3f);
  EXPECT_EQ(img->color, ResourceControl::colorWhiteZero);
  EXPECT_FLOAT_EQ(third->transform.localScale.x, 1.8f);
  EXPECT_EQ(ui.stars[1]->GetComponent<UIImage>()->color, Color::White());  // 79 is above 60

  ui.RefreshStars(80, 100);  // exactly on the line counts as above it
  h.Seconds(0.35f);
  EXPECT_EQ(img->color, ResourceControl::colorWhiteFull);
  EXPECT_FLOAT_EQ(third->transform.localScale.x, 1.0f);
}

TEST(Hud, EarnedStarsLightAndANewStageResetsThem) {
  HudScene h(3);
  h.Frames(1);
  UIControl& ui = h.ui();
  // A star's own image and its lit overlay are separate: the overlay is child 1, and alpha 0 means
  // not earned. The index is zero-based, so StarEarned(1) lights the second star.
  auto lit = [&](int i) { return ui.stars[i]->GetChild(1)->GetComponent<UIImage>()->color; };
  ui.SetStarCounts(3);
  ui.StarEarned(1);
  EXPECT_EQ(lit(1), Color::White());
  EXPECT_EQ(lit(0).a, 0);
  ui.RefreshStars(10, 100);
  h.Seconds(0.4f);

  // The reset is checked without ticking a frame, so it has to take effect at once. It covers all
  // three stars, including the third, which a count of 2 then hides; otherwise a later three-star
  // stage could show it with old state.
  ui.SetStarCounts(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ui.stars[i]->GetComponent<UIImage>()->color, Color::White()) << i;
    EXPECT_EQ(lit(i).a, 0) << "a star lit last stage is out again: " << i;
    EXPECT_FLOAT_EQ(ui.stars[i]->transform.localScale.x, 1.0f);
  }
  EXPECT_TRUE(ui.stars[0]->activeSelf());
  EXPECT_TRUE(ui.stars[1]->activeSelf());
  EXPECT_FALSE(ui.stars[2]->activeSelf());
  ui.StarEarned(7);  // no such star: nothing
}

TEST(Hud, TitlesEndlessGoldAndGravity) {
  HudScene h(3);
  h.Frames(1);
  UIControl& ui = h.ui();
  ui.SetStageName("12");
  EXPECT_EQ(ui.stageName->text, "stage 12");
  EXPECT_EQ(ui.stageNumber->text, "stage 12");
  ui.SetStageNameToInfinite("12");
  EXPECT_EQ(ui.stageName->text, "");

  DataControl::USER_DATA.coins = 470;
  // Entering endless mode copies the coins from the record to the label straight away, with no
  // animation, and hides the toggleUI objects that normal mode brings back.
  ui.SetToInfiniteMode();
  EXPECT_TRUE(ui.goldIngame->activeSelf());
  EXPECT_EQ(ui.goldIngameText->text, "470");
  for (auto& o : ui.toggleUI) EXPECT_FALSE(o->activeSelf());
  DataControl::USER_DATA.coins = 480;
  // The record is saved during the call itself, before any frame runs. Only the label lags behind:
  // it still scrambles after 6 frames (0.1 s) and has settled by 0.4 s, keeping three digits on
  // the way from 470 to 480.
  ui.RefreshUserGold();
  EXPECT_EQ(h.Saved()["coins"], 480);
  h.Frames(6);
  EXPECT_EQ(ui.goldIngameText->text.size(), 3u);  // scrambling digits meanwhile
  h.Seconds(0.3f);
  EXPECT_EQ(ui.goldIngameText->text, "480");
  // Assigning a string to this member also writes its label, so game code needs no separate
  // refresh call.
  ui.infiniteModeHeight = "23m";
  EXPECT_EQ(ui.infiniteModeHeight.label->text, "23m");

  ui.SetToNormalMode();
  EXPECT_FALSE(ui.goldIngame->activeSelf());
  EXPECT_EQ(ui.infiniteModeHeight.label->text, "");
  for (auto& o : ui.toggleUI) EXPECT_TRUE(o->activeSelf());

  ui.OnGravityChanged(0.75f);
  EXPECT_EQ(ui.gravity->text, "0.75");
  EXPECT_FLOAT_EQ(GameControl::GRAVITY_SCALE, 0.75f);
  // GRAVITY_SCALE is static and outlives the scene, so it is set again here; otherwise later tests
  // in the same process would run with 0.75.
  GameControl::GRAVITY_SCALE = 0.6f;
}

TEST(Hud, GoldEffectGoesUnderTheStageParentAtTheGivenPoint) {
  HudScene h(3);
  h.Frames(1);
  GameObject* parent = h.play.stageParent;
  const size_t before = parent->childCount();
  h.ui().RequestGoldEffect({0, -12.5f, -2});
  // Has to be an ASSERT: the new child is fetched at index `before`, which exists only if the
  // effect was really added.
  ASSERT_EQ(parent->childCount(), before + 1);
  GameObject* fx = parent->GetChild(before);
  EXPECT_NEAR(fx->transform.position().y, -12.5f, 1e-4f);
  EXPECT_FLOAT_EQ(fx->transform.z, -2);
  h.Seconds(1.2f);
  EXPECT_EQ(parent->childCount(), before);  // it goes by itself
}

TEST(Hud, JournalListsOutsideCallsOnly) {
  HudScene h(3);
  h.Frames(1);
  UIControl& ui = h.ui();
  // Drops whatever scene start has logged, so the exact comparison below sees just this test's
  // calls.
  ui.calls.clear();
  ui.SetStarCounts(3);
  ui.StartGame();  // calls ShowStageList and the option folds inside
  ui.SetStarPos(30, 60, 90);
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"SetStarCounts(3)", "StartGame()", "SetStarPos(30,60,90)"}));
  // StartGame did run ShowStageList, but a call made from inside another journalled call leaves no
  // entry. Tests that count calls therefore see what the game asked for, not how the HUD carried
  // it out.
  EXPECT_EQ(ui.CountCalls("ShowStageList"), 0);
  EXPECT_EQ(ui.LastCall("SetStarPos"), "SetStarPos(30,60,90)");

  // A long run keeps only the latest calls.
  for (int i = 0; i < 5000; ++i) ui.ParticlesLeft(i % 100, 100);
  EXPECT_LE(ui.calls.size(), UIControl::kMaxCalls);
  // The last pass has i = 4999, and 4999 % 100 = 99. Trimming must therefore drop entries from the
  // front and keep the newest at the back.
  EXPECT_EQ(ui.calls.back(), "ParticlesLeft(99,100)");
  ui.recordCalls = false;
  ui.calls.clear();
  ui.SetStarCounts(3);
  EXPECT_TRUE(ui.calls.empty());
}

}  // namespace
}  // namespace bf
