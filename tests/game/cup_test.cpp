#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/fluid/fluid_emitter.h"
#include "engine/fluid/fluid_renderer.h"
#include "engine/fluid/fluid_world.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "game/bypass_particle_object_render.h"
#include "game/cup_script.h"
#include "data/cup_shape.h"
#include "game/cup_template.h"
#include "game/stage_control.h"
#include "play_scene.h"

namespace bf {
namespace {

struct CupScene : PlayScene {
  explicit CupScene(int s1 = 30) : PlayScene(std::vector<StageDef>{MakeTestStage(s1, 60, 90)}) {
    scene->GetService<AudioService>().Configure(true);
    Frames(1);
    gc().GameStart();
    Frames(1);
  }
  CupScript& cup() { return *gc().runningStage->currentCup; }
  // Parks n more of the cup's particles (far outside it), as a spill would.
  void Spill(int n) {
    FluidSolver& solver = scene->GetService<FluidWorld>().solver();
    FluidEmitter& e = *cup().emitter;
    for (int i = 0; i < e.count() && n > 0; ++i)
      if (solver.state(e.firstSlot() + i) != ParticleState::Free) {
        solver.Park(e.firstSlot() + i);
        --n;
      }
  }
};

TEST(CupTemplate, HasTheNamedPartsAndAHundredFillPositionsInsideTheOutline) {
  CupLook look;
  std::vector<Vec3> fill = CupFillPositions(look);
  ASSERT_EQ(fill.size(), 100u);
  Scene scene;
  GameObject* cup = scene.Instantiate(MakeCupTemplate(look));
  CupScript* script = cup->GetComponent<CupScript>();
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(script->eye);
  EXPECT_EQ(&script->eye->gameObject(), cup->Find(kCupEyeName));
  ASSERT_TRUE(script->cupShape);
  EXPECT_TRUE(script->cupShape->isTrigger());
  ASSERT_TRUE(script->emitterParent);
  EXPECT_FALSE(script->emitterParent->activeSelf());
  EXPECT_TRUE(script->bottomEventReceiver);
  for (const Vec3& p : fill) EXPECT_TRUE(script->cupShape->OverlapPoint({p.x, p.y})) << p.x << "," << p.y;
  ASSERT_TRUE(script->rmy);
  EXPECT_FLOAT_EQ(script->rmy->gravityScale(), GameControl::GRAVITY_SCALE);
  EXPECT_FLOAT_EQ(script->rmy->centerOfMass().x, 0);
  EXPECT_GT(script->rmy->centerOfMass().y, 0.05f) << "the walls' own height is kept";
}

TEST(ParticleLook, BypassSetsColourAndRadiusOnItsParticleRenderer) {
  Scene scene;
  GameObject* o = scene.Instantiate({"Liquid", [](GameObject& g) {
    g.AddComponent<FluidParticleRenderer>();
    auto* bypass = g.AddComponent<BypassParticleObjectRender>();
    bypass->particleColor = Color{1, 0, 0, 1};
    bypass->radiusScale = 2;
  }});
  auto* r = o->GetComponent<FluidParticleRenderer>();
  EXPECT_EQ(r->color, (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(r->dotRadius, 2 * scene.GetService<FluidWorld>().solver().settings().radius);
  EXPECT_EQ(o->GetComponent<BypassParticleObjectRender>()->renderer.Get(), r);
}

TEST(CupCount, TheCupFillsInOneStepAndKeepsItsLiquidAtRest) {
  CupScene c;
  EXPECT_EQ(c.ui->CountCalls("ParticlesLeft"), 1);
  EXPECT_EQ(c.ui->LastCall("ParticlesLeft"), "ParticlesLeft(100,100)");
  EXPECT_EQ(c.ui->LastCall("RefreshStars"), "RefreshStars(100,100)");
  EXPECT_EQ(c.gc().waterInCup, 100);
  c.Seconds(2);
  EXPECT_EQ(c.gc().waterInCup, 100);
  EXPECT_FALSE(c.gc().isGameover);
}

struct SpillCase {
  int minimum, spilt;
  bool loses;
};
class CupSpill : public ::testing::TestWithParam<SpillCase> {};

TEST_P(CupSpill, FallingBelowTheMinimumLosesAtOnce) {
  const SpillCase& s = GetParam();
  CupScene c(s.minimum);
  c.Seconds(0.4f);  // the start face has had its 0.3 s
  c.Spill(s.spilt);
  c.Frames(1);
  EXPECT_EQ(c.gc().waterInCup, 100 - s.spilt);
  EXPECT_EQ(c.gc().isGameover, s.loses);
  EXPECT_EQ(c.cup().animState == kFaceDeath, s.loses);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, CupSpill,
                         ::testing::Values(SpillCase{30, 70, false},   // 30 left: still in
                                           SpillCase{30, 71, true},    // 29 left
                                           SpillCase{31, 70, true},
                                           SpillCase{10, 90, false},
                                           SpillCase{10, 91, true}));

TEST(CupCount, ReportsOnlyChanges) {
  CupScene c;
  c.Frames(30);
  int reports = c.ui->CountCalls("ParticlesLeft");
  c.Spill(5);
  c.Frames(10);
  EXPECT_EQ(c.ui->CountCalls("ParticlesLeft"), reports + 1);
  EXPECT_EQ(c.ui->LastCall("ParticlesLeft"), "ParticlesLeft(95,100)");
  EXPECT_EQ(c.gc().waterInCup, 95);
}

// The cup spills on while the result waits and after it: the gauge holds at the water the
// result was judged on (a loss at its signal, a win at the end of the wait), which is the
// figure the result card gives.
TEST(CupCount, TheGaugeHoldsAtTheWaterTheResultIsJudgedOn) {
  struct Case {
    const char* name;
    bool winSignal;
    int spiltFirst, spiltWaiting, spiltAfter;
    const char* gauge;
    const char* result;  // the last result call
    int lossWater;       // what the failed card says, -1 for a win
  };
  const Case cases[] = {
      {"spilt below the minimum", false, 72, 10, 5, "ParticlesLeft(28,100)", "ShowRestart()", 28},
      {"a win that spills on", true, 0, 12, 30, "ParticlesLeft(88,100)", "ShowNext(false,false,2,0)", -1},
      {"a win lost by a spill while it waits", true, 0, 75, 5, "ParticlesLeft(25,100)", "ShowRestart()", 25},
  };
  for (const Case& c : cases) {
    CupScene scene;
    GameControl& gc = scene.gc();
    scene.Seconds(0.4f);
    if (c.spiltFirst) scene.Spill(c.spiltFirst);
    scene.Frames(1);
    if (c.winSignal) gc.CheckGameOver(true);
    ASSERT_TRUE(gc.isGameover) << c.name;
    scene.Spill(c.spiltWaiting);
    scene.Seconds(0.6f);  // the evaluation has judged and shown its card
    scene.Spill(c.spiltAfter);
    scene.Seconds(0.5f);
    EXPECT_EQ(scene.ui->LastCall("ParticlesLeft"), c.gauge) << c.name;
    EXPECT_EQ(scene.ui->LastCall(c.lossWater < 0 ? "ShowNext" : "ShowRestart"), c.result) << c.name;
    if (c.lossWater >= 0) {
      EXPECT_EQ(gc.lastLoss.water, c.lossWater) << c.name;
    }
  }
}

// ---- the face ---------------------------------------------------------------------------

struct FaceCase {
  const char* state;   // current animation
  float guarantee;     // time left before another may replace it
  const char* request;
  const char* result;
};
class FaceRules : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceRules, RequestIsTakenOrRefused) {
  const FaceCase& f = GetParam();
  CupScene c;
  CupScript& cup = c.cup();
  cup.animState = f.state;
  cup.minAnimTimeGuarranty = f.guarantee;
  cup.currentFaceFrame = 2;
  cup.CheckAndSetAnim(f.request);
  EXPECT_EQ(cup.animState, f.result);
  bool taken = std::string(f.result) != f.state;
  EXPECT_FLOAT_EQ(cup.minAnimTimeGuarranty, taken ? CupScript::kMinAnimTime : f.guarantee);
  EXPECT_EQ(cup.currentFaceFrame, taken ? 0 : 2);
  if (taken) {
    ASSERT_EQ(cup.currentFaceSprite.size(), 3u);
    EXPECT_EQ(cup.currentFaceSprite[1].name, std::string(f.request) + "#1");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FaceRules,
    ::testing::Values(FaceCase{"", 0, kFaceBasic, kFaceBasic},
                      FaceCase{kFaceBasic, 0, kFaceDrop, kFaceDrop},
                      FaceCase{kFaceBasic, 0.1f, kFaceDrop, kFaceBasic},       // held 0.3 s
                      FaceCase{kFaceBasic, 0, kFaceBasic, kFaceBasic},         // already shown
                      FaceCase{kFaceIrritancy, 0.05f, kFaceDeath, kFaceIrritancy},  // death waits too
                      FaceCase{kFaceDrop, 0, kFaceLaugh, kFaceLaugh},
                      FaceCase{kFaceDeath, 0, kFaceBasic, kFaceDeath},         // final
                      FaceCase{kFaceDeath, 0, kFaceLaugh, kFaceDeath},
                      FaceCase{kFaceLaugh, 0, kFaceDeath, kFaceLaugh},         // final
                      FaceCase{kFaceDropFar, 0, kFaceIrritancy, kFaceIrritancy}));

TEST(Face, FramesAdvanceEveryTenthFromIndexOne) {
  CupScene c;  // the cup started on "cupFaceBasic" one frame ago and rests
  std::vector<std::string> shown;
  for (int i = 0; i < 40; ++i) {
    c.Frames(1);
    const std::string& name = c.cup().eye->sprite.name;
    if (!name.empty() && (shown.empty() || shown.back() != name)) shown.push_back(name);
  }
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown[0], "cupFaceBasic#1");
  EXPECT_EQ(shown[1], "cupFaceBasic#2");
  EXPECT_EQ(shown[2], "cupFaceBasic#0");
  EXPECT_EQ(shown[3], "cupFaceBasic#1");
}

struct FallCase {
  float vy;
  const char* face;
};
class FaceBySpeed : public ::testing::TestWithParam<FallCase> {};

TEST_P(FaceBySpeed, VerticalSpeedPicksTheFace) {
  CupScene c;
  c.Seconds(0.4f);  // past the start face's 0.3 s
  CupScript& cup = c.cup();
  cup.emitter = nullptr;  // the liquid stays behind: do not count it
  // High above everything, moving at exactly this speed.
  cup.rmy->SetBodyType(RigidbodyType2D::Kinematic);
  cup.gameObject().transform.SetPosition({0, 30});
  cup.rmy->SetVelocity({0, GetParam().vy});
  cup.animState = "cupFaceTension";  // neither of the three, so any of them is a change
  cup.minAnimTimeGuarranty = 0;
  c.Frames(1);
  EXPECT_EQ(cup.animState, GetParam().face);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FaceBySpeed,
                         ::testing::Values(FallCase{0.5f, kFaceBasic}, FallCase{-1.0f, kFaceBasic},
                                           FallCase{-1.5f, kFaceDrop}, FallCase{-4.0f, kFaceDrop},
                                           FallCase{-4.5f, kFaceDropFar}, FallCase{-9, kFaceDropFar}));

// ---- leaving play and winning -----------------------------------------------------------

TEST(CupPosition, BelowTheGoalPointLosesWithTheDeathFace) {
  CupScene c;
  c.Seconds(0.4f);
  CupScript& cup = c.cup();
  cup.emitter = nullptr;  // lose by position only
  cup.gameObject().transform.SetPosition({0, c.gc().currentStageBottom - 2.5f});  // clear of the goal
  c.Frames(1);
  EXPECT_TRUE(c.gc().isGameover);
  c.Seconds(0.6f);
  EXPECT_EQ(c.ui->CountCalls("ShowRestart"), 1);
  EXPECT_EQ(cup.animState, kFaceDeath);
}

TEST(CupPosition, EndlessSidesLose) {
  for (float x : {-2.95f, 2.95f, 2.9f}) {
    CupScene c;
    c.Seconds(0.4f);
    c.gc().isInfiniteMode = true;
    c.gc().currentStageBottom = -1000;  // nothing to append
    CupScript& cup = c.cup();
    cup.emitter = nullptr;
    cup.rmy->SetBodyType(RigidbodyType2D::Kinematic);
    cup.gameObject().transform.SetPosition({x, -12.5f});
    c.Frames(1);
    bool out = x < -CupScript::kSideLimit || x > CupScript::kSideLimit;
    EXPECT_EQ(c.gc().isGameover, out) << x;
    EXPECT_NEAR(c.gc().recordableCupPosition, 12.5f, 0.01f);
    EXPECT_EQ(c.ui->infiniteModeHeight.text(), "12m");
  }
}

TEST(CupRest, WinsAfterMoreThanASecondAsleepOnTheGoal) {
  CupScene c;
  c.Seconds(0.4f);
  CupScript& cup = c.cup();
  cup.rmy->SetBodyType(RigidbodyType2D::Kinematic);
  cup.rmy->SetVelocity({0, 0});
  cup.startEvaluate = true;  // as the bottom trigger sets it on touching the goal
  cup.evalTime = 1;
  // Moving frames keep resetting the timer: awake and going somewhere.
  Transform& at = cup.gameObject().transform;
  for (int i = 0; i < 90; ++i) {
    cup.rmy->WakeUp();
    at.SetPosition(at.position() + Vec2{0.02f, 0});
    c.Frames(1);
  }
  EXPECT_FALSE(c.gc().isGameover);
  EXPECT_FLOAT_EQ(cup.evalTime, CupScript::kRestTime);
  cup.rmy->Sleep();
  c.Frames(59);  // 59 frames asleep: still resting
  EXPECT_FALSE(c.gc().isGameover);
  c.Frames(3);
  EXPECT_TRUE(c.gc().isGameover);
  EXPECT_EQ(cup.animState, kFaceLaugh);
  c.Seconds(0.6f);
  EXPECT_EQ(c.ui->CountCalls("ShowNext"), 1);
}

TEST(CupBottom, GoalContactArmsTheWinAndKnocks) {
  CupScene c;
  c.Seconds(0.4f);
  CupScript& cup = c.cup();
  ASSERT_FALSE(cup.startEvaluate);
  // The plank is not the goal: the cup rests on it unarmed.
  c.Seconds(1);
  EXPECT_FALSE(cup.startEvaluate);
  // Break the plank: the cup falls onto the goal platform.
  c.Tap({0.8f, 0});
  for (int i = 0; i < 240 && !cup.startEvaluate; ++i) c.Frames(1);
  EXPECT_TRUE(cup.startEvaluate);
  AudioSource& knock = *c.play.sound->fxSourceChannels[1];
  EXPECT_EQ(knock.clip, c.play.sound->clipDic.at("bottom").clip);
}

TEST(CupBottom, FeelsTheGoalUnderACupTiltedOnItsCornerButNotOnItsSide) {
  // The test stage's goal is 4 m wide with its top at -2.85. The cup is held still just
  // above it on its lowest floor corner, tilted either way.
  const CupShape shape;
  const float goalTop = -3 + 0.15f, corner = CupBaseWidth(shape) / 2;
  struct Tilt {
    float degrees;
    bool feels;
  };
  // Up to 30 degrees it has landed; lying on its side it has not.
  for (Tilt tilt : {Tilt{0, true}, Tilt{12, true}, Tilt{30, true}, Tilt{-30, true}, Tilt{70, false}, Tilt{-85, false}}) {
    const float degrees = tilt.degrees;
    CupScene c;
    c.Seconds(0.4f);
    CupScript& cup = c.cup();
    ASSERT_FALSE(cup.startEvaluate);
    const float a = degrees * kDeg2Rad;
    // The base's lower corners at (+-corner, -kCupBase); the lower of them sits 5 mm above the goal.
    const float lowest = -corner * std::sin(std::fabs(a)) - kCupBase * std::cos(a);
    Rigidbody2D& body = *cup.rmy;
    body.SetGravityScale(0);
    body.SetVelocity({0, 0});
    body.SetAngularVelocity(0);
    cup.gameObject().transform.SetRotation(a);
    cup.gameObject().transform.SetPosition({0, goalTop + 0.005f - lowest});
    c.Frames(3);
    EXPECT_EQ(cup.startEvaluate, tilt.feels) << degrees << " degrees";
  }
}

TEST(CupRest, KnockedOverOntoTheGoalLosesOnceAtRest) {
  CupScene c(0);  // no spill loses here: only the rest can end it
  // At rest on the plank, off the goal: play goes on however long it rests.
  c.Seconds(3);
  EXPECT_FALSE(c.gc().isGameover);
  // Upside down on the goal no win can come, so it loses.
  CupScript& cup = c.cup();
  const float goalTop = -3 + 0.15f;
  cup.gameObject().transform.SetRotation(kPi);
  cup.gameObject().transform.SetPosition({0, goalTop + CupShape{}.rim() + 0.01f});
  cup.rmy->SetVelocity({0, 0});
  cup.rmy->SetAngularVelocity(0);
  c.Seconds(4);
  EXPECT_FALSE(cup.startEvaluate);
  EXPECT_EQ(c.ui->CountCalls("ShowRestart"), 1);
  EXPECT_EQ(c.ui->CountCalls("ShowNext"), 0);
  EXPECT_EQ(cup.animState, kFaceDeath);
  EXPECT_TRUE(c.gc().lastLoss.tippedOver);
}

TEST(CupRest, AtRestOnWhatNoTapBreaksLosesTheStage) {
  // The test stage with its plank made of grey metal: nothing a tap can do frees the cup.
  StageDef metal = MakeTestStage(0, 60, 90);
  metal.objects[0].flags.isUnbreakable = true;
  for (bool breakable : {true, false}) {
    PlayScene c(std::vector<StageDef>{breakable ? MakeTestStage(0, 60, 90) : metal});
    c.scene->GetService<AudioService>().Configure(true);
    c.Frames(1);
    c.gc().GameStart();
    c.Seconds(1 + 0.5f + CupScript::kStageStuckTime);  // the start lock, the rest, the stuck time
    EXPECT_EQ(c.gc().isGameover, !breakable) << (breakable ? "wood" : "metal");
    c.Seconds(1);
    EXPECT_EQ(c.ui->CountCalls("ShowRestart"), breakable ? 0 : 1);
  }
}

TEST(CupRest, AnAwakeCupHeldInPlaceRestsLikeASleepingOne) {
  // Drops falling back into a landed cup keep waking its body; it has not moved.
  CupScene c;
  c.Seconds(0.4f);
  CupScript& cup = c.cup();
  cup.rmy->SetBodyType(RigidbodyType2D::Kinematic);
  cup.rmy->SetVelocity({0, 0});
  cup.startEvaluate = true;
  cup.evalTime = 1;
  // It has just landed here.
  cup.gameObject().transform.SetPosition(cup.gameObject().transform.position() + Vec2{0.05f, 0});
  int frames = 0;
  for (; frames < 180 && !c.gc().isGameover; ++frames) {
    cup.rmy->WakeUp();
    c.Frames(1);
  }
  EXPECT_TRUE(c.gc().isGameover);
  // Held still for kStillTime, then the second of rest.
  EXPECT_NEAR(frames / 60.0f, CupScript::kStillTime + CupScript::kRestTime, 0.1f);
}

TEST(CupRest, ACupStillMovingOnTheGoalIsJudgedAsItStands) {
  // A cup held on the test stage's goal (4 m wide, top at -2.85) on its lower floor corner
  // and moved so it never rests again. Only one that rested first is judged, two seconds
  // after that rest: landed if it stands within the landed tilt with its weight over the
  // goal, lost if it tips further over past that tilt.
  const CupShape shape;
  const float goalTop = -3 + 0.15f, corner = CupBaseWidth(shape) / 2;
  enum Judged { None, Won, Lost };
  struct Move {
    const char* what;
    float x;                     // where it stands
    float (*tilt)(float t);      // degrees, t seconds after it was first held still
    bool restsFirst;
    Judged judged;
  };
  const Move moves[] = {
      {"rocking upright", 0, [](float t) { return 10 * std::sin(2 * kPi * t); }, true, Won},
      {"balanced on its corner past the landed tilt", 0, [](float t) { return 45 + 4 * std::sin(2 * kPi * t / 2.5f); }, true, None},
      {"tipping over past the landed tilt", 0, [](float t) { return 35 + 15 * t; }, true, Lost},
      {"rocking over the goal's end", 2.15f, [](float t) { return 10 * std::sin(2 * kPi * t); }, true, None},
      {"rocking since it landed, never at rest", 0, [](float t) { return 10 * std::sin(2 * kPi * t); }, false, None},
  };
  for (const Move& m : moves) {
    CupScene c(0);  // no spill loses here
    c.Seconds(0.4f);
    CupScript& cup = c.cup();
    cup.rmy->SetBodyType(RigidbodyType2D::Kinematic);
    cup.startEvaluate = true;  // as the bottom trigger sets it on touching the goal
    int frame = 0;
    auto move = [&](int frames, bool still) {
      for (int i = 0; i < frames; ++i, frame += still ? 0 : 1) {
        const float t = frame / 60.0f, degrees = m.tilt(t), a = degrees * kDeg2Rad;
        const float lowest = -corner * std::sin(std::fabs(a)) - kCupBase * std::cos(a);
        cup.gameObject().transform.SetRotation(a);
        cup.gameObject().transform.SetPosition({m.x, goalTop + 0.005f - lowest});
        cup.rmy->SetVelocity({0, 0});
        cup.rmy->SetAngularVelocity(still ? 0 : (m.tilt(t + 0.01f) - degrees) * kDeg2Rad / 0.01f);
        cup.rmy->WakeUp();
        c.Frames(1);
      }
    };
    if (m.restsFirst) {
      move(20, true);
      ASSERT_GE(cup.sinceRestOnGoal, 0) << m.what;
    }
    const float rested = std::max(cup.sinceRestOnGoal, 0.0f);
    move(static_cast<int>((CupScript::kJudgeAfterRest - rested - 0.1f) * 60), false);
    EXPECT_FALSE(c.gc().isGameover) << m.what << ": judged before its time";
    move(18, false);
    EXPECT_EQ(c.gc().isGameover, m.judged != None) << m.what;
    move(4 * 60, false);
    EXPECT_EQ(c.ui->CountCalls("ShowNext"), m.judged == Won ? 1 : 0) << m.what;
    EXPECT_EQ(c.ui->CountCalls("ShowRestart"), m.judged == Lost ? 1 : 0) << m.what;
    EXPECT_EQ(c.gc().lastLoss.tippedOver, m.judged == Lost) << m.what << ": the card tells a cup over on the goal";
  }
}

TEST(CupSplash, CollisionsSpawnSplashesThatGoAfterThreeSeconds) {
  for (bool splash : {true, false}) {
    CupScene c;
    c.cup().hasSatEffect = splash;
    auto splashes = [&] {
      std::vector<Ref<GameObject>> out;
      for (auto& r : c.scene->roots())
        if (r->IsAlive() && r->name == "CupSplash") out.emplace_back(r.get());
      return out;
    };
    c.Seconds(1.1f);  // past the start lock
    c.Tap({0.8f, 0});  // the plank goes; the cup lands on the goal
    c.Seconds(2);
    auto made = splashes();
    EXPECT_EQ(made.empty(), !splash);
    if (!splash) continue;
    c.cup().hasSatEffect = false;
    c.Seconds(3.1f);
    for (auto& r : made) EXPECT_FALSE(r);
  }
}

}  // namespace
}  // namespace bf
