// The stage teaches itself and answers every tap: the hand on stage 1, a line for each new
// kind of piece once per record, the tap lock's bar, the shake of what stays and the debris
// of what breaks, the replay button pulsing over a stuck cup, the arrow to a goal off screen.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/platform/kv_store.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/sprite.h"
#include "game/camera_control.h"
#include "game/cup_script.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "game/sound_control.h"
#include "game/stage_builder.h"
#include "game/stage_file.h"
#include "game/tap_feedback.h"
#include "tests/hud/hud_scene.h"
#include "ui/hud/play_hints.h"

namespace bf {
namespace {

using testhud::HudScene;

// A stage of one piece under the cup (its flags as given), the goal `drop` metres below.
Template OnePieceStage(const std::string& flags, float drop = 2.2f, const std::string& extra = "") {
  // flags and extra are pasted in as raw JSON: flags is the inside of an object, and a non-empty
  // extra must begin with a comma to follow the plank. The minus sign is part of the text, so drop
  // has to be positive: 2.2 puts the goal at y = -2.2 and its goalPoint a tenth lower, at -2.3.
  const std::string text = R"({"stageName": "1", "minWater": 15, "star1water": 40, "star2water": 70, "star3water": 90,
    "cup": {"position": [0, 0.25]},
    "goal": {"position": [0, -)" + std::to_string(drop) + R"(], "goalPoint": [0, -)" + std::to_string(drop + 0.1f) +
                           R"(], "shape": {"type": "box", "size": [3.2, 0.3]}},
    "objects": [{"name": "Plank", "position": [0, 0], "shape": {"type": "box", "size": [2.4, 0.3]},
                 "flags": {)" + flags + R"(}})" + extra + R"(]})";
  return MakeStageTemplate(ParseStageText(text, "made-up", 0));
}

// lastTry is used twice, as the player's last-tried stage and as the slot that the made-up stage
// is put in, so Play, which starts the last-tried stage, runs this one.
struct HintScene {
  HudScene h;
  explicit HintScene(Template stage, int lastTry = 0, std::function<void(UserData&)> more = {}, int width = 1080,
                     int height = 1920)
      : h(3, width, height, [lastTry, more](UserData& u) {
          u.lastTryStage = lastTry;
          if (more) more(u);
        }) {
    h.res->stageList[lastTry] = std::move(stage);
    h.Frames(1);
  }
  UI_playHints& hints() { return *h.hud.canvas->GetComponentInChildren<UI_playHints>(true); }
  GameControl& gc() { return *h.play.game; }
  void Play() {
    PlayLastTriedStage();
    h.Frames(1);
  }
  float ReplayScale() { return hints().replayButton->transform.localScale.x; }
  // The screen point is worked out at the moment of the tap, since the camera moves with the cup
  // and a point computed earlier could miss.
  void TapWorld(Vec2 p) { h.Tap(CameraControl::mainCamera->WorldToScreenPoint(p)); }
};

TEST(PlayHints, AStuckCupMakesTheReplayButtonPulseAfterThreeSeconds) {
  // Nothing to break: the cup sleeps on metal above the goal.
  HintScene s(OnePieceStage(R"("isFixedObject": true, "isUnbreakable": true)"));
  s.Play();
  // The pulse swings the scale up and back, so a single reading could catch it at 1; the largest
  // value so far is kept instead. The waiting time counts from when the cup falls asleep, which is
  // why 3 s after the start is too early and 5 s is enough.
  float most = 1;
  for (int f = 0; f < 60 * 3; ++f) {  // the lock, then the cup falls asleep: no pulse yet
    s.h.Frames(1);
    most = std::max(most, s.ReplayScale());
  }
  EXPECT_FALSE(s.hints().stuckPulse());
  EXPECT_FLOAT_EQ(most, 1) << "three seconds have not gone by asleep";
  for (int f = 0; f < 60 * 2; ++f) {
    s.h.Frames(1);
    most = std::max(most, s.ReplayScale());
  }
  EXPECT_TRUE(s.hints().stuckPulse());
  EXPECT_GT(most, 1.08f) << "the replay button pulses";
  // Leaving ends it.
  s.h.ui().Out();
  s.h.Frames(2);
  EXPECT_FALSE(s.hints().stuckPulse());
  EXPECT_FLOAT_EQ(s.ReplayScale(), 1);
}

// The cup rests for 6 s, twice the waiting time, but this plank has no isUnbreakable flag. Rest
// alone must not set off the pulse while a breakable piece is left.
TEST(PlayHints, ACupWaitingForItsFirstTapIsNotStuck) {
  HintScene s(OnePieceStage(R"("isFixedObject": true)"), 1);
  s.Play();
  s.h.Seconds(6);
  EXPECT_FALSE(s.hints().stuckPulse()) << "the piece under it is still there to break";
  EXPECT_FLOAT_EQ(s.ReplayScale(), 1);
}

// The hand waits on two things: taps must count, so it is absent at 0.5 s and up at 1.3 s, and the
// stage must have no earlier win on record.
TEST(PlayHints, StageOneShowsTheHandOnceTapsCountUntilItsPieceBreaks) {
  for (bool wonBefore : {false, true}) {
    HintScene s(OnePieceStage(R"("isFixedObject": true)"), 0, [wonBefore](UserData& u) {
      if (wonBefore) u.AddProgress(0, 2);
    });
    s.Play();
    s.h.Seconds(0.5f);
    EXPECT_FALSE(s.hints().handShown()) << "taps do not count yet";
    s.h.Seconds(0.8f);
    EXPECT_EQ(s.hints().handShown(), !wonBefore);
    if (wonBefore) continue;
    // The fingertip is on the piece.
    const Vec2 plank = CameraControl::mainCamera->WorldToScreenPoint({0, 0});
    const Vec2 tip = s.hints().hand->gameObject().transform.position();
    EXPECT_NEAR(tip.x, plank.x, 2);
    EXPECT_NEAR(tip.y, plank.y, 40);
    s.TapWorld({0.3f, 0});
    s.h.Frames(2);
    EXPECT_FALSE(s.hints().handShown()) << "the piece broke: the hand has taught it";
  }
}

TEST(PlayHints, ANewKindOfPieceIsToldOncePerRecord) {
  const std::string rope = R"(, {"name": "Hanger", "position": [1.5, 1], "shape": {"type": "box", "size": [0.3, 0.3]},
                 "distanceJoint": {"fixedPoint": [1.5, 2], "anchor": [0, 0.15]}})";
  HintScene s(OnePieceStage(R"("isFixedObject": true, "isUnbreakable": true)", 2.2f, rope));
  EXPECT_EQ(UI_playHints::KindsIn(*s.h.scene->Instantiate(s.h.res->stageList[0])),
            (std::vector<std::string>{"unbreakable", "rope"}));
  s.Play();
  s.h.Frames(2);
  ASSERT_TRUE(s.hints().introShown());
  EXPECT_EQ(s.hints().introText->text, UI_playHints::IntroLine("unbreakable") + "\n" + UI_playHints::IntroLine("rope"));
  // The kinds already told are kept in the store as one comma-joined string, which is what keeps
  // the Replay below silent.
  EXPECT_EQ(s.h.store->GetString(UI_playHints::kIntrosKey, ""), "unbreakable,rope");
  s.h.Seconds(UI_playHints::kIntroTime + 0.2f);
  EXPECT_FALSE(s.hints().introShown()) << "a few seconds, then it goes";
  s.h.ui().Replay();
  s.h.Frames(2);
  EXPECT_FALSE(s.hints().introShown()) << "said once";
  for (const char* kind : {"unbreakable", "floating", "rope", "balloon", "antigravity"})
    EXPECT_FALSE(UI_playHints::IntroLine(kind).empty()) << kind;
}

