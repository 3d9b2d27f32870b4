/*
 * Plays one stage in a fresh headless game, 1/60 second at a time, and sorts the ending into an
 * Outcome. PlayTrial swaps the catalogue's stages for the caller's, starts the one asked for, and
 * then repeats one cycle: push at most one pointer event, run a frame, read the cup and the water,
 * and look for a result among the UI's recorded calls. Object taps are resolved to world points
 * only when they fall due, by searching the object's collider for a spot that a finger could
 * reach. The controllers are read through static instances, so the game has to exist and have run
 * a frame first.
 */
#include "tools/stage_solver/trial.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/audio/audio_service.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "game/camera_control.h"
#include "game/cup_script.h"
#include "game/game_control.h"
#include "game/stage_builder.h"
#include "game/stage_control.h"
#include "game/stage_play.h"
#include "tests/game/real_game.h"
#include "ui/hud/ui_control.h"

namespace bf {

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    case Outcome::Stuck: return "stuck";
    case Outcome::Undecided: return "undecided";
    case Outcome::Timeout: return "timeout";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return "?";
}

// The indices come out in ascending order and count into stage.objects, the same numbering that
// PlanTap::object uses.
std::vector<int> BreakableObjects(const StageDef& stage) {
  std::vector<int> out;
  for (size_t i = 0; i < stage.objects.size(); ++i)
    if (stage.objects[i].flags.Breakable()) out.push_back(static_cast<int>(i));
  return out;
}

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kRestBeforeGivingUp = 1.5f;  // the cup this still, off the goal, the plan done
constexpr float kHudTop = 0.22f;             // the top of the screen the HUD covers

// Whether a finger can reach a world point: on the screen and below the HUD's panel.
bool OnScreen(Vec2 world) {
  Camera* cam = CameraControl::mainCamera.Get();
  if (!cam) return false;
  Vec2 s = cam->WorldToScreenPoint(world);
  RenderService& r = cam->gameObject().scene().GetService<RenderService>();
  const float w = static_cast<float>(r.screenWidth()), h = static_cast<float>(r.screenHeight());
  // Screen y grows upwards, so the HUD's share is cut from the high end: on a screen 1000 high, y
  // may run from 4 to 780. The other three edges keep a margin of 4.
  return s.x >= 4 && s.x <= w - 4 && s.y >= 4 && s.y <= h * (1 - kHudTop);
}

// A world point inside the object's collider that a tap there would break (no other
// breakable in the way), reachable on screen; false when there is none.
bool TapPointOf(GameObject& obj, Vec2& out) {
  if (!obj.IsAlive() || !obj.activeInHierarchy()) return false;
  if (obj.layer != LayerMask::NameToLayer("OBJ_BREAKABLE")) return false;
  Collider2D* col = obj.GetComponent<Collider2D>();
  if (!col) return false;
  const int mask = LayerMask::GetMask("OBJ_BREAKABLE");
  // The shape's centre first, then a widening grid around it.
  const Vec2 c = col->offset();
  // Ring 0 is the collider's centre and ring 6 reaches 0.72 by 0.48 from it in the object's local
  // units. The search stops at the first point that passes, so taps land as near the centre as the
  // grid allows.
  for (int ring = 0; ring <= 6; ++ring) {
    for (int i = -ring; i <= ring; ++i)
      for (int j = -ring; j <= ring; ++j) {
        // Keeps only the border of the square, because the inner points were tried by the smaller
        // rings: ring 1 tests 8 points, ring 2 tests 16.
        if (std::max(std::abs(i), std::abs(j)) != ring) continue;
        Vec2 world = obj.transform.TransformPoint({c.x + i * 0.12f, c.y + j * 0.08f});
        if (!col->OverlapPoint(world) || !OnScreen(world)) continue;
        // Being inside the shape is not enough: the query with the tap's own radius must also
        // answer with this collider, or the tap could go to a neighbour.
        if (Physics2D::OverlapCircle(world, GameControl::kTapRadius, mask) != col) continue;
        out = world;
        return true;
      }
  }
  return false;
}

// Looks the object up anew on each call, so a tap uses its present position. Null when there is no
// game, no running stage or no object of that name under it.
GameObject* LiveObject(const std::string& name) {
  GameControl* gc = GameControl::_instance;
  StageControl* stage = gc ? gc->runningStage.Get() : nullptr;
  return stage ? stage->gameObject().Find(name) : nullptr;
}

