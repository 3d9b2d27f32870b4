/*
 * Feeds scripted pointer events to Input and compares what each frame shows with an expected text.
 * Events are queued with Push, and BeginFrame turns them into touches with phases and into mouse
 * button edges; a touch shows one phase per frame, so surplus events wait for later frames. Most
 * tests are tables run by Play, which describes each frame through Frame. The last one lets
 * Scene::Tick run the input step instead.
 */
#include "engine/platform/input.h"

#include <gtest/gtest.h>

namespace bf {
namespace {

// Finger 0 is the default and also drives the mouse button in these tests; the other finger
// numbers show touches without "down", "held" or "up".
PointerEvent Down(float x, float y, int finger = 0) { return {PointerEvent::Down, finger, {x, y}}; }
PointerEvent Move(float x, float y, int finger = 0) { return {PointerEvent::Move, finger, {x, y}}; }
PointerEvent Up(float x, float y, int finger = 0) { return {PointerEvent::Up, finger, {x, y}}; }

const char* Name(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  return "?";
}

// What one frame shows: its touches as "finger:phase@x,y" and the mouse button edges.
std::string Frame(Input& in, std::initializer_list<PointerEvent> events) {
  // Events go in before BeginFrame, which makes them part of the frame described below.
  for (const PointerEvent& e : events) in.Push(e);
  in.BeginFrame();
  std::string s;
  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch& t = in.GetTouch(i);
    s += std::to_string(t.fingerId) + ":" + Name(t.phase) + "@" + std::to_string(int(t.position.x)) + "," +
         std::to_string(int(t.position.y)) + " ";
  }
  if (in.GetMouseButtonDown()) s += "down ";
  if (in.GetMouseButton()) s += "held ";
  if (in.GetMouseButtonUp()) s += "up ";
  return s.empty() ? "-" : s.substr(0, s.size() - 1);
}

struct Step {
  std::vector<PointerEvent> events;
  std::string shows;
};

// The events are pushed here and Frame gets an empty list, because an initializer_list cannot be
// built from a vector. A mismatch does not stop the run, so later frames are still compared.
void Play(Input& in, const std::vector<Step>& steps) {
  int frame = 0;
  for (const Step& st : steps) {
    for (const PointerEvent& e : st.events) in.Push(e);
    EXPECT_EQ(Frame(in, {}), st.shows) << "frame " << frame;
    ++frame;
  }
}

class InputTest : public testing::Test {
 protected:
  // Must stay above in, which is initialized from it: members are set up in the order of
  // declaration.
  Scene scene;
  Input& in = scene.GetService<Input>();
};

TEST_F(InputTest, FirstTouchGoesThroughItsPhases) {
  Play(in, {
               {{Down(10, 20)}, "0:Began@10,20 down held"},
               {{}, "0:Stationary@10,20 held"},
               {{Move(15, 20), Move(18, 25)}, "0:Moved@18,25 held"},
               {{}, "0:Stationary@18,25 held"},
               {{Up(19, 26)}, "0:Ended@19,26 up"},
               {{}, "-"},  // gone the frame after it ended
           });
  // The mouse keeps the place of the last release after the touch itself is gone.
  EXPECT_EQ(in.mousePosition().x, 19);
}

TEST_F(InputTest, MoveAccumulatesItsDeltaWithinAFrame) {
  Frame(in, {Down(0, 0)});
  Frame(in, {Move(3, 4), Move(5, 10)});
  // The delta covers the whole frame, from (0,0) to (5,10), not just the last move of (2,6).
  EXPECT_EQ(in.GetTouch(0).deltaPosition.x, 5);
  EXPECT_EQ(in.GetTouch(0).deltaPosition.y, 10);
  Frame(in, {});
  EXPECT_EQ(in.GetTouch(0).deltaPosition.x, 0);
}

TEST_F(InputTest, PressAndReleaseInOneFrameStillBeginsFirst) {
  // The move folds into the Began frame, hence 6,6, but the release is held back a frame.
  // Otherwise code that polls once a frame would miss the press.
  Play(in, {
               {{Down(5, 5), Move(6, 6), Up(7, 7)}, "0:Began@6,6 down held"},
               {{}, "0:Ended@7,7 up"},
               {{}, "-"},
           });
}

TEST_F(InputTest, TwoTapsInsideOneFrameAreBothSeenInOrder) {
  // Four events in one frame play out over four frames: the second press waits behind the first
  // release.
  Play(in, {
               {{Down(1, 1), Up(1, 1), Down(2, 2), Up(2, 2)}, "0:Began@1,1 down held"},
               {{}, "0:Ended@1,1 up"},
               {{}, "0:Began@2,2 down held"},
               {{}, "0:Ended@2,2 up"},
               {{}, "-"},
           });
}

TEST_F(InputTest, PressingAgainInTheFrameOfTheReleaseBeginsNextFrame) {
  Play(in, {
               {{Down(1, 1)}, "0:Began@1,1 down held"},
               {{Up(1, 1), Down(9, 9)}, "0:Ended@1,1 up"},
               {{}, "0:Began@9,9 down held"},
               {{}, "0:Stationary@9,9 held"},
           });
}

TEST_F(InputTest, WithMultiTouchOffASecondFingerIsIgnored) {
  in.multiTouchEnabled = false;
  // Finger 4 stays ignored after finger 3 lifts, since its press was refused; it needs a new Down
  // to count.
  Play(in, {
               {{Down(1, 1, 3)}, "3:Began@1,1"},
               {{Down(50, 50, 4), Move(60, 60, 4)}, "3:Stationary@1,1"},
               {{Up(1, 1, 3), Move(70, 70, 4)}, "3:Ended@1,1"},
               {{Up(70, 70, 4)}, "-"},  // the ignored finger never appears, not even lifting
               {{Down(8, 8, 4)}, "4:Began@8,8"},
           });
}

TEST_F(InputTest, WithMultiTouchOffAFingerPressedAsTheFirstLiftsTakesOverNextFrame) {
  in.multiTouchEnabled = false;
  // Here the second press comes after the release, so it is accepted, but it waits until the Ended
  // frame has been shown. There is never more than one touch at a time.
  Play(in, {
               {{Down(1, 1, 1)}, "1:Began@1,1"},
               {{Up(1, 1, 1), Down(5, 5, 2)}, "1:Ended@1,1"},
               {{}, "2:Began@5,5"},
           });
}

TEST_F(InputTest, WithMultiTouchOnEveryFingerIsTracked) {
  Play(in, {
               {{Down(1, 1, 1), Down(2, 2, 2)}, "1:Began@1,1 2:Began@2,2"},
               {{Up(1, 1, 1)}, "1:Ended@1,1 2:Stationary@2,2"},
               {{}, "2:Stationary@2,2"},  // the first touch is now the second finger
           });
}

TEST_F(InputTest, MouseButtonNeverSticksWhenItsTouchWasIgnored) {
  in.multiTouchEnabled = false;
  // Finger 0 gets no touch while finger 1 is down, yet its press and release still reach the mouse
  // button, spread over two frames.
  Play(in, {
               {{Down(1, 1, 1)}, "1:Began@1,1"},
               {{Down(4, 4, 0), Up(4, 4, 0)}, "1:Stationary@1,1 down held"},
               {{}, "1:Stationary@1,1 up"},
               {{}, "1:Stationary@1,1"},
           });
}

TEST_F(InputTest, BackIsPressedForOneFrameAndTheSceneRunsTheInputStep) {
  in.PushBack();
  in.Push(Down(3, 4));
  // No BeginFrame call here: Tick has to run it, once per tick, or the phase would not go from
  // Began to Stationary.
  scene.Tick(1.0f / 60);
  EXPECT_TRUE(in.backPressed());
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  scene.Tick(1.0f / 60);
  EXPECT_FALSE(in.backPressed());
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
}

}  // namespace
}  // namespace bf
