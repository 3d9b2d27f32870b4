/*
 * Checks when routines start, resume and end in relation to the scene's frames. A component starts
 * a routine, which runs at once up to its first wait; after that each Tick resumes those whose
 * wait is over, after the updates and before rendering, or after rendering for an end-of-frame
 * wait. A routine is bound to its owner, so destroying or deactivating the object ends it as
 * surely as stopping its handle. The tests record steps in local variables passed by reference,
 * which must outlive the routine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace bf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// An empty component, needed because routines are started on a component and live with it.
struct Host : Copyable<Host> {};

Host* MakeHost(Scene& s) { return s.CreateObject("host")->AddComponent<Host>(); }

// Starting at different frames shows that the wait counts from the start of the routine and not
// from the start of the scene.
TEST(Routine, WaitSecondsResumesOnFirstFrameAtOrAfterTheWait) {
  struct Case {
    float wait;
    int startFrame;
  };
  for (Case c : {Case{0.5f, 0}, Case{0.5f, 7}, Case{0.1f, 3}, Case{1.0f, 0}, Case{0.0f, 2}}) {
    Scene scene;
    Host* host = MakeHost(scene);
    for (int i = 0; i < c.startFrame; ++i) scene.Tick(kFrame);
    double started = scene.time.time, resumedAt = -1;
    uint64_t resumedFrame = 0;
    // Everything is handed over as parameters and nothing is captured. Parameters are kept in the
    // coroutine, while captures would live in the lambda object, which is gone once this statement
    // ends.
    host->StartRoutine([](Scene& s, float w, double& at, uint64_t& fr) -> Routine {
      co_await WaitSeconds(w);
      at = s.time.time;
      fr = s.time.frameCount;
    }(scene, c.wait, resumedAt, resumedFrame));
    uint64_t startFrame = scene.time.frameCount;
    for (int i = 0; i < 120 && resumedAt < 0; ++i) scene.Tick(kFrame);
    ASSERT_GE(resumedAt, 0) << c.wait;
    EXPECT_GE(resumedAt - started, c.wait - 1e-6) << c.wait;
    // The first frame at or after the wait, and never the frame it was started in.
    uint64_t expected = 0;
    // Works out the expected frame by adding frame times: a wait of 0.1 s is reached after 6
    // frames. The loop body runs at least once, so a wait of 0 gives 1, the next frame.
    double t = started;
    do {
      t += kFrame;
      ++expected;
    } while (t + 1e-6 < started + c.wait);
    EXPECT_EQ(resumedFrame - startFrame, expected) << "wait " << c.wait;
  }
}

TEST(Routine, EndOfFrameResumesAfterRenderInTheSameFrame) {
  Scene scene;
  std::vector<std::string> log;
  scene.AddSystem(Phase::Render, [&](float) { log.push_back("render"); });
  struct Updater : Copyable<Updater> {
    std::vector<std::string>* log;
    bool begun = false;
    void Update() override {
      log->push_back("update");
      // Starts the routine on the first update only, otherwise the second tick would log another
      // start.
      if (begun) return;
      begun = true;
      StartRoutine([](std::vector<std::string>* l) -> Routine {
        l->push_back("started");
        co_await EndOfFrame();
        l->push_back("end-of-frame");
        co_await NextFrame();
        l->push_back("next-frame");
      }(log));
    }
  };
  // The log must be set before the first tick, as Update writes through the pointer.
  scene.CreateObject("u")->AddComponent<Updater>()->log = &log;
  scene.Tick(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "started", "render", "end-of-frame"}));
  log.clear();
  scene.Tick(kFrame);
  // The next-frame step comes after this frame's update and before its render, although the
  // routine began its wait after the previous render.
  EXPECT_EQ(log, (std::vector<std::string>{"update", "next-frame", "render"}));
}

TEST(Routine, WaitUntilAndNestedRoutines) {
  Scene scene;
  Host* host = MakeHost(scene);
  bool flag = false;
  std::vector<int> order;
  auto child = [](std::vector<int>& o) -> Routine {
    o.push_back(2);
    co_await NextFrame();
    o.push_back(3);
  };
  // The child function is passed by value so that it is kept in the parent's coroutine for as long
  // as it runs.
  host->StartRoutine([](bool& f, std::vector<int>& o, auto childFn) -> Routine {
    o.push_back(1);
    co_await childFn(o);
    o.push_back(4);
    co_await WaitUntil([&f] { return f; });
    o.push_back(5);
  }(flag, order, child));
  // Awaiting a child runs it at once to its own first wait, so 2 is there before any tick.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  scene.Tick(kFrame);
  // When the child ends, the parent goes on in the same tick, which adds both 3 and 4.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  scene.Tick(kFrame);
  scene.Tick(kFrame);
  EXPECT_EQ(order.size(), 4u);
  flag = true;
  scene.Tick(kFrame);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(Routine, StopHandleDestroyAndDeactivateEndRoutines) {
  enum How { Handle, DestroyOwner, Deactivate };
  for (How how : {Handle, DestroyOwner, Deactivate}) {
    Scene scene;
    Host* host = MakeHost(scene);
    int ticks = 0;
    // Loops without end, so only the stop, the destruction or the deactivation can finish it.
    RoutineHandle h = host->StartRoutine([](int& t) -> Routine {
      for (;;) {
        co_await NextFrame();
        ++t;
      }
    }(ticks));
    scene.Tick(kFrame);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(h.IsRunning());
    if (how == Handle) h.Stop();
    if (how == DestroyOwner) scene.Destroy(&host->gameObject());
    if (how == Deactivate) host->gameObject().SetActive(false);
    scene.Tick(kFrame);
    scene.Tick(kFrame);
    // The count stays at the 1 from before the stop: the wait already pending is dropped and does
    // not get a last turn.
    EXPECT_EQ(ticks, 1) << how;
    EXPECT_FALSE(h.IsRunning()) << how;
  }
}

TEST(Routine, RoutineMayDestroyItsOwnObject) {
  Scene scene;
  Host* host = MakeHost(scene);
  Ref<GameObject> obj(&host->gameObject());
  bool after = false;
  // The destruction takes effect at the next wait: the step runs on and sets the flag, but the
  // second wait never resumes, so the flag is not cleared again.
  host->StartRoutine([](Scene& s, GameObject* o, bool& a) -> Routine {
    co_await NextFrame();
    s.Destroy(o);
    a = true;  // the rest of this step still runs
    co_await NextFrame();
    a = false;
  }(scene, obj.Get(), after));
  scene.Tick(kFrame);
  EXPECT_TRUE(after);
  EXPECT_FALSE(obj);
  scene.Tick(kFrame);
  EXPECT_TRUE(after);
  EXPECT_TRUE(scene.roots().empty());
}

}  // namespace
}  // namespace bf