// Posts sunk in the goal are not in sight, and a balloon's string is told with the balloon.
TEST(PlayHints, OnlyKindsInSightAreTold) {
  // This post fills x 0.85 to 1.15 and y -2.35 to -2.05, inside the goal's box of x -1.6 to 1.6 at
  // the same height, so its isUnbreakable is not told. The balloon has a rope and a negative
  // gravityScale, yet it yields neither "rope" nor "antigravity".
  const std::string balloon = R"(, {"name": "Post", "position": [1.0, -2.2], "shape": {"type": "box", "size": [0.3, 0.3]},
      "body": {"type": "static"}, "flags": {"isFixedObject": true, "isUnbreakable": true}},
    {"name": "Balloon", "position": [1.0, -1.0], "look": "balloon", "shape": {"type": "circle", "radius": 0.4},
     "body": {"gravityScale": -2}, "rope": {"connectedBody": "Post", "anchor": [0, -0.4], "connectedAnchor": [0, 0.15]}})";
  // The same post at x = 2.4, past the goal's edge at 1.6, is in sight and is told. So it is the
  // place that hides the first one, not its name, flags or static body.
  const std::string postBesideTheGoal = R"(, {"name": "Post", "position": [2.4, -1.2], "shape": {"type": "box", "size": [0.3, 0.3]},
      "body": {"type": "static"}, "flags": {"isFixedObject": true, "isUnbreakable": true}})";
  struct Case {
    std::string extra;
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {balloon, {"balloon"}},
      {postBesideTheGoal, {"unbreakable"}},
  };
  for (const Case& c : cases) {
    HudScene h(3);
    GameObject* stage = h.scene->Instantiate(OnePieceStage(R"("isFixedObject": true)", 2.2f, c.extra));
    EXPECT_EQ(UI_playHints::KindsIn(*stage), c.kinds) << c.extra;
  }
}

