/*
 * Checks when a tap breaks a stage object and what the break sets off. Presses and lifts go
 * through the play scene, and the outcome is read from the object's layer, the touch effects among
 * the scene's roots and the clip on the first sound channel. A tap counts at its lift, once the
 * stage is started and its first second has passed, and no longer after game over. Tests that need
 * a working tap therefore call GameStart and run 70 frames first. The last test times the effect
 * alone, without a stage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "game/stage_control.h"
#include "game/stage_object_setter.h"
#include "game/touch_effect.h"
#include "play_scene.h"

namespace bf {
namespace {

// The test stage with an unbreakable block and two breakable boxes lying on one another.
StageDef TapStage() {
  StageDef d = MakeTestStage();
  StageObjectDef block;
  block.name = "Block";
  block.position = {-2, -1.5f};
  block.shape.size = {0.6f, 0.6f};
  block.flags.isUnbreakable = true;
  block.flags.isFixedObject = true;
  block.look = StageLook::Unbreakable;
  d.objects.push_back(block);
  // Both boxes share one position, so a single point hits either. Being fixed they get no body,
  // and so do not push each other apart.
  for (const char* name : {"BoxA", "BoxB"}) {
    StageObjectDef box;
    box.name = name;
    box.position = {2, -1.5f};
    box.shape.size = {0.6f, 0.6f};
    box.flags.isFixedObject = true;
    d.objects.push_back(box);
  }
  return d;
}

struct TapScene : PlayScene {
  TapScene() : PlayScene(std::vector<StageDef>{TapStage()}) {
    scene->GetService<AudioService>().Configure(true);
    Frames(1);  // the scene starts: stage 0 loaded behind the start overlay
  }
  GameObject* Obj(const std::string& name) { return gc().runningStage->gameObject().Find(name); }
  // A broken piece goes to the default layer at once and is destroyed when its fade ends, so a
  // missing object counts as broken too.
  bool Broken(const std::string& name) {
    GameObject* o = Obj(name);
    return !o || o->layer == LayerMask::NameToLayer("Default");
  }
  // Effects are roots of the scene and not children of the stage. The liveness check skips those
  // already destroyed but still listed.
  int Effects() {
    int n = 0;
    for (auto& r : scene->roots())
      if (r->IsAlive() && r->GetComponent<TouchEffect>()) ++n;
    return n;
  }
  // True only while the clip is still playing, so ask soon after the tap.
  bool BreakSounded() {
    AudioSource& ch = *play.sound->fxSourceChannels[0];
    return ch.isPlaying() && ch.clip == play.sound->clipDic.at("break").clip;
  }
};

struct LockCase {
  const char* name;
  bool started;      // GameStart was called
  int liftFrame;     // frames after the loader (and GameStart) at which the finger lifts
  bool breaks;
};

class TapLock : public ::testing::TestWithParam<LockCase> {};

// The idle frames, two with the finger down and one for the lift add up to liftFrame: 60 + 2 + 1 =
// 63. The value must therefore be at least 3.
TEST_P(TapLock, TapsCountOnlyAfterTheLocks) {
  const LockCase& c = GetParam();
  TapScene t;
  t.gc().SetStage(0);
  if (c.started) t.gc().GameStart();
  t.Frames(c.liftFrame - 3);
  t.Press({0.8f, 0});
  t.Frames(2);
  t.Lift({0.8f, 0});
  t.Frames(1);  // the lift is seen on this frame: frame liftFrame
  EXPECT_EQ(t.Broken("Plank"), c.breaks);
  EXPECT_EQ(t.Effects(), c.breaks ? 1 : 0);
  EXPECT_EQ(t.BreakSounded(), c.breaks);
}

// Lifts at frames 59 and 63, about 0.98 s and 1.05 s, bracket the one-second start lock. The
// unstarted rows lift well after it, to show that waiting alone does not unlock.
INSTANTIATE_TEST_SUITE_P(
    Timings, TapLock,
    ::testing::Values(LockCase{"start_lock_half_second", true, 30, false},
                      LockCase{"start_lock_last_frames", true, 59, false},
                      LockCase{"after_the_first_second", true, 63, true},
                      LockCase{"loaded_not_started", false, 90, false},
                      LockCase{"loaded_not_started_later", false, 200, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Taps, AHeldTouchBreaksOnlyWhenLifted) {
  TapScene t;
  t.gc().GameStart();
  // About 1.17 s, past the start lock, so only the held finger keeps the plank whole.
  t.Frames(70);
  t.Press({-0.6f, 0.05f});
  t.Frames(30);
  EXPECT_FALSE(t.Broken("Plank"));
  t.Lift({-0.6f, 0.05f});
  t.Frames(1);
  EXPECT_TRUE(t.Broken("Plank"));
  // The effect stands in front of the plank, where the finger lifted.
  GameObject* fx = nullptr;
  for (auto& r : t.scene->roots())
    if (r->IsAlive() && r->GetComponent<TouchEffect>()) fx = r.get();
  ASSERT_NE(fx, nullptr);
  EXPECT_NEAR(fx->transform.position().x, -0.6f, 0.02f);
  EXPECT_NEAR(fx->transform.position().y, 0.05f, 0.02f);
  EXPECT_FLOAT_EQ(fx->transform.z, -1);
}

TEST(Taps, MissesAndSolidObjectsDoNothing) {
  TapScene t;
  t.gc().GameStart();
  t.Frames(70);
  for (Vec2 at : {Vec2{-2, -1.5f}, Vec2{0, -3}, Vec2{-1, 2}}) {  // unbreakable, goal, air
    t.Tap(at);
    EXPECT_EQ(t.Effects(), 0);
    EXPECT_FALSE(t.BreakSounded());
  }
  EXPECT_FALSE(t.Broken("Block"));
  EXPECT_FALSE(t.Broken("GOAL_Platform"));
}

TEST(Taps, OneTapBreaksOneObjectAndABreakingOneCannotBeHitAgain) {
  TapScene t;
  t.gc().GameStart();
  t.Frames(70);
  t.Tap({2, -1.5f});
  // Exactly one box breaks; which of the two is left open.
  EXPECT_NE(t.Broken("BoxA"), t.Broken("BoxB"));
  t.Tap({2, -1.5f});  // the second box now
  EXPECT_TRUE(t.Broken("BoxA"));
  EXPECT_TRUE(t.Broken("BoxB"));
  EXPECT_EQ(t.Effects(), 2);
  t.Tap({2, -1.5f});  // both are breaking: nothing left to hit
  EXPECT_EQ(t.Effects(), 2);
}

TEST(Taps, NoTapsAfterGameOver) {
  TapScene t;
  t.gc().GameStart();
  t.Frames(70);
  // The start lock is over by now, so only the end of the game can keep the plank whole.
  t.gc().CheckGameOver(false);
  t.Tap({0.8f, 0});
  EXPECT_FALSE(t.Broken("Plank"));
}

TEST(TouchEffectPlay, ShowsEachFrameForATenthThenGoes) {
  Scene scene;
  GameObject* fx = scene.Instantiate(MakeTouchEffectTemplate());
  TouchEffect* effect = fx->GetComponent<TouchEffect>();
  ASSERT_EQ(effect->fireSprite.size(), 6u);
  Ref<GameObject> alive(fx);
  std::vector<std::string> shown;
  int frames = 0;
  while (alive && frames < 200) {
    scene.Tick(1.0f / 60);
    ++frames;
    // The tick may have destroyed the effect, and the raw pointer must not be read after that.
    if (alive) {
      // A name is added only when it changes, so the list holds the order of the frames and not
      // their length.
      const std::string& name = effect->render->sprite.name;
      if (shown.empty() || shown.back() != name) shown.push_back(name);
    }
  }
  // The authored first frame, then frames 1 to 5, then gone: about 0.6 s.
  EXPECT_EQ(shown, (std::vector<std::string>{"touch-burst-0", "touch-burst-1", "touch-burst-2",
                                             "touch-burst-3", "touch-burst-4", "touch-burst-5"}));
  // Six frames of 0.1 s make 0.6 s, or 36 ticks; the tolerance allows 3 ticks either way.
  EXPECT_NEAR(frames / 60.0f, 0.6f, 0.05f);
}

}  // namespace
}  // namespace bf
