/*
 * Drives tweens through a scene ticked by hand and checks values, callback times and callback
 * order on exact frames. The fixture turns a number of frames into game time at 1/60 s each, so a
 * duration in seconds becomes a frame count. Callbacks write to locals or to the shared log, which
 * the test reads once the frames have run. Two plain tests check the easing and punch curves as
 * pure functions, without a scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/tween/tween.h"

namespace bf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Carries a colour that is reached only through the getter and setter a test passes in. It also
// serves as a component target, which can be destroyed while its object lives on.
struct Tinted : Copyable<Tinted> {
  Color color = Color::White();
};

class TweenTest : public ::testing::Test {
 protected:
  // At a time scale of 1, n frames are n/60 s: 18 frames make 0.3 s and 24 make 0.4 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  // gtest builds a new fixture for each test, so the clock starts again at zero. That is why some
  // tests compare scene.time.time with absolute times.
  Scene scene;
  std::vector<std::string> log;
};

TEST(Ease, EndpointsAndMidpoints) {
  struct Case {
    Ease ease;
    float mid;
  };
  // The middle values follow from the formulas: InQuad is 0.5 * 0.5 = 0.25 and InExpo is 2^-5 =
  // 0.03125. Each Out curve is its In curve mirrored, so its middle is one minus the other: 1 -
  // 0.03125 = 0.96875. The InOut curves cross at 0.5.
  const Case cases[] = {
      {Ease::Linear, 0.5f},      {Ease::InQuad, 0.25f},    {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},   {Ease::InExpo, 0.03125f}, {Ease::OutExpo, 0.96875f},
      {Ease::InOutExpo, 0.5f},   {Ease::InBack, -0.0876975f}, {Ease::OutBack, 1.0876975f},
      {Ease::InOutBack, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 1), 1);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.mid, 1e-5);
    // Outside 0..1 the curve holds its ends.
    EXPECT_FLOAT_EQ(Evaluate(c.ease, -0.5f), 0);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 2), 1);
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
  // OutBack goes past the end and comes back; InOutBack dips below the start first.
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(Evaluate(Ease::InOutBack, 0.15f), 0.0f);
  EXPECT_GT(Evaluate(Ease::InOutBack, 0.85f), 1.0f);
  // The exponential curves are nearly flat at one end and steep at the other.
  EXPECT_LT(Evaluate(Ease::InExpo, 0.1f), 0.01f);
  EXPECT_GT(Evaluate(Ease::OutExpo, 0.1f), 0.45f);
}

TEST_F(TweenTest, ReachesItsEndOnTimeAndCompletesOnce) {
  GameObject* star = scene.CreateObject("star");
  int completes = 0;
  // Made before the first frame (as a screen's creation step does), 0.3 s = 18 frames.
  TweenScale(star, 1.8f, 0.3f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  // Half of the 18 frames on a linear ease: 1 + 0.8 * 0.5 = 1.4.
  Frames(9);
  EXPECT_NEAR(star->transform.localScale.x, 1.4f, 1e-4);
  // Frame 17 of 18, the last one on which the tween must still be running.
  Frames(8);
  EXPECT_EQ(completes, 0);
  EXPECT_LT(star->transform.localScale.x, 1.8f);
  Frames(1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(star->transform.localScale, Vec2(1.8f, 1.8f));
  // Extra frames would show a second completion, and the service must no longer count the finished
  // tween as active.
  Frames(5);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(scene.GetService<TweenService>().ActiveCount(), 0u);
}

// Component whose update starts a tween in a chosen frame, so we can check frame-made tweens.
struct Starter : Copyable<Starter> {
  int startFrame = 1;
  std::function<void()> start;
  // An empty std::function throws when called, hence the test of start. The comparison is for
  // equality, so the tween is made on that one frame and not on later ones.
  void Update() override {
    if (static_cast<int>(scene().time.frameCount) == startFrame && start) start();
  }
};

TEST_F(TweenTest, TweenMadeInAnUpdateCountsFromThatFrame) {
  GameObject* obj = scene.CreateObject("obj");
  double doneAt = -1, madeAt = -1;
  auto* s = obj->AddComponent<Starter>();
  s->startFrame = 3;
  s->start = [&] {
    madeAt = scene.time.time;
    TweenLocalPosition(obj, {10, 0}, 0.5f).OnComplete([&] { doneAt = scene.time.time; });
  };
  Frames(60);
  // A doneAt still at -1 means the completion never ran. The test stops here, as the difference
  // below would mean nothing.
  ASSERT_GE(doneAt, 0);
  EXPECT_NEAR(doneAt - madeAt, 0.5, 1e-4);
  EXPECT_EQ(obj->transform.localPosition, Vec2(10, 0));
}

TEST_F(TweenTest, DelayStartsLateAndReadsTheStartValueThen) {
  GameObject* obj = scene.CreateObject("obj");
  double startedAt = -1, doneAt = -1;
  TweenLocalPosition(obj, {100, 0}, 0.2f)
      .SetDelay(0.4f)
      .SetEase(Ease::Linear)
      .OnStart([&] {
        startedAt = scene.time.time;
        log.push_back("start");
      })
      .OnComplete([&] {
        doneAt = scene.time.time;
        log.push_back("complete");
      });
  Frames(12);  // 0.2 s: still waiting; the value is untouched and can change meanwhile
  EXPECT_EQ(obj->transform.localPosition, Vec2(0, 0));
  EXPECT_TRUE(log.empty());
  obj->transform.localPosition = {50, 0};
  Frames(12);  // 0.4 s: starts from 50, not from 0
  EXPECT_NEAR(startedAt, 0.4, 1e-4);
  EXPECT_NEAR(obj->transform.localPosition.x, 50, 1e-3);
  Frames(6);
  // Six of twelve linear frames from 50 to 100 give 75. A start value read when the tween was made
  // would give 50 here.
  EXPECT_NEAR(obj->transform.localPosition.x, 75, 1e-3);
  Frames(6);
  EXPECT_NEAR(doneAt, 0.6, 1e-4);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"}));
}

TEST_F(TweenTest, CallbacksInOrderAndChainedTweensFromCompletion) {
  GameObject* stamp = scene.CreateObject("stamp");
  stamp->transform.localScale = {10, 10};
  double second = -1;
  // The earn-stamp pattern: shrink past the size, then settle from the completion.
  TweenScale(stamp, 0.8f, 0.4f).SetEase(Ease::InExpo).OnStart([&] { log.push_back("a:start"); }).OnComplete([&] {
    log.push_back("a:complete");
    TweenScale(stamp, 1.0f, 0.1f)
        .SetEase(Ease::OutExpo)
        .OnStart([&] { log.push_back("b:start"); })
        .OnComplete([&] {
          log.push_back("b:complete");
          second = scene.time.time;
        });
  });
  // The getter is constant and the setter does nothing, so this is just a 0.2 s timer tied to
  // stamp. It is made second but ends first, which shows that completions follow time and not the
  // order of creation.
  TweenValue<float>(
      stamp, [] { return 0.0f; }, [](float) {}, 1.0f, 0.2f)
      .OnComplete([&] { log.push_back("c:complete"); });
  Frames(40);
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "c:complete", "a:complete", "b:start", "b:complete"}));
  // The chained tween loses no time: 0.4 s for the first plus 0.1 s for the second.
  EXPECT_NEAR(second, 0.5, 1e-4);
  EXPECT_EQ(stamp->transform.localScale, Vec2(1, 1));
}

TEST_F(TweenTest, DestroyedTargetEndsSilently) {
  GameObject* screen = scene.CreateObject("screen");
  GameObject* icon = scene.CreateObject("icon", screen);
  auto* tinted = icon->AddComponent<Tinted>();
  bool called = false;
  TweenPosition(icon, {300, 0}, 0.4f).OnComplete([&] { called = true; });
  // These lambdas hold a bare pointer to the component, so they may run only while it lives. The
  // tween has to end with its target for that to hold.
  TweenColor(
      tinted, [tinted] { return tinted->color; }, [tinted](Color c) { tinted->color = c; }, Color::Clear(), 0.4f)
      .OnComplete([&] { called = true; });
  // A delayed one on the object that is destroyed before it starts: its start never runs.
  TweenScale(icon, 2.0f, 0.1f).SetDelay(1).OnStart([&] { called = true; });
  Frames(6);
  EXPECT_GT(icon->transform.localPosition.x, 0);
  scene.Destroy(screen);  // the parent goes, and everything under it
  // With the 6 frames before, this reaches 1.1 s. That is past the delay of 1 s, so a delayed
  // tween that had survived would have called OnStart.
  Frames(60);
  EXPECT_FALSE(called);
  EXPECT_EQ(scene.GetService<TweenService>().ActiveCount(), 0u);
}

TEST_F(TweenTest, ComponentTargetEndsWithTheComponent) {
  GameObject* obj = scene.CreateObject("obj");
  auto* tinted = obj->AddComponent<Tinted>();
  bool called = false;
  TweenScale(tinted, 3.0f, 0.2f).OnComplete([&] { called = true; });
  Frames(3);
  scene.Destroy(tinted);
  // Read after the destroy, so any later write by the tween would show as a difference.
  float scale = obj->transform.localScale.x;
  Frames(30);
  EXPECT_FALSE(called);
  EXPECT_EQ(obj->transform.localScale.x, scale);  // the object lives on, untouched
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  GameObject* a = scene.CreateObject("a");
  GameObject* b = scene.CreateObject("b");
  int aDone = 0, bDone = 0;
  TweenHandle ha = TweenLocalPosition(a, {10, 0}, 1).OnComplete([&] { ++aDone; });
  TweenHandle hb = TweenLocalPosition(b, {10, 0}, 1).SetDelay(5).OnComplete([&] { ++bDone; });
  Frames(6);
  float x = a->transform.localPosition.x;
  ha.Kill();
  // This one is still in its 5 s delay. Completing it must set the end value and run OnComplete at
  // once, with no frame in between.
  hb.Kill(true);
  EXPECT_FALSE(ha.IsActive());
  EXPECT_EQ(b->transform.localPosition, Vec2(10, 0));  // jumped to its end
  EXPECT_EQ(bDone, 1);
  // Long enough for the first tween to have reached its end, had the kill not stopped it.
  Frames(60);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(a->transform.localPosition.x, x);
  EXPECT_EQ(bDone, 1);

  // Killing by target.
  int cDone = 0;
  TweenScale(a, 2.0f, 1).OnComplete([&] { ++cDone; });
  TweenLocalPosition(a, {0, 0}, 1).OnComplete([&] { ++cDone; });
  Frames(1);
  // One call has to find both tweens of the object, though they drive different properties.
  KillTweens(a, true);
  EXPECT_EQ(cDone, 2);
  EXPECT_EQ(a->transform.localScale, Vec2(2, 2));
}

TEST_F(TweenTest, NewerTweenOnTheSamePropertyWins) {
  GameObject* star = scene.CreateObject("star");
  // Each refresh starts new tweens without stopping the running ones.
  TweenScale(star, 1.8f, 0.3f).SetEase(Ease::OutExpo);
  Frames(5);
  TweenScale(star, 1.0f, 0.3f).SetEase(Ease::OutExpo);
  // Left alone, the first tween would end at 1.8 on frame 18 and the second at 1.0 on frame 23. By
  // frame 35 the second one's end must stand exactly.
  Frames(30);
  EXPECT_EQ(star->transform.localScale, Vec2(1, 1));
}

TEST_F(TweenTest, GameTimeScaleSlowsTweens) {
  GameObject* obj = scene.CreateObject("obj");
  bool done = false;
  scene.time.timeScale = 0.5f;
  TweenLocalPosition(obj, {1, 0}, 0.5f).OnComplete([&] { done = true; });
  // At half speed a frame adds 1/120 s, so 59 frames make about 0.492 s and the 60th reaches 0.5
  // s.
  Frames(59);
  EXPECT_FALSE(done);
  Frames(1);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, WorldPositionThroughAMovedParent) {
  GameObject* parent = scene.CreateObject("parent");
  parent->transform.localPosition = {100, 50};
  parent->transform.localScale = {2, 2};
  GameObject* coin = scene.CreateObject("coin", parent);
  TweenPosition(coin, {300, 250}, 0.4f).SetEase(Ease::OutQuad);
  Frames(24);
  EXPECT_NEAR(coin->transform.position().x, 300, 1e-3);
  EXPECT_NEAR(coin->transform.position().y, 250, 1e-3);
  // The world target goes back through the parent: (300 - 100) / 2 = 100 in local units.
  EXPECT_NEAR(coin->transform.localPosition.x, 100, 1e-3);
}

TEST_F(TweenTest, ScrambledTextEndsExactlyAndKeepsItsShape) {
  GameObject* label = scene.CreateObject("label");
  std::string text = "+30";
  std::vector<std::string> seen;
  TweenScrambleText(
      label, [&](const std::string& s) { text = s; seen.push_back(s); }, "+150", 0.4f)
      .SetDelay(0.1f);
  Frames(5);
  EXPECT_EQ(text, "+30");  // untouched while waiting
  EXPECT_TRUE(seen.empty());
  Frames(25);  // 0.1 s delay + 0.4 s = 30 frames
  ASSERT_GE(seen.size(), 20u);
  // Skips the last entry, which is the final text and not a scramble.
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    const std::string& s = seen[i];
    // Scrambles already have the length of the end text, 4, and not that of the old "+30". The
    // assert also guards the indexing below.
    ASSERT_EQ(s.size(), 4u) << s;
    EXPECT_EQ(s[0], '+');
    for (size_t k = 1; k < s.size(); ++k) EXPECT_TRUE(s[k] >= '0' && s[k] <= '9') << s;
  }
  EXPECT_EQ(text, "+150");
  // The digits really change from frame to frame.
  int changes = 0;
  // Two random draws in a row may come out equal, so the test asks for more than 10 changes and
  // not for one on every frame.
  for (size_t i = 1; i + 1 < seen.size(); ++i) changes += seen[i] != seen[i - 1];
  EXPECT_GT(changes, 10);
}

TEST_F(TweenTest, ScrambleIsReproducibleForASeed) {
  Scene a(7), b(7);
  std::string sa, sb;
  // Joining five draws also compares how the two generators move on, not just their first result.
  for (int i = 0; i < 5; ++i) {
    sa += ScrambleTextTween::Scramble("1234", a.random);
    sb += ScrambleTextTween::Scramble("1234", b.random);
  }
  EXPECT_EQ(sa, sb);
}

TEST(Punch, OffsetSwingsAndDecays) {
  // One swing: out to the full punch at the middle, back at the end.
  EXPECT_NEAR(PunchOffset(0.5f, 1, 1), 1, 1e-6);
  // Both ends must be exactly zero, or a punched value would not come back to precisely where it
  // began.
  EXPECT_EQ(PunchOffset(0, 1, 1), 0);
  EXPECT_EQ(PunchOffset(1, 1, 1), 0);
  // Two swings: the second goes back past the start by the elasticity, at half the size.
  EXPECT_NEAR(PunchOffset(0.25f, 2, 1), 1, 1e-6);
  // The second swing peaks at minus half the elasticity: 1 gives -0.5, 0.5 gives -0.25 and 0 gives
  // no swing back.
  EXPECT_NEAR(PunchOffset(0.75f, 2, 1), -0.5f, 1e-6);
  EXPECT_NEAR(PunchOffset(0.75f, 2, 0), 0, 1e-6);
  EXPECT_NEAR(PunchOffset(0.75f, 2, 0.5f), -0.25f, 1e-6);
  // Never larger than the punch.
  for (int i = 0; i <= 100; ++i) EXPECT_LE(std::fabs(PunchOffset(i / 100.0f, 10, 1)), 1.0f + 1e-6f);
}

TEST_F(TweenTest, PunchScaleReturnsToItsStart) {
  GameObject* cup = scene.CreateObject("cup");
  cup->transform.localScale = {0.9f, 0.9f};
  float peak = 0;
  PunchScale(cup, Vec3{1.15f, 1.15f, 1.15f}, 0.4f, 1, 1).SetEase(Ease::Linear);
  // Ticks singly to catch the peak. With a linear ease, frame 12 of 24 falls on the middle of the
  // swing, where the scale is 0.9 + 1.15 = 2.05.
  for (int i = 0; i < 24; ++i) {
    scene.Tick(kFrame);
    peak = std::max(peak, cup->transform.localScale.x);
  }
  EXPECT_NEAR(peak, 0.9f + 1.15f, 1e-3);
  EXPECT_EQ(cup->transform.localScale, Vec2(0.9f, 0.9f));
}

TEST_F(TweenTest, DelayedCallRunsOnceOnTime) {
  double at = -1;
  int calls = 0;
  DelayedCall(scene, 0.25f, [&] {
    at = scene.time.time;
    ++calls;
  });
  // The call is due on frame 15; the other 15 frames would show a repeat.
  Frames(30);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(at, 0.25, 1e-4);
}

TEST_F(TweenTest, FadeKeepsTheOtherChannels) {
  GameObject* obj = scene.CreateObject("obj");
  auto* t = obj->AddComponent<Tinted>();
  t->color = {0.2f, 0.4f, 0.6f, 1};
  auto get = [t] { return t->color; };
  auto set = [t](Color c) { t->color = c; };
  // The setter takes a whole colour, so the fade has to read the current one on each step and
  // replace only its alpha. A colour remembered from the start would put red back to 0.2.
  TweenFade(t, get, set, 0.0f, 0.3f);
  Frames(9);
  t->color.r = 0.9f;  // someone else changes the colour meanwhile: the fade keeps it
  Frames(9);
  EXPECT_EQ(t->color, (Color{0.9f, 0.4f, 0.6f, 0}));
  // An explicit start value.
  TweenValue<Color>(t, get, set, Color::White(), 0.1f).From(Color::Black());
  scene.Tick(kFrame);
  // One frame of six on OutQuad from black gives about 0.31. Starting from the current red of 0.9
  // would stay above 0.5.
  EXPECT_LT(t->color.r, 0.5f);
}

}  // namespace
}  // namespace bf