// Three new kinds: two lines now, the third the next time a stage brings it.
TEST(PlayHints, AKindPastTheTwoLinesIsToldLater) {
  const std::string more = R"(, {"name": "Ferry", "position": [-1, -1.2], "look": "breakable",
      "shape": {"type": "box", "size": [1, 0.25]}, "flags": {"isFloatingObject": true, "floatingSpeed": 0.5},
      "wayPoints": [[-1, -1.2], [1, -1.2]]},
    {"name": "Riser", "position": [2.2, -1.8], "shape": {"type": "box", "size": [0.4, 0.4]}, "flags": {"isAntiGravity": true}})";
  HintScene s(OnePieceStage(R"("isFixedObject": true, "isUnbreakable": true)", 2.2f, more));
  EXPECT_EQ(UI_playHints::KindsIn(*s.h.scene->Instantiate(s.h.res->stageList[0])),
            (std::vector<std::string>{"unbreakable", "floating", "antigravity"}));
  s.Play();
  s.h.Frames(2);
  EXPECT_EQ(s.hints().introText->text, UI_playHints::IntroLine("unbreakable") + "\n" + UI_playHints::IntroLine("floating"));
  // Just the two lines shown go on record. Storing each kind found would mark "antigravity" as
  // told before the player had read it, and the Replay below would show nothing.
  EXPECT_EQ(s.h.store->GetString(UI_playHints::kIntrosKey, ""), "unbreakable,floating");
  s.h.ui().Replay();
  s.h.Frames(2);
  ASSERT_TRUE(s.hints().introShown());
  EXPECT_EQ(s.hints().introText->text, UI_playHints::IntroLine("antigravity"));
  EXPECT_EQ(s.h.store->GetString(UI_playHints::kIntrosKey, ""), "unbreakable,floating,antigravity");
}