int StarsOf(const std::string& showNext) {
  // "ShowNext(key,video,stars,oldstar)"
  size_t c1 = showNext.find(','), c2 = showNext.find(',', c1 + 1);
  // Reads the number after the second comma: "ShowNext(key,1,3,2)" gives 3, as atoi stops at the
  // next comma. With no comma at all c1 + 1 wraps to 0, the second search fails too, and the
  // answer is 0.
  return c2 == std::string::npos ? 0 : std::atoi(showNext.c_str() + c2 + 1);
}

}  // namespace

TrialResult PlayTrial(const std::vector<StageDef>& stages, int index,
                      const std::vector<PlanTap>& plan, const TrialOptions& opt) {
  // The silent mixer stays open between plays: opening and closing it costs more than a
  // short play.
  static Scene* keepsMixer = [] {
    auto* s = new Scene(1);
    s->GetService<AudioService>().Configure(true);
    s->GetService<AudioService>().Open();
    return s;
  }();
  (void)keepsMixer;
  RealGame g("solver");
  g.Frame();  // the scene starts
  ResourceControl* res = ResourceControl::_instance;
  GameControl* gc = GameControl::_instance;
  UIControl* ui = UIControl::_instance;
  if (!res || !gc || !ui) throw std::runtime_error("the main scene has no game controller");
  if (!res->GetCup(opt.cup)) throw std::runtime_error("no cup \"" + opt.cup + "\" in the catalogue");
  // The whole list is replaced in order, so that `index` means the same stage in the catalogue as
  // in `stages`. It is not range-checked here; the caller must pass a valid one.
  res->stageList.clear();
  for (const StageDef& d : stages) res->stageList.push_back(MakeStageTemplate(d));
  DataControl::USER_DATA.currentSkin = opt.cup;
  DataControl::USER_DATA.lastTryStage = index;
  const StageDef& def = stages[static_cast<size_t>(index)];

  if (opt.endless) {
    gc->lastInfiniteStageTop = 0;
    gc->currentPlayingInfiniteStageIndex = index;
    gc->ReplayInfiniteModeFromLastOffset();
    ui->HideGamestarter();
    ui->HideStageList();
    gc->GameStart();
  } else {
    PlayLastTriedStage();
  }
  const float bottom = gc->currentStageBottom;
  // Drops the calls recorded while the stage was starting, so a ShowNext or ShowRestart found
  // later belongs to this play.
  ui->calls.clear();

  TrialResult r;
  size_t next = 0;
  // The frame in which the finger goes up, or -1 while no finger is down.
  int liftAt = -1;
  Vec2 finger;
  // The three marks set to -1 hold times in seconds; a negative value means that the event has not
  // happened yet.
  float asleepFor = 0, firstTouch = -1, firstRest = -1, decidedAt = -1;
  bool giveUpTaps = false;
  std::vector<std::string> leftToTap;  // the player's last resort once the plan is done

  auto press = [&](Vec2 at, int frame) {
    asleepFor = 0;  // the rest that ends a plan is counted from its last tap
    finger = at;
    g.Push(PointerEvent::Down, at);
    // The finger stays down for two frames: a press at frame 30 lifts at 32, and the next press
    // can come at frame 33 at the earliest.
    liftAt = frame + 2;
    r.taps.push_back({frame * kFrame, at});
  };

  const int frames = static_cast<int>(opt.timeLimit / kFrame);
  float now = 0;
  for (int f = 0; f < frames; ++f) {
    now = f * kFrame;
    if (liftAt == f) {
      g.Push(PointerEvent::Up, finger);
      liftAt = -1;
    } else if (liftAt < 0) {
      // Only the next entry is looked at, so the plan must be sorted by time. A tap that falls due
      // while the finger is down waits for the lift.
      if (next < plan.size() && now >= plan[next].at) {
        const PlanTap& t = plan[next++];
        Vec2 at = t.point;
        bool ok = true;
        if (t.object >= 0) {
          GameObject* obj = LiveObject(def.objects[static_cast<size_t>(t.object)].name);
          ok = obj && TapPointOf(*obj, at);
        }
        // `next` has already moved on, so a tap whose object is gone or out of reach is dropped,
        // not tried again.
        if (ok) press(at, f);
      } else if (!leftToTap.empty()) {
        GameObject* obj = LiveObject(leftToTap.back());
        leftToTap.pop_back();
        Vec2 at;
        if (obj && TapPointOf(*obj, at)) press(at, f);
      }
    }
    g.Frame();

    StageControl* stage = gc->runningStage.Get();
    CupScript* cup = stage ? stage->currentCup.Get() : nullptr;
    if (cup) {
      Vec2 at = cup->gameObject().transform.position();
      r.maxSide = std::max(r.maxSide, std::fabs(at.x));
      Rigidbody2D* body = cup->rmy.Get();
      const bool resting = body && (body->IsSleeping() || cup->stillFor >= CupScript::kStillTime);
      // One frame of movement sets the count back to zero, so this measures unbroken rest.
      asleepFor = resting ? asleepFor + kFrame : 0;
      if (cup->startEvaluate && firstTouch < 0) firstTouch = now;
      if (cup->startEvaluate && asleepFor > 0 && firstRest < 0) firstRest = now;
      if (opt.trace && f % 5 == 0) {
        char line[160];
        std::snprintf(line, sizeof line, "  %5.2fs cup (%5.2f, %5.2f) rot %6.1f speed %5.2f spin %5.2f water %3d %s%s\n",
                      now, at.x, at.y, cup->gameObject().transform.rotation() * kRad2Deg,
                      body ? body->velocity().Length() : 0.0f, body ? body->angularVelocity() : 0.0f, gc->waterInCup,
                      asleepFor > 0 ? "asleep " : "", cup->startEvaluate ? "on goal" : "");
        *opt.trace << line;
      }
      // An endless run is won by the cup itself, without a UI call: a full second at rest, from
      // 0.5 below to 1.5 above the stage's bottom, with enough water left. Stars and settle keep
      // their defaults.
      if (opt.endless && asleepFor >= 1 && at.y > bottom - 0.5f && at.y < bottom + 1.5f &&
          gc->waterInCup >= StageControl::kInfiniteMinWater && !gc->isGameover) {
        r.restedOnBar = true;
        r.outcome = Outcome::Won;
        r.water = gc->waterInCup;
        r.seconds = now;
        return r;
      }
    }
    r.water = gc->waterInCup;
    if (gc->isGameover && decidedAt < 0) decidedAt = now;

    const std::string won = ui->LastCall("ShowNext");
    if (!won.empty() || !ui->LastCall("ShowRestart").empty() || (opt.endless && gc->isGameover)) {
      // Once the last-resort taps have begun, a result of either kind counts as Stuck, because the
      // plan alone did not bring it.
      r.outcome = giveUpTaps ? Outcome::Stuck : (won.empty() ? Outcome::Lost : Outcome::Won);
      r.stars = won.empty() ? 0 : StarsOf(won);
      r.seconds = now;
      if (firstRest >= 0) r.settle = now - firstRest;
      return r;
    }
    if (decidedAt >= 0) continue;  // the result is on its way

    const bool planDone = next >= plan.size() && liftAt < 0 && leftToTap.empty();
    const bool onGoal = firstTouch >= 0;
    if (onGoal && now - firstTouch >= opt.undecidedAfter) break;
    // Example with the default options: the plan is done and the cup lies still off the goal from
    // 4.0 s. The extra taps are queued at about 5.5 s; if none can be made, the play breaks off at
    // about 14 s.
    if (planDone && !onGoal && asleepFor >= kRestBeforeGivingUp && !giveUpTaps) {
      // At rest off the goal: the plan is over. Whether the player can still end it is
      // what tells a stuck cup from a hung stage.
      giveUpTaps = true;
      if (stage)
        for (const StageObjectDef& o : def.objects)
          if (o.flags.Breakable()) leftToTap.push_back(o.name);
    }
    if (planDone && asleepFor >= opt.undecidedAfter) break;
  }
  r.seconds = now;
  // Timeout is left for a cup that never touched the goal and was not at rest long enough when the
  // frames ran out.
  r.outcome = (firstTouch >= 0 || asleepFor >= opt.undecidedAfter) ? Outcome::Undecided : Outcome::Timeout;
  return r;
}

}  // namespace bf
