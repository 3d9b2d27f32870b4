// The house ad's native views after a result: never over the card's buttons, on every
// window shape the game ships for, shrunk where the room is small.
#include <gtest/gtest.h>

#include "engine/platform/ad_keep_clear.h"
#include "engine/platform/ad_sdk_house.h"
#include "engine/ui/button.h"
#include "services/social_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/results/stage_clear.h"
#include "ui/results/stage_failed.h"

namespace bf {
namespace {

using testhud::HudScene;

struct Box2 {
  Vec2 lo, hi;
};
Box2 OnScreen(const GameObject& o) {
  auto c = o.GetComponent<RectTransform>()->WorldCorners();
  Box2 b{c[0], c[0]};
  for (Vec2 p : c) {
    b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
    b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
  }
  return b;
}
bool Overlap(Box2 a, Box2 b) { return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y; }

TEST(AdViewRoom, PlaceViewKeepsClearShrinksAndHides) {
  const Vec2 screen{1080, 1920};
  const Vec2 big{900, 1000};
  // Nothing to keep clear: where it was asked, full size.
  ViewPlacement p = PlaceView(screen, big, ViewSide::Centre, {});
  EXPECT_EQ(p.centre, Vec2(540, 960));
  EXPECT_EQ(p.scale, 1);
  // A card in the middle: the larger band beneath, shrunk to it.
  p = PlaceView(screen, big, ViewSide::Centre, {{90, 500, 900, 1000}});
  EXPECT_TRUE(p.visible);
  EXPECT_NEAR(p.scale, (500 - 2 * kViewMargin) / 1000.0f, 1e-4f);
  EXPECT_NEAR(p.centre.y, 250, 1e-3f);
  // A small view asked for the bottom fits under a card that leaves 300 units: full size,
  // at the bottom edge.
  p = PlaceView(screen, {1048, 250}, ViewSide::Bottom, {{80, 300, 920, 1400}});
  EXPECT_EQ(p.scale, 1);
  EXPECT_NEAR(p.centre.y, kViewMargin + 125, 1e-3f);
  // No room at all: hidden rather than over the card.
  p = PlaceView(screen, big, ViewSide::Centre, {{0, 100, 1080, 1800}});
  EXPECT_FALSE(p.visible);
  // A kept area beside the view's width does not push it.
  p = PlaceView(screen, {400, 250}, ViewSide::Top, {{0, 1600, 200, 300}});
  EXPECT_EQ(p.scale, 1);
  EXPECT_NEAR(p.centre.y, 1920 - kViewMargin - 125, 1e-3f);
}

// A result opened with the ads controller's native view as the evaluation asks for it (the
// big one in the centre after a loss, the small one at the bottom after a win).
struct ResultWithView {
  HudScene h;
  HouseAdSdk* house = nullptr;
  ResultWithView(int w, int hgt) : h(10, w, hgt, [](UserData& u) { u.lastTryStage = 2; }) {
    HouseAdConfig c;
    c.loadDelayMs = 0;
    c.fillPercent = 100;
    auto sdk = std::make_unique<HouseAdSdk>(*h.scene, c);
    house = sdk.get();
    h.scene->GetService<AdService>().Install(std::move(sdk));
    h.Seconds(1);  // start-up: the ads load
  }
  GameObject* ViewPanel() {
    for (const auto& root : h.scene->roots())
      if (root->name.rfind("HouseAd", 0) == 0)
        if (GameObject* p = root->Find("Panel")) return p;
    return nullptr;
  }
};

TEST(AdViewRoom, NativeViewsLeaveTheResultButtonsFreeOnEveryShape) {
  const Vec2 shapes[] = {{1080, 1920}, {1080, 2340}, {1536, 2048}, {768, 1024}};
  for (Vec2 shape : shapes) {
    for (bool won : {false, true}) {
      SCOPED_TRACE(std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y)) + (won ? " won" : " lost"));
      ResultWithView r(static_cast<int>(shape.x), static_cast<int>(shape.y));
      if (won) {
        r.h.ui().ShowNext(false, false, 2, 0);
      } else {
        r.h.ui().ShowRestart();
      }
      r.h.social->ShowMixViewInt(won ? 2 : 1);
      r.h.Seconds(2.5f);  // the card has come to rest
      GameObject* panel = r.ViewPanel();
      ASSERT_NE(panel, nullptr) << "a view is up";
      ASSERT_TRUE(panel->activeInHierarchy()) << "there is room for it";
      EXPECT_GE(panel->transform.localScale.x, kMinViewScale);
      const Box2 ad = OnScreen(*panel);
      EXPECT_GE(ad.lo.y, -1);
      EXPECT_LE(ad.hi.y, shape.y + 1);
      int buttons = 0;
      GameObject* screen = r.h.hud.popupParent->GetChild(r.h.hud.popupParent->childCount() - 1);
      for (Button* b : screen->GetComponentsInChildren<Button>()) {
        if (!b->gameObject().activeInHierarchy() || b->gameObject().transform.localScale.x == 0) continue;
        ++buttons;
        EXPECT_FALSE(Overlap(ad, OnScreen(b->gameObject()))) << b->gameObject().name;
      }
      EXPECT_GE(buttons, 2) << "Retry and Home, or Next and Home";
      // A tap on Retry or Next lands on the card, not on the ad.
      GameObject* go = screen->Find(won ? "Frame/Buttons/Next" : "Frame/Content/Retry");
      ASSERT_NE(go, nullptr);
      r.h.Tap(HudScene::CentreOf(*go));
      r.h.Seconds(0.8f);
      EXPECT_TRUE(r.h.play.game->isGamePlayable) << "the stage started again";
    }
  }
}

}  // namespace
}  // namespace bf