// The line's card covers neither the cup, whatever its height, nor the pieces under it, on
// a phone and on a tablet.
TEST(PlayHints, TheLineCoversNeitherTheCupNorThePieces) {
  const std::string ferry = R"(, {"name": "Ferry", "position": [-1.2, -1.3], "look": "breakable",
      "shape": {"type": "box", "size": [1.4, 0.25]}, "flags": {"isFloatingObject": true, "floatingSpeed": 0.5},
      "wayPoints": [[-1.2, -1.3], [1.2, -1.3]]})";
  for (Vec2 size : {Vec2{1080, 1920}, Vec2{1536, 2048}}) {
    HintScene s(OnePieceStage(R"("isFixedObject": true)", 3.4f, ferry), 1, {}, static_cast<int>(size.x),
                static_cast<int>(size.y));
    Camera& cam = *CameraControl::mainCamera;
    // Two opposite corners are enough as long as the camera is not turned.
    auto onScreen = [&cam](const Rect& w) {
      const Vec2 c[2] = {cam.WorldToScreenPoint({w.x, w.y}), cam.WorldToScreenPoint({w.x + w.w, w.y + w.h})};
      return BoundsOf(c);
    };
    for (const Cups& cup : s.h.res->cupData) {
      SCOPED_TRACE(cup.cupKey + " at " + std::to_string(static_cast<int>(size.x)));
      DataControl::USER_DATA.currentSkin = cup.cupKey;
      // The cups are played one after another on the same store, so the told kinds are wiped each
      // time. Otherwise the first cup would use up the line and the ASSERT below would stop the
      // test at the second.
      s.h.store->Set(UI_playHints::kIntrosKey, "");
      s.Play();
      s.h.Frames(2);
      ASSERT_TRUE(s.hints().introShown());
      CupScript* played = s.h.play.game->runningStage->currentCup.Get();
      ASSERT_NE(played, nullptr);
      for (SpriteRenderer* r : played->gameObject().GetComponentsInChildren<SpriteRenderer>())
        if (r->sprite.valid()) {
          EXPECT_FALSE(s.hints().introCovers(onScreen(r->bounds()))) << r->gameObject().name;
        }
      EXPECT_FALSE(s.hints().introCovers(onScreen({-1.2f, -0.15f, 2.4f, 0.3f}))) << "the plank";
      // The strip is wider than the ferry itself: its centre runs from -1.2 to 1.2 and it reaches
      // 0.7 to each side, which gives -1.9 to 1.9, and 0.125 above and below y = -1.3.
      EXPECT_FALSE(s.hints().introCovers(onScreen({-1.9f, -1.425f, 3.8f, 0.25f}))) << "the ferry's way";
      EXPECT_FALSE(s.hints().introCovers(onScreen({-1.6f, -3.55f, 3.2f, 0.3f}))) << "the goal";
    }
  }
}

