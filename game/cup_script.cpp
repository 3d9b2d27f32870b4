#include "game/cup_script.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/fluid/fluid_emitter.h"
#include "engine/fluid/fluid_renderer.h"
#include "engine/fluid/fluid_world.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "game/camera_control.h"
#include "game/game_control.h"
#include "game/kill_in_sec.h"
#include "game/physics2d_event_receiver.h"
#include "game/sound_control.h"
#include "game/stage_space.h"
#include "ui/hud/ui_control.h"

namespace bf {

void CupScript::RemapRefs(const RefRemap& m) {
  emitter.Remap(m);
  prenderer.Remap(m);
  cupShape.Remap(m);
  emitterParent.Remap(m);
  bottomEventReceiver.Remap(m);
  eye.Remap(m);
  rmy.Remap(m);
}

void CupScript::OnCreate() {
  GameObject* eyeObj = gameObject().Find("Eye");
  eye = eyeObj ? eyeObj->GetComponent<SpriteRenderer>() : nullptr;
  if (Physics2DEventReceiver* bottom = bottomEventReceiver.Get()) {
    Ref<CupScript> self(this);
    bottom->onTriggerEnter = [self](const Collision& c) {
      if (self) self->OnBottomTouched(c);
    };
  }
  solver = &scene().GetService<FluidWorld>().solver();
  rmy = gameObject().GetComponent<Rigidbody2D>();
  if (Rigidbody2D* body = rmy.Get()) {
    body->SetGravityScale(GameControl::GRAVITY_SCALE);
    Vec2 com = body->centerOfMass();
    body->SetCenterOfMass({0, com.y});
  }
}

void CupScript::OnBottomTouched(const Collision& c) {
  GameObject* other = c.other.Get();
  if (!other) return;
  if (other->layer != LayerMask::NameToLayer("OBJ_GOAL")) return;
  SoundControl::PlayFxSound("bottom");
  startEvaluate = true;
}

void CupScript::OnStart() { StartRoutine(StartCup()); }

Routine CupScript::StartCup() {
  if (GameObject* holder = emitterParent.Get()) {
    holder->SetActive(true);
    if (FluidRenderer* fluid = CameraControl::fluidRenderer.Get())
      fluid->particleRenderers = {prenderer};
  }
  CheckAndSetAnim(kFaceBasic);
  co_await GameControl::wfInstance;
}

void CupScript::CheckAndSetAnim(const std::string& animkey) {
  if (animState == animkey || animState == kFaceDeath || animState == kFaceLaugh ||
      minAnimTimeGuarranty > 0)
    return;
  animState = animkey;
  currentFaceFrame = 0;
  minAnimTimeGuarranty = kMinAnimTime;
  currentFaceSprite.clear();
  ResourceControl* res = ResourceControl::_instance;
  if (!res) return;
  const std::string key = DataControl::USER_DATA.currentFace.value_or("");
  const Faces* face = res->GetFace(key);
  if (face) currentFaceSprite = face->GetSprites(animkey);
}

void CupScript::UpdateEye() {
  animStack += scene().time.deltaTime;
  if (animStack < kFaceFrameTime) return;
  animStack = 0;
  ++currentFaceFrame;
  if (currentFaceFrame >= static_cast<int>(currentFaceSprite.size())) currentFaceFrame = 0;
  if (eye && !currentFaceSprite.empty()) eye->sprite = currentFaceSprite[currentFaceFrame];
}

void CupScript::Update() {
  GameControl* gc = GameControl::_instance;
  const float dt = scene().time.deltaTime;
  UpdateEye();

  Rigidbody2D* body = rmy.Get();
  const bool resting = body && UpdateResting(*body, dt);
  if (startEvaluate) {
    evalTime -= dt;
    if (sinceRestOnGoal >= 0)
      sinceRestOnGoal += dt;
    else if (resting)
      sinceRestOnGoal = 0;
    bool settled = false;
    if (body && !resting)
      evalTime = kRestTime;
    else
      settled = evalTime < 0;
    const Standing late = sinceRestOnGoal > kJudgeAfterRest && !settled ? JudgeStanding() : Standing::NotYet;
    if (settled || late == Standing::Landed) {
      if (gc) gc->CheckGameOver(true);
      CheckAndSetAnim(kFaceLaugh);
      return;
    }
    if (late == Standing::TipsOver) {
      CheckAndSetAnim(kFaceDeath);
      if (gc) gc->CheckTippedOver();
    }
  }
  // Knocked over onto the goal, it can never stand on its bottom again: the stage is lost
  // rather than left without an end.
  if (!startEvaluate && resting) {
    restOffBottom += dt;
    if (restOffBottom > kRestTime && gc && LiesOnGoal()) {
      CheckAndSetAnim(kFaceDeath);
      gc->CheckTippedOver();
    }
  } else {
    restOffBottom = 0;
  }
  if (minAnimTimeGuarranty > 0) minAnimTimeGuarranty -= dt;

  const float vy = body ? body->velocity().y : 0;
  if (vy < kFallFastSpeed)
    CheckAndSetAnim(kFaceDropFar);
  else if (vy < kFallSpeed)
    CheckAndSetAnim(kFaceDrop);
  else
    CheckAndSetAnim(kFaceBasic);

  CheckParticles();
  if (!gc) return;

  const Vec2 pos = gameObject().transform.position();
  if (gc->isInfiniteMode) {
    if (pos.y < gc->currentStageBottom + kLookAhead) gc->RequestNextStageForInfinite();
    if (!gc->isGameover) {
      gc->CheckpointToNext(pos.y);
      gc->recordableCupPosition = std::fabs(pos.y);
      if (UIControl* ui = UIControl::_instance)
        ui->infiniteModeHeight = std::to_string(static_cast<int>(std::fabs(pos.y))) + "m";
      gc->RequestInfiniteModeIndicator();
    }
    UpdateStuck(resting, dt);
    if (pos.x < -kSideLimit || pos.x > kSideLimit) {
      CheckAndSetAnim(kFaceDeath);
      gc->CheckGameOver(false);
    }
  } else {
    // Once it has touched the goal the goal's rules judge it.
    if (!startEvaluate) UpdateStuck(resting, dt);
    if (pos.y < gc->currentStageBottom) {
      CheckAndSetAnim(kFaceDeath);
      gc->CheckGameOver(false);
    }
  }
}

bool CupScript::UpdateResting(const Rigidbody2D& body, float dt) {
  // Drops of a splash falling back into the cup wake its body again and again although it
  // no longer goes anywhere: a cup that has held its place a moment counts as asleep.
  const Vec2 at = gameObject().transform.position();
  const float turn = gameObject().transform.rotation();
  if ((at - stillAt).Length() > kStillDrift || std::fabs(turn - stillTurn) > kStillTurn) {
    stillAt = at;
    stillTurn = turn;
    stillFor = 0;
  } else {
    stillFor += dt;
  }
  return body.IsSleeping() || stillFor >= kStillTime;
}

// A cup come to rest where no tap can free it (a wide cup across two metal ledges, one
// hooked by its mouth on a wall's top) ends the run with its depth, or the stage, instead
// of leaving it there for good.
void CupScript::UpdateStuck(bool resting, float dt) {
  GameControl* gc = GameControl::_instance;
  const bool playing = gc && gc->isGamePlayable && !gc->isGameover && gc->gamestartTimer <= 0;
  restStuck = playing && resting && !HeldByWhatBreaks() ? restStuck + dt : 0;
  if (restStuck > (gc && gc->isInfiniteMode ? kStuckTime : kStageStuckTime)) {
    CheckAndSetAnim(kFaceDeath);
    gc->CheckGameOver(false);
  }
}

bool CupScript::HeldByWhatBreaks() const {
  const Rigidbody2D* cup = rmy.Get();
  if (!cup) return false;
  const int breakable = LayerMask::NameToLayer("OBJ_BREAKABLE");
  std::vector<const Rigidbody2D*> seen{cup}, open{cup};
  while (!open.empty()) {
    const Rigidbody2D* at = open.back();
    open.pop_back();
    for (Collider2D* c : Physics2D::Touching(*at)) {
      if (c->gameObject().layer == breakable) return true;
      const Rigidbody2D* rb = c->attachedRigidbody();
      if (!rb || rb->bodyType() == RigidbodyType2D::Static) continue;
      if (rb->bodyType() == RigidbodyType2D::Kinematic) return true;
      if (std::find(seen.begin(), seen.end(), rb) != seen.end()) continue;
      seen.push_back(rb);
      open.push_back(rb);
    }
  }
  return false;
}

std::vector<Vec2> CupScript::WallPoints() {
  std::vector<Vec2> out;
  for (PolygonCollider2D* wall : gameObject().GetComponentsInChildren<PolygonCollider2D>()) {
    if (wall->isTrigger()) continue;
    const std::vector<Vec2>& pts = wall->points();
    const Transform& t = wall->gameObject().transform;
    for (size_t i = 0; i < pts.size(); ++i) {
      Vec2 a = t.TransformPoint(pts[i] + wall->offset());
      Vec2 b = t.TransformPoint(pts[(i + 1) % pts.size()] + wall->offset());
      out.push_back(a);
      out.push_back((a + b) * 0.5f);
    }
  }
  return out;
}

namespace {
constexpr float kReach = 0.03f;  // a resting contact, not a near miss
}  // namespace

bool CupScript::LiesOnGoal() {
  const int goal = LayerMask::GetMask("OBJ_GOAL");
  for (Vec2 p : WallPoints())
    if (Physics2D::OverlapCircle(p, kReach, goal)) return true;
  return false;
}

CupScript::Standing CupScript::JudgeStanding() {
  const Rigidbody2D* body = rmy.Get();
  if (!body) return Standing::NotYet;
  const int goal = LayerMask::GetMask("OBJ_GOAL");
  bool touches = false;
  float lowest = 1e9f;
  for (Vec2 p : WallPoints()) {
    lowest = std::min(lowest, p.y);
    touches = touches || Physics2D::OverlapCircle(p, kReach, goal);
  }
  if (!touches) return Standing::NotYet;
  const float tilt = std::remainder(gameObject().transform.rotation(), 2 * kPi);
  if (std::fabs(tilt) > kLandedTilt)
    return tilt * body->angularVelocity() > kTipSpin * std::fabs(tilt) ? Standing::TipsOver : Standing::NotYet;
  // Under its centre of mass, just below its lowest point, lies the goal: it cannot tip off.
  const Vec2 com = body->worldCenterOfMass();
  return Physics2D::OverlapPoint({com.x, lowest - kReach}, goal) ? Standing::Landed : Standing::NotYet;
}

int CupScript::CountInside() const {
  const FluidEmitter* e = emitter.Get();
  const PolygonCollider2D* shape = cupShape.Get();
  if (!solver || !e || !shape) return 0;
  // The cup's 100 slots of the liquid, emitted or not: a slot outside the outline is spilt.
  int outside = 0;
  for (const Vec2& p : e->positions())
    if (!shape->OverlapPoint(p)) ++outside;
  return kParticles - outside;
}

void CupScript::CheckParticles() {
  const FluidEmitter* e = emitter.Get();
  if (!e || !e->gameObject().activeInHierarchy()) return;
  const int count = CountInside();
  if (count == oldCount) return;
  oldCount = count;
  GameControl* gc = GameControl::_instance;
  // Once the result is decided the gauge and stars hold at the water it was judged on, so
  // the card over them and the gauge tell the same figure.
  const bool held = gc && gc->isGameover && gc->resultDecided;
  if (UIControl* ui = UIControl::_instance; ui && !held) {
    ui->ParticlesLeft(count, kParticles);
    ui->RefreshStars(count, kParticles);
  }
  if (gc) {
    gc->waterInCup = count;
    if (count < gc->minWaterDesired) {
      gc->CheckGameOver(false);
      CheckAndSetAnim(kFaceDeath);
    }
  }
  CheckAndSetAnim(kFaceIrritancy);
}

void CupScript::OnCollisionEnter(const Collision& c) {
  // A hard landing is heard: the liquid slaps against the walls.
  const Vec2 v = c.relativeVelocity;
  if (v.x * v.x + v.y * v.y > kHardLanding * kHardLanding) SoundControl::PlayFxSound("splash");
  if (!hasSatEffect || c.contacts.empty() || !effect.build) return;
  Scene& s = scene();
  GameObject* fx = s.Instantiate(effect, nullptr);
  fx->AddComponent<killInSec>();
  Vec2 at = c.contacts.front();
  SetWorldPoint3(*fx, {at.x + s.random.Range(-0.3f, 0.3f), at.y, 0});
  fx->transform.localScale = fx->transform.localScale * s.random.Range(0.3f, 0.7f);
  fx->transform.z -= 1;  // in front of what it hit
}

void CupFillups::RemapRefs(const RefRemap& m) { myEmm.Remap(m); }

void CupFillups::OnCreate() {
  CupScript* cup = gameObject().GetComponent<CupScript>();
  myEmm = cup ? cup->emitter : Ref<FluidEmitter>();
  if (FluidEmitter* e = myEmm.Get()) e->cupPos = fillups;
}

}  // namespace bf
