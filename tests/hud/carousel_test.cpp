// The chapter carousel alone: ring arithmetic, easing, stepping, and taps on its own area
// through real pointer events.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/render_service.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "ui/kit/circular_slide.h"

namespace bf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A 1080 x 1920 screen, a full-screen carousel with `pages` pages `spacing` apart.
struct Ring {
  Scene scene;
  UI_circularSlide* slide = nullptr;
  std::vector<RectTransform*> pages;
  std::vector<int> focused;

  explicit Ring(int count = 5, float spacing = 200, float firstX = 0) {
    scene.GetService<RenderService>().SetScreenSize(1080, 1920);
    scene.Instantiate({"Canvas", [&](GameObject& root) {
      root.AddComponent<RectTransform>();
      root.AddComponent<CanvasScaler>();
      root.AddComponent<UICanvas>();
      GameObject* area = root.AddChild("Carousel");
      area->AddComponent<RectTransform>()->StretchToParent();
      area->AddComponent<UIImage>()->color = Color::Clear();
      slide = area->AddComponent<UI_circularSlide>();
      slide->deltaPosition = spacing;
      for (int i = 0; i < count; ++i) {
        auto* rt = area->AddChild("Page" + std::to_string(i))->AddComponent<RectTransform>();
        rt->SetPoint({0.5f, 0.5f}, {i == 0 ? firstX : 0, 0}, {100, 100});
        slide->slidableGroup.emplace_back(rt);
        pages.push_back(rt);
      }
      slide->OnPageFocused = [this](int p) { focused.push_back(p); };
    }});
  }
  float X(int i) const { return pages[i]->anchoredPosition().x; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  void Push(PointerEvent::Kind k, Vec2 p) {
    scene.GetService<Input>().Push({k, 0, p});
    Frames(1);
  }
};

TEST(Carousel, RingEndsAndPlacementWrap) {
  Ring r;
  EXPECT_FLOAT_EQ(r.slide->leftend(), -400);
  EXPECT_FLOAT_EQ(r.slide->rightend(), 600);
  // Offsets put page 3 at 650 (past the right end) and page 0 at -450 (past the left end).
  struct Case {
    float related;
    std::vector<float> xs;
  };
  const Case cases[] = {
      {0, {0, 200, 400, 600, -200}},      // 800 > 600 wraps to -200; 600 stays at the end
      {50, {50, 250, 450, -350, -150}},   // 650 -> -350
      {-450, {550, -250, -50, 150, 350}}, // the offset itself wraps first: -450 -> 550
  };
  for (const Case& c : cases) {
    r.slide->relatedPosition = c.related;
    r.slide->UpdateCircularPosition();
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(r.X(i), c.xs[i]) << "offset " << c.related << " page " << i;
  }
}

TEST(Carousel, SetUpStartsFromTheFirstPagesPositionAndReportsTheNearest) {
  Ring r(5, 200, 30);
  EXPECT_FLOAT_EQ(r.slide->relatedPosition, 30);
  EXPECT_FLOAT_EQ(r.X(1), 230);
  ASSERT_FALSE(r.focused.empty());
  EXPECT_EQ(r.focused.back(), 0);
  // On equal distance the earlier page stays nearest: pages at -100 and 100.
  r.slide->relatedPosition = -100;
  r.slide->UpdateCircularPosition();
  EXPECT_EQ(r.focused.back(), 0);
  EXPECT_EQ(r.slide->closeToCenterIndex(), 0);
}

TEST(Carousel, EasesTenPercentOfTheWayEachFrame) {
  Ring r;
  r.Frames(1);
  r.slide->relatedPosition = -120;  // page 1 at 80 is nearest
  r.Frames(1);
  // The frame placed the pages, then closed 10 % of page 1's distance.
  EXPECT_NEAR(r.slide->relatedPosition, -120 - 0.1f * 80, 1e-4f);
  r.Frames(1);
  EXPECT_NEAR(r.X(1), 72, 1e-3f);
  r.Frames(200);
  EXPECT_NEAR(r.X(1), 0, 0.01f);
  EXPECT_EQ(r.focused.back(), 1);
}

TEST(Carousel, StepsWrapAroundAndChaptersClamp) {
  Ring r;
  r.Frames(1);
  r.slide->ForceMove(-1);  // from page 0 to the last page
  EXPECT_EQ(r.slide->closeToCenterIndex(), 4);
  r.slide->ForceMove(1);
  EXPECT_EQ(r.slide->closeToCenterIndex(), 0);
  r.slide->ForceToChapter(4);
  r.slide->ForceMove(1);  // past the last page: back to page 0
  EXPECT_EQ(r.slide->closeToCenterIndex(), 0);
  for (auto [asked, got] : std::vector<std::pair<int, int>>{{-3, 0}, {2, 2}, {5, 4}, {99, 4}}) {
    r.slide->ForceToChapter(asked);
    EXPECT_EQ(r.slide->closeToCenterIndex(), got) << asked;
    EXPECT_TRUE(r.slide->forcedMove());
  }
  // A forced target holds while the pages slide past nearer ones, and eases onto the centre.
  r.slide->ForceToChapter(3);
  r.Frames(400);
  EXPECT_NEAR(r.X(3), 0, 0.05f);
  EXPECT_EQ(r.slide->closeToCenterIndex(), 3);
}

TEST(Carousel, DragFollowsTheFingerMagnified) {
  Ring r;
  r.Frames(2);
  r.Push(PointerEvent::Down, {540, 900});
  r.Push(PointerEvent::Move, {500, 900});
  r.Frames(1);  // the frame after the move reads the touch again
  EXPECT_TRUE(r.slide->dragging());
  EXPECT_NEAR(r.slide->relatedPosition, -40 * 1.5f, 1e-3f);
  EXPECT_TRUE(r.slide->touchIsDown());
  r.Push(PointerEvent::Up, {500, 900});
  EXPECT_FALSE(r.slide->touchIsDown());
  EXPECT_FALSE(r.slide->dragging());
}

// Taps on the carousel's own area: near the edges they step a page; elsewhere nothing.
TEST(Carousel, EdgeTapsStepAPage) {
  struct Case {
    float x;        // where the finger goes down (pixels of a 1080-wide screen)
    float travel;   // how far it moves before lifting
    int expected;   // page targeted afterwards, from page 0
  };
  const Case cases[] = {
      {100, 4, 4},    // 4 px of travel is still a tap: near the left edge, one page back
      {100, 0, 4},
      {1000, 0, 1},   // near the right edge: one page on
      {540, 4, 0},    // the middle: nothing
      {220, 0, 0},    // 220 / 1080 is just past 20 %
      {100, 30, 0},   // a drag is no tap
  };
  for (const Case& c : cases) {
    Ring r;
    r.Frames(2);
    r.Push(PointerEvent::Down, {c.x, 900});
    if (c.travel > 0) r.Push(PointerEvent::Move, {c.x + c.travel, 900});
    r.Push(PointerEvent::Up, {c.x + c.travel, 900});
    EXPECT_EQ(r.slide->closeToCenterIndex(), c.expected) << "x " << c.x << " travel " << c.travel;
  }
}

// A stage button asks the carousel in the input step of the frame the finger lifts, before
// the carousel's own update has seen that frame's move.
TEST(Carousel, ALiftFarFromWhereItWentDownCountsAsADrag) {
  for (float liftX : {300.0f, 542.0f}) {
    Ring r;
    r.slide->gameObject().GetComponent<UIImage>()->raycastTarget = false;  // only the "button" talks to it
    r.Frames(2);
    r.Push(PointerEvent::Down, {540, 900});
    r.slide->OnPointerDownHandle();
    std::vector<bool> answers;
    r.scene.AddSystem(Phase::Input, [&](float) {
      const Input& in = r.scene.GetService<Input>();
      if (in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Ended)
        answers.push_back(r.slide->OnPointerUpHandle(true));
    });
    r.scene.GetService<Input>().Push({PointerEvent::Move, 0, {liftX, 900}});
    r.scene.GetService<Input>().Push({PointerEvent::Up, 0, {liftX, 900}});
    r.Frames(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], liftX == 300.0f) << liftX;  // 2 px is still a tap
  }
}

