#include "ui/hud/play_hints.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <sstream>

#include "data/data_control.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/platform/kv_store.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite.h"
#include "game/camera_control.h"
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

// How far the camera has still to go to what it follows: a stage starts with the camera
// where the last one left it, and it catches up over a few frames.
Vec2 CameraLag() {
  CameraControl* rig = CameraControl::_instance;
  GameObject* target = rig ? rig->target.Get() : nullptr;
  if (!target) return {};
  return {0, target->transform.position().y - rig->gameObject().transform.position().y};
}

// Where a world point shows once the camera has caught up.
Vec2 SettledScreenPoint(const Camera& cam, Vec2 world) { return cam.WorldToScreenPoint(world - CameraLag()); }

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

// The world box a shape is drawn in (empty without one).
Rect ShapeBox(const ShapeRenderer& r) {
  const Affine2 m = r.gameObject().transform.WorldMatrix();
  if (r.kind == ShapeRenderer::Kind::Circle) {
    const Vec2 c = m.Apply(r.center);
    const Vec2 scale = m.LossyScale();
    const float radius = r.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    return {c.x - radius, c.y - radius, 2 * radius, 2 * radius};
  }
  std::vector<Vec2> points;
  for (const auto& polygon : r.polygons)
    for (Vec2 p : polygon) points.push_back(m.Apply(p));
  return points.empty() ? Rect{} : BoundsOf(points);
}

bool Inside(const Rect& a, const Rect& b) {
  constexpr float kSlack = 0.01f;
  return a.w > 0 && a.x >= b.x - kSlack && a.y >= b.y - kSlack && a.x + a.w <= b.x + b.w + kSlack &&
         a.y + a.h <= b.y + b.h + kSlack;
}

float Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// A piece drawn inside the goal's outline (the post a balloon is tied to) is not in sight.
bool HiddenByGoal(StageObjectSetter& piece, const std::vector<Rect>& goals) {
  auto* shape = piece.gameObject().GetComponent<ShapeRenderer>();
  if (!shape) return false;
  const Rect box = ShapeBox(*shape);
  return std::any_of(goals.begin(), goals.end(), [&](const Rect& g) { return Inside(box, g); });
}

Rect Union(const Rect& a, const Rect& b) {
  const Vec2 c[4] = {{a.x, a.y}, {a.x + a.w, a.y + a.h}, {b.x, b.y}, {b.x + b.w, b.y + b.h}};
  return BoundsOf(c);
}

// Where a piece hung from a fixed point can swing: let go at rest, it never rises above where
// it starts, and it sweeps as far to the other side of its pin.
Rect SwingBox(const DistanceJointSolver& swing) {
  GameObject* pin = swing.fixedPoint.Get();
  auto* shape = swing.gameObject().GetComponent<ShapeRenderer>();
  if (!pin || !shape) return {};
  const Rect box = ShapeBox(*shape);
  if (box.w <= 0) return {};
  const Vec2 f = pin->transform.position();
  float reach = 0, side = 0;
  for (Vec2 c : {Vec2{box.x, box.y}, Vec2{box.x + box.w, box.y}, Vec2{box.x, box.y + box.h},
                 Vec2{box.x + box.w, box.y + box.h}}) {
    reach = std::max(reach, Distance(c, f));
    side = std::max(side, std::fabs(c.x - f.x));
  }
  const float top = box.y + box.h;
  if (top > f.y) side = reach;  // over its pin: it passes level with it, at full reach
  return {f.x - side, f.y - reach, 2 * side, std::max(top, f.y) - (f.y - reach)};
}

// What the stage draws, as screen boxes: where everything is at the start (the cup, its
// pieces, the goal), and where things will pass (a floating piece's way, ropes and rods,
// the sweep of a pendulum).
struct Drawn {
  std::vector<Rect> now, ways;
};

// The boxes are where they show once the camera has caught up.
Drawn DrawnOnScreen(GameObject& stage, const Camera& cam) {
  auto screen = [&cam](std::vector<Rect>& into, const Rect& w) {
    if (w.w <= 0 || w.h <= 0) return;
    const Vec2 c[2] = {SettledScreenPoint(cam, {w.x, w.y}), SettledScreenPoint(cam, {w.x + w.w, w.y + w.h})};
    into.push_back(BoundsOf(c));
  };
  Drawn out;
  for (ShapeRenderer* r : stage.GetComponentsInChildren<ShapeRenderer>()) {
    const Rect box = ShapeBox(*r);
    screen(out.now, box);
    auto* piece = r->gameObject().GetComponent<StageObjectSetter>();
    if (piece && piece->isFloatingObject) {
      const Vec2 at = r->gameObject().transform.position();
      Rect way = box;
      for (Vec2 to : {piece->floatFrom, piece->floatTo})
        way = Union(way, {box.x + to.x - at.x, box.y + to.y - at.y, box.w, box.h});
      screen(out.ways, way);
    }
  }
  for (SpriteRenderer* r : stage.GetComponentsInChildren<SpriteRenderer>()) screen(out.now, r->bounds());
  for (LineRenderer* r : stage.GetComponentsInChildren<LineRenderer>()) {
    std::vector<Vec2> points;
    for (const Vec3& p : r->positions)
      points.push_back(r->useWorldSpace ? Vec2{p.x, p.y} : r->gameObject().transform.TransformPoint({p.x, p.y}));
    if (points.empty()) continue;
    const Rect line = BoundsOf(points);
    const float half = std::max(r->startWidth, r->endWidth) / 2;
    screen(out.ways, {line.x - half, line.y - half, line.w + 2 * half, line.h + 2 * half});
  }
  for (DistanceJointSolver* swing : stage.GetComponentsInChildren<DistanceJointSolver>()) screen(out.ways, SwingBox(*swing));
  return out;
}

