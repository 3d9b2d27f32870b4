#include "ui/hud/play_hints.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "data/data_control.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/platform/kv_store.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "game/cup_script.h"
#include "game/game_control.h"
#include "game/rope_solver.h"
#include "game/distance_joint_solver.h"
#include "game/stage_control.h"
#include "game/stage_looks.h"
#include "game/stage_object_setter.h"

namespace bf {

namespace {

UserData& User() { return DataControl::USER_DATA; }

void Show(const Ref<GameObject>& o, bool on) {
  if (o && o->activeSelf() != on) o->SetActive(on);
}

bool OnScreen(Vec2 p, Vec2 screen) { return p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y; }

// The first piece a tap breaks, nearest the cup's side of the stage (the top).
GameObject* FirstBreakable(GameObject& stage) {
  const int breakable = StageLayer(kLayerBreakable);
  GameObject* best = nullptr;
  for (StageObjectSetter* s : stage.GetComponentsInChildren<StageObjectSetter>())
    if (s->gameObject().layer == breakable && s->gameObject().IsAlive())
      if (!best || s->gameObject().transform.position().y > best->transform.position().y) best = &s->gameObject();
  return best;
}

bool AnyBreakable(GameObject& stage) { return FirstBreakable(stage) != nullptr; }

}  // namespace

std::vector<std::string> UI_playHints::KindsIn(const GameObject& stage) {
  std::vector<std::string> kinds;
  auto add = [&](const char* k) {
    if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
  };
  auto& root = const_cast<GameObject&>(stage);
  for (StageObjectSetter* s : root.GetComponentsInChildren<StageObjectSetter>()) {
    if (s->isGoal) continue;
    if (s->isUnbreakable) add("unbreakable");
    if (s->isFloatingObject) add("floating");
    if (s->isAntiGravity) add("antigravity");
  }
  for (StageLookRenderer* r : root.GetComponentsInChildren<StageLookRenderer>())
    if (r->look == StageLook::Balloon) add("balloon");
  if (!root.GetComponentsInChildren<JointRopeSolver>().empty() ||
      !root.GetComponentsInChildren<DistanceJointSolver>().empty())
    add("rope");
  return kinds;
}

std::string UI_playHints::IntroLine(const std::string& kind) {
  if (kind == "unbreakable") return "Grey metal stays: a tap can't break it";
  if (kind == "floating") return "Floating platforms glide to and fro";
  if (kind == "rope") return "Ropes swing and hold what hangs on them";
  if (kind == "balloon") return "Balloons float up and lift what they hold";
  if (kind == "antigravity") return "These pieces fall up, not down";
  return "";
}

bool UI_playHints::handShown() const { return hand && hand->gameObject().activeSelf(); }
bool UI_playHints::introShown() const { return intro && intro->activeSelf(); }
bool UI_playHints::arrowShown() const { return goalArrow && goalArrow->gameObject().activeSelf(); }

std::vector<std::string> UI_playHints::Seen() const {
  std::vector<std::string> seen;
  DataControl* data = DataControl::_instance;
  if (!data || !data->store()) return seen;
  std::stringstream in(data->store()->GetString(kIntrosKey, ""));
  for (std::string k; std::getline(in, k, ',');)
    if (!k.empty()) seen.push_back(k);
  return seen;
}

void UI_playHints::Remember(const std::vector<std::string>& kinds) {
  DataControl* data = DataControl::_instance;
  if (!data || !data->store()) return;
  std::string text;
  for (const auto& k : kinds) text += (text.empty() ? "" : ",") + k;
  data->store()->Set(kIntrosKey, text);
}

void UI_playHints::OnPlayStart(StageControl& stage) {
  GameControl* gc = GameControl::_instance;
  earlySeen_ = gc ? gc->earlyTaps : 0;
  breaksAtStart_ = gc ? gc->breaks : 0;
  stuck_ = 0;
  readyAfter_ = 0;
  introLeft_ = 0;
  handTarget_ = {};
  goalSeen_ = true;
  if (!gc || gc->isInfiniteMode) return;

  // New kinds of piece: a line each (two at most), remembered at once.
  std::vector<std::string> seen = Seen(), lines;
  for (const std::string& kind : KindsIn(stage.gameObject()))
    if (std::find(seen.begin(), seen.end(), kind) == seen.end()) {
      seen.push_back(kind);
      if (lines.size() < 2) lines.push_back(IntroLine(kind));
    }
  if (!lines.empty()) {
    Remember(seen);
    std::string text = lines[0];
    if (lines.size() > 1) text += "\n" + lines[1];
    if (UIText* t = introText.Get()) t->text = text;
    introLeft_ = kIntroTime;
  }
  // Stage 1 until its first win: the hand shows what to tap.
  if (User().lastTryStage == 0 && User().GetProgress(0) <= 0) handTarget_ = FirstBreakable(stage.gameObject());
  // A goal below the screen at the start gets the arrow.
  if (GameObject* goal = stage.goalObjPoint.Get())
    if (Camera* cam = Camera::main()) {
      RenderService& render = scene().GetService<RenderService>();
      const Vec2 screen{static_cast<float>(render.screenWidth()), static_cast<float>(render.screenHeight())};
      goalSeen_ = OnScreen(cam->WorldToScreenPoint(goal->transform.position()), screen);
    }
}

void UI_playHints::Update() {
  const float dt = scene().time.unscaledDeltaTime;
  time_ += dt;
  GameControl* gc = GameControl::_instance;
  StageControl* stage = gc ? gc->runningStage.Get() : nullptr;
  const bool playing = gc && stage && gc->isGamePlayable;
  if (playing && (!playing_ || stage != stage_.Get())) OnPlayStart(*stage);
  playing_ = playing;
  stage_ = stage;

  UpdateReady(dt);
  if (introLeft_ > 0 && playing) introLeft_ -= dt;
  Show(intro, playing && introLeft_ > 0);
  UpdateHand(time_);
  UpdateStuck(dt, time_);
  UpdateArrow();
}

void UI_playHints::UpdateReady(float dt) {
  GameControl* gc = GameControl::_instance;
  const bool locked = playing_ && gc && gc->gamestartTimer > 0;
  if (locked) {
    if (UIImage* f = readyFill.Get()) f->fillAmount = std::clamp(1 - gc->gamestartTimer / GameControl::kStartLock, 0.0f, 1.0f);
    if (gc->earlyTaps > earlySeen_) {
      // A tap too early is not lost without a word.
      earlySeen_ = gc->earlyTaps;
      punch_ = 0.25f;
      if (UIText* t = readyText.Get()) t->text = "wait for it...";
    } else if (UIText* t = readyText.Get(); t && punch_ <= 0 && t->text != "wait for it...") {
      t->text = "get ready...";
    }
    readyAfter_ = 0.6f;
  } else if (readyAfter_ > 0) {
    readyAfter_ -= dt;
    if (UIImage* f = readyFill.Get()) f->fillAmount = 1;
    if (UIText* t = readyText.Get()) t->text = "go!";
  }
  if (punch_ > 0) punch_ -= dt;
  if (ready) {
    const float s = 1 + std::max(0.0f, punch_) * 0.6f;
    ready->transform.localScale = {s, s};
  }
  Show(ready, locked || (playing_ && readyAfter_ > 0));
}

void UI_playHints::UpdateHand(float t) {
  GameControl* gc = GameControl::_instance;
  GameObject* target = handTarget_.Get();
  const bool show = target && playing_ && gc && gc->gamestartTimer <= 0 && !gc->isGameover &&
                    target->layer == StageLayer(kLayerBreakable);
  if (hand) {
    Show(Ref<GameObject>(&hand->gameObject()), show);
    if (show)
      if (Camera* cam = Camera::main()) {
        // The fingertip rests on the piece and taps at it.
        const Vec2 at = cam->WorldToScreenPoint(target->transform.position());
        const float bob = std::fabs(std::sin(t * 4.0f)) * 24.0f;
        hand->gameObject().transform.SetPosition(at + Vec2{0, -bob});
      }
  }
  if (!show && target && target->layer != StageLayer(kLayerBreakable)) handTarget_ = {};  // broken: done
}

void UI_playHints::UpdateStuck(float dt, float t) {
  GameControl* gc = GameControl::_instance;
  StageControl* stage = stage_.Get();
  CupScript* cup = stage ? stage->currentCup.Get() : nullptr;
  Rigidbody2D* body = cup ? cup->rmy.Get() : nullptr;
  const bool still = playing_ && gc && !gc->isGameover && !gc->isInfiniteMode && gc->gamestartTimer <= 0 && body &&
                     !body->IsAwake();
  // Stuck, not waiting for a first tap: nothing is left to break, or a break did not help.
  const bool hopeless = stage && (!AnyBreakable(stage->gameObject()) || gc->breaks > breaksAtStart_);
  stuck_ = still && hopeless ? stuck_ + dt : 0;
  GameObject* replay = replayButton.Get();
  if (!replay) return;
  if (stuckPulse()) {
    const float s = 1 + 0.14f * std::fabs(std::sin(t * 5.0f));
    replay->transform.localScale = {s, s};
    pulsing_ = true;
  } else if (pulsing_) {
    replay->transform.localScale = {1, 1};
    pulsing_ = false;
  }
}

void UI_playHints::UpdateArrow() {
  bool show = false;
  StageControl* stage = stage_.Get();
  GameObject* goal = stage ? stage->goalObjPoint.Get() : nullptr;
  Camera* cam = Camera::main();
  if (playing_ && !goalSeen_ && goal && cam && goalArrow) {
    RenderService& render = scene().GetService<RenderService>();
    const Vec2 screen{static_cast<float>(render.screenWidth()), static_cast<float>(render.screenHeight())};
    const Vec2 at = cam->WorldToScreenPoint(goal->transform.position());
    if (OnScreen(at, screen)) {
      goalSeen_ = true;  // it came into view: the arrow has done its work
    } else {
      show = true;
      // Along the edge the goal lies beyond, a little inside it.
      const float margin = 90 * screen.y / 1920;
      const Vec2 clamped{std::clamp(at.x, margin, screen.x - margin), std::clamp(at.y, margin, screen.y - margin)};
      goalArrow->gameObject().transform.SetPosition(clamped);
      goalArrow->gameObject().transform.localRotation =
          std::atan2(at.y - clamped.y, at.x - clamped.x) + 1.5708f;  // the art points down
    }
  }
  if (goalArrow) Show(Ref<GameObject>(&goalArrow->gameObject()), show);
}

void UI_playHints::RemapRefs(const RefRemap& m) {
  hand.Remap(m);
  intro.Remap(m);
  introText.Remap(m);
  ready.Remap(m);
  readyFill.Remap(m);
  readyText.Remap(m);
  replayButton.Remap(m);
  goalArrow.Remap(m);
  stage_.Remap(m);
  handTarget_.Remap(m);
}

}  // namespace bf