// A pendulum under the plank: the player times the tap by its swing, so the card keeps off
// the whole sweep, not only off where the block hangs at the start; and once a tap has set
// the cup going, the card goes.
TEST(PlayHints, TheLineKeepsOffAPendulumsSweepAndGoesWithTheFirstBreak) {
  // Both dampings are 0, so the swing does not die down while the test waits and the sweep worked
  // out below still holds. The block hangs by the middle of its top edge, 0.35 above its centre.
  const std::string pendulum = R"(, {"name": "Pendulum", "position": [1.3, -2.0], "look": "unbreakable",
      "shape": {"type": "box", "size": [0.7, 0.7], "density": 3}, "body": {"angularDamping": 0, "linearDamping": 0},
      "flags": {"isUnbreakable": true}, "distanceJoint": {"fixedPoint": [0, -0.4], "anchor": [0, 0.35]}})";
  for (Vec2 size : {Vec2{1080, 1920}, Vec2{1536, 2048}}) {
    SCOPED_TRACE(static_cast<int>(size.x));
    HintScene s(OnePieceStage(R"("isFixedObject": true)", 4.4f, pendulum), 1, {}, static_cast<int>(size.x),
                static_cast<int>(size.y));
    s.Play();
    s.h.Frames(2);
    ASSERT_TRUE(s.hints().introShown());
    EXPECT_NE(s.hints().introText->text.find(UI_playHints::IntroLine("rope")), std::string::npos);
    s.h.Seconds(1.2f);  // the camera has caught up with the cup; taps count
    ASSERT_TRUE(s.hints().introShown()) << "still up while the player looks";
    Camera& cam = *CameraControl::mainCamera;
    auto covers = [&](const Rect& w) {
      const Vec2 c[2] = {cam.WorldToScreenPoint({w.x, w.y}), cam.WorldToScreenPoint({w.x + w.w, w.y + w.h})};
      return s.hints().introCovers(BoundsOf(c));
    };
    // Let go at rest from (1.3, -2.0), hung from (0, -0.4): the block swings from x = -1.65
    // to 1.65 (never above where it starts), its far corner down to 2.55 m below the pin, and
    // its rod sweeps everything between.
    const float reach = Distance({1.65f, -2.35f}, {0, -0.4f});
    // The far corner starts at (1.3 + 0.35, -2.0 - 0.35) = (1.65, -2.35), which is 1.65 across and
    // 1.95 below the pin, so reach is sqrt(2.72 + 3.80), about 2.55. The box runs from the pin at
    // y = -0.4 down to about -2.95.
    EXPECT_FALSE(covers({-1.65f, -0.4f - reach, 3.3f, reach})) << "the sweep";
    EXPECT_FALSE(covers({-1.2f, -0.15f, 2.4f, 0.3f})) << "the plank";
    EXPECT_FALSE(covers({-1.6f, -4.55f, 3.2f, 0.3f})) << "the goal";
    s.TapWorld({-0.6f, 0});
    ASSERT_EQ(s.gc().breaks, 1);
    // A single frame after the break, so the card must have gone because of it and not because
    // kIntroTime ran out.
    s.h.Frames(1);
    EXPECT_FALSE(s.hints().introShown()) << "the cup is on its way: the card goes";
  }
}

// Ten frames in, the lock is still on. An early tap is counted and answered but must not start the
// wait again: the bar has to be fuller after the tap than before it.
TEST(PlayHints, TheTapLockIsShownAndAnEarlyTapIsAnswered) {
  HintScene s(OnePieceStage(R"("isFixedObject": true)"), 1);
  s.Play();
  s.h.Frames(10);
  ASSERT_TRUE(s.hints().ready->activeSelf());
  EXPECT_EQ(s.hints().readyText->text, "get ready...");
  const float before = s.hints().readyFill->fillAmount;
  s.TapWorld({0.3f, 0});
  EXPECT_EQ(s.gc().earlyTaps, 1);
  EXPECT_EQ(s.hints().readyText->text, "wait for it...");
  EXPECT_GT(s.hints().ready->transform.localScale.x, 1.0f) << "the bar jumps at the tap";
  EXPECT_GT(s.hints().readyFill->fillAmount, before);
  s.h.Seconds(1);
  EXPECT_EQ(s.hints().readyText->text, "go!");
  s.h.Seconds(0.8f);
  EXPECT_FALSE(s.hints().ready->activeSelf());
}