float Covered(const Rect& card, const std::vector<Rect>& boxes) {
  float sum = 0;
  for (const Rect& b : boxes) sum += Overlap(card, b);
  return sum;
}

}  // namespace

std::vector<std::string> UI_playHints::KindsIn(const GameObject& stage) {
  std::vector<std::string> kinds;
  auto add = [&](const char* k) {
    if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
  };
  auto& root = const_cast<GameObject&>(stage);
  std::vector<Rect> goals;
  for (StageObjectSetter* s : root.GetComponentsInChildren<StageObjectSetter>())
    if (s->isGoal)
      if (auto* shape = s->gameObject().GetComponent<ShapeRenderer>()) goals.push_back(ShapeBox(*shape));
  for (StageObjectSetter* s : root.GetComponentsInChildren<StageObjectSetter>()) {
    if (s->isGoal || HiddenByGoal(*s, goals)) continue;
    if (s->isUnbreakable) add("unbreakable");
    if (s->isFloatingObject) add("floating");
    if (s->isAntiGravity) add("antigravity");
  }
  for (StageLookRenderer* r : root.GetComponentsInChildren<StageLookRenderer>())
    if (r->look == StageLook::Balloon) add("balloon");
  // A balloon's string is told with the balloon.
  auto onBalloon = [](Component* c) {
    auto* look = c->gameObject().GetComponent<StageLookRenderer>();
    return look && look->look == StageLook::Balloon;
  };
  for (JointRopeSolver* r : root.GetComponentsInChildren<JointRopeSolver>())
    if (!onBalloon(r)) add("rope");
  for (DistanceJointSolver* r : root.GetComponentsInChildren<DistanceJointSolver>())
    if (!onBalloon(r)) add("rope");
  return kinds;
}

std::string UI_playHints::IntroLine(const std::string& kind) {
  if (kind == "unbreakable") return "Grey metal stays: a tap can't break it";
  if (kind == "floating") return "Floating platforms glide to and fro";
  if (kind == "rope") return "Tap as the swing passes under the cup";
  if (kind == "balloon") return "Balloons float on a string: tap to pop";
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

  // New kinds of piece: a line each (two at most), remembered at once; a kind past the two
  // waits for a later stage, so every kind is told once.
  std::vector<std::string> seen = Seen(), lines;
  for (const std::string& kind : KindsIn(stage.gameObject()))
    if (lines.size() < 2 && std::find(seen.begin(), seen.end(), kind) == seen.end()) {
      seen.push_back(kind);
      lines.push_back(IntroLine(kind));
    }
  if (!lines.empty()) {
    Remember(seen);
    std::string text = lines[0];
    if (lines.size() > 1) text += "\n" + lines[1];
    if (UIText* t = introText.Get()) t->text = text;
    introLeft_ = kIntroTime;
    PlaceIntro(stage.gameObject());
  }
  // Stage 1 until its first win: the hand shows what to tap.
  if (User().lastTryStage == 0 && User().GetProgress(0) <= 0) handTarget_ = FirstBreakable(stage.gameObject());
  // A goal below the screen at the start gets the arrow.
  if (GameObject* goal = stage.goalObjPoint.Get())
    if (Camera* cam = Camera::main()) {
      RenderService& render = scene().GetService<RenderService>();
      const Vec2 screen{static_cast<float>(render.screenWidth()), static_cast<float>(render.screenHeight())};
      goalSeen_ = OnScreen(SettledScreenPoint(*cam, goal->transform.position()), screen);
    }
}

void UI_playHints::PlaceIntro(GameObject& stage) {
  RectTransform* card = intro ? intro->GetComponent<RectTransform>() : nullptr;
  Camera* cam = Camera::main();
  if (!card || !cam) return;
  if (!introSlot_) introSlot_ = card->anchoredPosition();
  card->SetAnchoredPosition(*introSlot_);
  // From its slot under the tap lock's bar down the screen: the highest place that covers
  // nothing of the stage as it starts and least of where things will pass; else the place
  // that covers least of the stage.
  const auto c = card->WorldCorners();
  const Rect slot = BoundsOf(std::span<const Vec2>(c.data(), c.size()));
  if (slot.h <= 0) return;
  const Drawn drawn = DrawnOnScreen(stage, *cam);
  const float step = slot.h / 8, gap = slot.h / 8;  // a little air between card and stage
  float best = 0, leastNow = -1, leastWays = 0;
  for (float down = 0; slot.y - down >= step; down += step) {
    const Rect at{slot.x - gap, slot.y - down - gap, slot.w + 2 * gap, slot.h + 2 * gap};
    const float now = Covered(at, drawn.now), ways = Covered(at, drawn.ways);
    if (leastNow < 0 || now < leastNow || (now == leastNow && ways < leastWays)) {
      best = down;
      leastNow = now;
      leastWays = ways;
    }
    if (now == 0 && ways == 0) break;
  }
  const float unitsPerPixel = card->size().y / slot.h;
  card->SetAnchoredPosition(*introSlot_ - Vec2{0, best * unitsPerPixel});
}

bool UI_playHints::introCovers(const Rect& screen) const {
  RectTransform* card = intro ? intro->GetComponent<RectTransform>() : nullptr;
  if (!card) return false;
  const auto c = card->WorldCorners();
  return Overlap(BoundsOf(std::span<const Vec2>(c.data(), c.size())), screen) > 0;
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
  // Once a tap has set the cup going, the card would lie over a stage that moved under it.
  if (introLeft_ > 0 && gc && gc->breaks > breaksAtStart_) introLeft_ = 0;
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
    const Vec2 at = SettledScreenPoint(*cam, goal->transform.position());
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