// Swipes on pages as far apart as the stage list's (1500 units, so a slow drag must go about
// half the 1080 px screen to bring the next page nearest): a quick short swipe turns one page
// either way, a slow one or one held still before lifting settles back, and a long fast drag
// turns one page, not two. The same through a stage button, which asks the carousel itself.
TEST(Carousel, AQuickSwipeTurnsThePage) {
  struct Case {
    const char* name;
    float travel;   // pixels, negative to the left
    int frames;     // frames the finger takes for it
    int hold;       // frames it then stays still before lifting
    int expected;   // page centred afterwards, from page 0
  };
  const Case cases[] = {
      {"quick short swipe left", -140, 6, 0, 1},
      {"quick short swipe right", 140, 6, 0, 4},
      {"slow drag as far", -140, 60, 0, 0},
      {"quick swipe, then held still", -140, 6, 12, 0},
      {"a twitch", -30, 2, 0, 0},
      {"slow drag past the middle", -600, 120, 0, 1},
      {"long fast drag", -600, 9, 0, 1},
  };
  for (bool viaButton : {false, true})
    for (const Case& c : cases) {
      Ring r(5, 1500);
      if (viaButton) r.slide->gameObject().GetComponent<UIImage>()->raycastTarget = false;
      r.Frames(2);
      Input& in = r.scene.GetService<Input>();
      if (viaButton)
        r.scene.AddSystem(Phase::Input, [&](float) {
          if (in.touchCount() == 0) return;
          if (in.GetTouch(0).phase == TouchPhase::Began) r.slide->OnPointerDownHandle();
          if (in.GetTouch(0).phase == TouchPhase::Ended) r.slide->OnPointerUpHandle(true);
        });
      const float x0 = 540;
      r.Push(PointerEvent::Down, {x0, 900});
      for (int f = 1; f <= c.frames; ++f) r.Push(PointerEvent::Move, {x0 + c.travel * f / c.frames, 900});
      r.Frames(c.hold);
      r.Push(PointerEvent::Up, {x0 + c.travel, 900});
      r.Frames(300);
      const std::string what = std::string(c.name) + (viaButton ? ", on a stage button" : "");
      EXPECT_EQ(r.focused.back(), c.expected) << what;
      EXPECT_NEAR(r.X(c.expected), 0, 1) << what;
    }
}

}  // namespace
}  // namespace bf