TEST(TapFeedback, WhatStaysShakesWithAThudAndWhatBreaksThrowsOutDebris) {
  const std::string metal = R"(, {"name": "Metal", "position": [0, -1.2], "shape": {"type": "box", "size": [1, 0.3]},
                 "flags": {"isFixedObject": true, "isUnbreakable": true}})";
  HintScene s(OnePieceStage(R"("isFixedObject": true)", 2.2f, metal), 1);
  s.Play();
  // Waits out the tap lock; sooner, the tap would go to earlyTaps instead of counting as a hit on
  // the metal.
  s.h.Seconds(1.2f);
  SoundControl& sound = *SoundControl::_instance;
  s.TapWorld({0.2f, -1.2f});
  GameObject* piece = s.h.play.stageParent;
  ASSERT_NE(piece, nullptr);
  TapShake* shake = piece->GetComponentInChildren<TapShake>();
  ASSERT_NE(shake, nullptr);
  EXPECT_TRUE(shake->shaking());
  EXPECT_TRUE(sound.fxSourceChannels[sound.clipDic.at("thud").channel]->isPlaying());
  EXPECT_EQ(s.gc().unbreakableTaps, 1);
  EXPECT_EQ(s.gc().breaks, 0);
  s.h.Seconds(TapShake::kTime + 0.05f);
  EXPECT_FALSE(shake->shaking());
  // Exactly 0, not nearly: a remainder left by each shake could add up and let a piece that should
  // stay creep away under repeated taps.
  EXPECT_EQ(shake->offset(), 0) << "back where it was";

  s.TapWorld({0.3f, 0});
  EXPECT_EQ(s.gc().breaks, 1);
  EXPECT_TRUE(sound.fxSourceChannels[sound.clipDic.at("break").channel]->isPlaying());
  GameObject* debris = s.h.scene->Find("BreakDebris");
  ASSERT_NE(debris, nullptr);
  EXPECT_EQ(debris->childCount(), static_cast<size_t>(kDebrisBits));
  const Vec2 start = debris->GetChild(0)->transform.position();
  s.h.Seconds(0.2f);
  EXPECT_NE(debris->GetChild(0)->transform.position(), start) << "the bits fly";
  EXPECT_LT(debris->GetChild(0)->GetComponent<ShapeRenderer>()->color.a, 1) << "and fade";
  // With the 0.2 s above this makes 0.9 s since the break, past the life of the debris. It is
  // looked up again by name, because the old pointer must not be used once the object is gone.
  s.h.Seconds(0.7f);
  EXPECT_EQ(s.h.scene->Find("BreakDebris"), nullptr) << "then they are gone";
}

TEST(PlayHints, AGoalBelowTheScreenIsPointedAtUntilItComesIntoView) {
  HintScene s(OnePieceStage(R"("isFixedObject": true)", 14), 1);
  s.Play();
  s.h.Frames(2);
  ASSERT_TRUE(s.hints().arrowShown());
  const Vec2 at = s.hints().goalArrow->gameObject().transform.position();
  // Screen y grows upwards from the bottom edge, so the arrow has to stand between 0 and 384, the
  // lowest fifth of the 1920 pixels.
  EXPECT_LT(at.y, 1920 * 0.2f) << "at the bottom edge, towards the goal";
  EXPECT_GT(at.y, 0);
  s.h.Seconds(1.2f);
  s.TapWorld({0.3f, 0});
  // Stops as soon as the arrow goes, with 4 s as the limit, so the test does not depend on how
  // fast the cup falls or the camera follows.
  for (int f = 0; f < 60 * 4 && s.hints().arrowShown(); ++f) s.h.Frames(1);
  EXPECT_FALSE(s.hints().arrowShown()) << "the camera followed the cup down to the goal";

  HintScene near(OnePieceStage(R"("isFixedObject": true)"), 1);
  near.Play();
  near.h.Frames(2);
  EXPECT_FALSE(near.hints().arrowShown()) << "a goal in view needs no arrow";

  // The camera still down where an endless run left it: the goal is judged from where the
  // camera is going, the cup.
  HintScene after(OnePieceStage(R"("isFixedObject": true)", 14), 1);
  // At this height the goal at -14 is on screen, so a check against the camera's present place
  // would hide the arrow in the first frames.
  CameraControl::_instance->gameObject().transform.SetPosition({0, -14});
  after.Play();
  after.h.Frames(2);
  EXPECT_TRUE(after.hints().arrowShown());
  after.h.Seconds(1);
  EXPECT_TRUE(after.hints().arrowShown()) << "still, once the camera is up at the cup";
}

}  // namespace
}  // namespace bf
