#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace bf {
namespace {

using testui::UIScene;

void ExpectNear(Vec2 a, Vec2 b, float tol = 1e-2f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

TEST(CanvasScaler, MatchesWidthHeightOrABlend) {
  struct Case {
    int w, h;
    float match, scale;
  };
  const Case cases[] = {
      {1080, 1920, 0, 1},        {540, 960, 0, 0.5f},      {540, 960, 1, 0.5f},
      {1080, 2340, 0, 1},        {1080, 2340, 1, 2340.0f / 1920},  // a tall phone
      {1536, 2048, 0, 1536.0f / 1080}, {1536, 2048, 1, 2048.0f / 1920},  // a tablet
      // Half way blends the logarithms: the geometric mean of the two fits.
      {2160, 1920, 0.5f, std::sqrt(2.0f)},
  };
  for (const Case& c : cases) {
    CanvasScaler s;
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.ScaleFactor(c.w, c.h), c.scale, 1e-4) << c.w << "x" << c.h << " match " << c.match;
  }
  CanvasScaler s;
  EXPECT_EQ(s.ScaleFactor(0, 0), 1);  // no screen yet: no division by zero
}

TEST(Canvas, RootIsTheScreenInReferenceUnits) {
  UIScene ui(540, 960);
  EXPECT_FLOAT_EQ(ui.canvas->scaleFactor(), 0.5f);
  ExpectNear(ui.canvas->size(), {1080, 1920});
  // The root's corners are the screen's corners in pixels.
  auto corners = ui.canvasObj->GetComponent<RectTransform>()->WorldCorners();
  ExpectNear(corners[0], {0, 0});
  ExpectNear(corners[2], {540, 960});

  UIScene tablet(1536, 2048, 1);  // matched on height: wider than the reference
  ExpectNear(tablet.canvas->size(), {1536 / (2048.0f / 1920), 1920});
}

// The same layout on a 9:16 phone and a 3:4 tablet (matched on height, as the game does there).
class LayoutAtAspect : public ::testing::TestWithParam<std::tuple<int, int, float>> {};

TEST_P(LayoutAtAspect, AnchorsAndPivotsPlaceRects) {
  auto [w, h, match] = GetParam();
  UIScene ui(w, h, match);
  const float s = ui.canvas->scaleFactor();
  const Vec2 size = ui.canvas->size();

  // A bar stretched across the top, 20 units in from each side, 100 high, hanging from the top.
  GameObject* bar = ui.scene.CreateObject("bar", ui.canvasObj);
  auto* rt = bar->AddComponent<RectTransform>();
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {-40, 100};
  rt->SetAnchoredPosition({0, -10});
  ExpectNear(rt->size(), {size.x - 40, 100});
  auto c = rt->WorldCorners();
  ExpectNear(c[1], Vec2{20 * s, (size.y - 10) * s});            // top left, in pixels
  ExpectNear(c[3], Vec2{(size.x - 20) * s, (size.y - 110) * s});  // bottom right

  // A button pinned to the bottom-right corner, its pivot at its own corner.
  GameObject* corner = ui.Box(nullptr, "corner", {1, 0}, {-30, 40}, {200, 80});
  auto cc = corner->GetComponent<RectTransform>()->WorldCorners();
  ExpectNear(cc[3], Vec2{(size.x - 30) * s, 40 * s});
  ExpectNear(cc[1], Vec2{(size.x - 230) * s, 120 * s});

  // A child of the bar with its pivot at the left, centred vertically, stretched in height.
  GameObject* gauge = ui.scene.CreateObject("gauge", bar);
  auto* g = gauge->AddComponent<RectTransform>();
  g->anchorMin = {0, 0};
  g->anchorMax = {0, 1};
  g->pivot = {0, 0.5f};
  g->sizeDelta = {300, -20};
  g->SetAnchoredPosition({10, 0});
  ExpectNear(g->size(), {300, 80});
  auto gc = gauge->GetComponent<RectTransform>()->WorldCorners();
  ExpectNear(gc[0], Vec2{30 * s, (size.y - 100) * s});
  ExpectNear(gc[2], Vec2{330 * s, (size.y - 20) * s});

  // Scale comes from the transform and acts about the pivot.
  corner->transform.localScale = {2, 2};
  auto sc = corner->GetComponent<RectTransform>()->WorldCorners();
  ExpectNear(sc[3], cc[3]);
  ExpectNear(sc[1], Vec2{(size.x - 430) * s, 200 * s});
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, LayoutAtAspect,
                         ::testing::Values(std::make_tuple(1080, 1920, 0.0f), std::make_tuple(720, 1560, 0.0f),
                                           std::make_tuple(1536, 2048, 1.0f)));

TEST(RectTransform, ResizedParentKeepsAnchoredPositions) {
  UIScene ui(1080, 1920, 1);
  GameObject* top = ui.Box(nullptr, "top", {0.5f, 1}, {0, -100}, {200, 100});
  auto* rt = top->GetComponent<RectTransform>();
  Vec2 before = top->transform.position();
  EXPECT_NEAR(before.y, 1820, 1e-3);
  ui.Resize(1080, 2340);  // a taller phone, matched on height
  EXPECT_EQ(rt->anchoredPosition(), Vec2(0, -100));
  EXPECT_NEAR(top->transform.position().y, 2340 - 100 * (2340.0f / 1920), 1e-2);
}

TEST(RectTransform, DirectTransformMovesComeBackAsAnchoredPositions) {
  UIScene ui;
  GameObject* panel = ui.Box(nullptr, "panel", {0.5f, 0.5f}, {100, 200}, {400, 400});
  GameObject* piece = ui.Box(panel, "piece", {0, 1}, {10, -10}, {20, 20});
  GameObject* star = ui.Box(panel, "star", {0.5f, 0.5f}, {-50, 60}, {80, 80});
  auto* prt = piece->GetComponent<RectTransform>();
  // The confetti step: put the piece at the star's world position, then read its anchored position.
  piece->transform.SetPosition(star->transform.position());
  Vec2 p = prt->anchoredPosition();
  // Top-left anchor of a 400 x 400 parent centred on its pivot: (-200, 200) from the centre.
  ExpectNear(p, Vec2{-50 + 200, 60 - 200});
  prt->SetAnchoredPosition(p + Vec2{5, 0});
  ExpectNear(piece->transform.position(), star->transform.position() + Vec2{5, 0});
  // A builder that sets the local position before any layout gets it as the anchored position.
  GameObject* fresh = ui.scene.CreateObject("fresh", ui.canvasObj);
  fresh->transform.localPosition = {30, 40};
  auto* frt = fresh->AddComponent<RectTransform>();
  ui.Frames(1);
  EXPECT_EQ(frt->anchoredPosition(), Vec2(30, 40));
}

TEST(RectTransform, CopiesKeepTheirLayout) {
  UIScene ui;
  GameObject* button = ui.Box(nullptr, "button", {0, 0}, {50, 60}, {100, 100});
  GameObject* copy = ui.scene.Clone(*button, ui.canvasObj);
  auto* crt = copy->GetComponent<RectTransform>();
  EXPECT_EQ(crt->anchoredPosition(), Vec2(50, 60));
  crt->SetAnchoredX(300);
  EXPECT_EQ(button->GetComponent<RectTransform>()->anchoredPosition(), Vec2(50, 60));
  EXPECT_NEAR(copy->transform.position().x, 300, 1e-3);
}

}  // namespace
}  // namespace bf
