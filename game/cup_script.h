// The in-game cup: animates the face, counts the liquid inside its outline, watches for
// rest on the goal and for falling out of play, and sends the game-over signal.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/render/sprite.h"

namespace bf {

class FluidEmitter;
class FluidParticleRenderer;
class FluidSolver;
class PolygonCollider2D;
class Rigidbody2D;
class SpriteRenderer;
class Physics2DEventReceiver;

// Face animation keys.
inline constexpr const char* kFaceBasic = "cupFaceBasic";
inline constexpr const char* kFaceDeath = "cupFaceDeath";
inline constexpr const char* kFaceDrop = "cupFaceDrop";
inline constexpr const char* kFaceDropFar = "cupFaceDropFar";
inline constexpr const char* kFaceIrritancy = "cupFaceIrritancy";
inline constexpr const char* kFaceLaugh = "cupFaceLaugh";

class CupScript : public Copyable<CupScript> {
 public:
  static constexpr int kParticles = 100;
  static constexpr float kFaceFrameTime = 0.1f;
  static constexpr float kMinAnimTime = 0.3f;
  static constexpr float kRestTime = 1.0f;
  static constexpr float kFirstRestTime = 5.0f;
  static constexpr float kFallSpeed = -1.0f;
  static constexpr float kFallFastSpeed = -4.0f;
  static constexpr float kSideLimit = 2.92f;
  static constexpr float kLookAhead = 5.0f;
  static constexpr float kHardLanding = 3.0f;  // metres a second of impact: the splash is heard
  static constexpr float kStillDrift = 0.01f;  // m: a cup that stays this close to one place
  static constexpr float kStillTurn = 0.02f;   // rad: and turns no more than this
  static constexpr float kStillTime = 0.3f;    // s: for this long rests like a sleeping one
  static constexpr float kStuckTime = 2.0f;    // s: at rest on what no tap breaks ends a run
  // ...or a stage, once the replay button has pulsed over it a while (after 3 s).
  static constexpr float kStageStuckTime = 6.0f;
  // A cup that rested on the goal and still rocks there this long after (balanced on a
  // corner, rocked by its sloshing liquid) is judged as it stands, so the result never
  // keeps the player waiting; an ordinary landing has won a second after its rest.
  static constexpr float kJudgeAfterRest = 2.0f;
  static constexpr float kLandedTilt = 30 * kDeg2Rad;  // standing on the goal within this counts as landed
  static constexpr float kTipSpin = 0.2f;  // rad/s further over: tipping, not balancing

  // Authored.
  Ref<FluidEmitter> emitter;
  Ref<FluidParticleRenderer> prenderer;
  Ref<PolygonCollider2D> cupShape;
  Ref<GameObject> emitterParent;
  FluidSolver* solver = nullptr;  // the scene's liquid (owned by the liquid service)
  Ref<Physics2DEventReceiver> bottomEventReceiver;

  int oldCount = 0;
  Ref<SpriteRenderer> eye;
  Template effect;           // splash on collisions (authored)
  bool hasSatEffect = false;  // authored
  Ref<Rigidbody2D> rmy;
  float evalTime = kFirstRestTime;
  bool startEvaluate = false;
  float restOffBottom = 0;  // asleep without the bottom on the goal, seconds
  float sinceRestOnGoal = -1;  // since it first rested after touching the goal; -1 before
  float restStuck = 0;      // at rest off the goal with nothing left to break under it, seconds
  Vec2 stillAt;             // where the cup has held still since stillFor began
  float stillTurn = 0;
  float stillFor = 0;
  std::string animState;
  float minAnimTimeGuarranty = 0;
  float animStack = 0;
  int currentFaceFrame = 0;
  std::vector<Sprite> currentFaceSprite;

  void OnCreate() override;
  void OnStart() override;
  void Update() override;
  void OnCollisionEnter(const Collision& c) override;
  void RemapRefs(const RefRemap& m) override;

  void CheckParticles();
  void CheckAndSetAnim(const std::string& animkey);
  void UpdateEye();
  void RunCup() {}

  // The number of the solver's particles inside the outline (what CheckParticles reports).
  int CountInside() const;
  // Asleep, or held in one place for kStillTime (what the rest on the goal waits for);
  // called once a frame.
  bool UpdateResting(const Rigidbody2D& body, float dt);
  // Whether a wall or the rim lies against the goal (a cup knocked over onto it).
  bool LiesOnGoal();
  // How a cup still moving on the goal kJudgeAfterRest after its first rest there is
  // judged: landed while it stands within kLandedTilt with its weight over the goal (it
  // stays there whichever way it rocks), lost while it tips further over past that tilt
  // (it will not stand again), and not yet otherwise (balanced still on a corner, in the air).
  enum class Standing { NotYet, Landed, TipsOver };
  Standing JudgeStanding();
  // Whether a tap could still let the cup fall: something breakable holds it up, itself or
  // under free pieces it rests on, or a moving piece carries it.
  bool HeldByWhatBreaks() const;

 private:
  Routine StartCup();
  void UpdateStuck(bool resting, float dt);
  // Points along the outline of every solid piece, in the world.
  std::vector<Vec2> WallPoints();
  void OnBottomTouched(const Collision& c);
};

// Hands the cup's 100 fill positions to its emitter.
class CupFillups : public Copyable<CupFillups> {
 public:
  std::vector<Vec3> fillups = std::vector<Vec3>(CupScript::kParticles);
  Ref<FluidEmitter> myEmm;

  void OnCreate() override;
  void RemapRefs(const RefRemap& m) override;
};

}  // namespace bf
