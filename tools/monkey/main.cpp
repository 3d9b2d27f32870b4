// Wild play: the program's own main scene (through RunGame, as the player starts it) driven by
// random taps, drags, long presses, double taps, several fingers, taps pressed and lifted in
// one frame, back presses and keys, aimed at the buttons on screen, at breakable obstacles or
// anywhere. After each run the stored record must still be whole and sane, and must load back
// into the same record.
//
//   monkey [--seeds 1-200] [--frames 3000] [--window] [--render-every 15] [--stale-every N] [--keep DIR] [-v]
//
// One line per run; a failing run prints what broke and exits 1. Reruns of one seed repeat
// (the game's clock aside). --window plays in a real window at real speed (needs a display).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "data/catalogue_loader.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/audio/audio_service.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/platform/ad_sdk.h"
#include "engine/platform/ad_sdk_house.h"
#include "engine/platform/attribution.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/kv_store.h"
#include "engine/platform/paths.h"
#include "engine/render/camera.h"
#include "engine/render/picture_cache.h"
#include "engine/render/render_service.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "game/game_control.h"
#include "game/stage_file.h"
#include "game/stage_solutions.h"
#include "ui/hud/screen_fit.h"
#include "ui/hud/ui_control.h"
#include "tools/monkey/monkey.h"

namespace fs = std::filesystem;
using namespace bf;

namespace {

struct Size {
  int w, h;
};
// Phones, a tall phone, a tablet, a wide window, a tiny one.
constexpr Size kScreens[] = {{540, 960}, {540, 960}, {540, 960}, {432, 936}, {768, 1024}, {960, 540}, {180, 320}};

enum class Start { Fresh, Progressed, Chained, Mutated };

struct RunPlan {
  uint64_t seed = 1;
  int frames = 3000;
  bool window = false;
  int renderEvery = 15;
  int staleEvery = 0;  // drawn as the window draws (kept, still frames left), held to a fresh draw
  Start start = Start::Fresh;
  bool houseAds = false;
  bool solver = false;   // plays the winning taps now and then, to reach the result screens
  bool endless = false;  // the endless mode opened from stage 2 (an authored setting)
  bool selfTest = false;  // breaks the record on purpose: the checks must see it
  Size screen{540, 960};
};

// Everything the run saw that it must report.
struct Findings {
  std::vector<std::string> faults;
  int stageCount = 0;
  long frames = 0, events = 0, plays = 0, wins = 0, losses = 0, endlessRuns = 0;
  std::map<std::string, long> seen;  // screens and buttons met, for the tally
  std::string keptKey;               // where the game kept an unreadable record
  // Members a mutated start brought in with odd values that the record keeps as they are (a
  // member that is not an object reads as none, gold or a stage's stars as any number): what
  // play then does to them is not the game's fault.
  std::set<std::string> inherited;
  size_t cap = 8;  // faults kept for the report
  void Fault(const std::string& s) {
    const size_t colon = s.find(": ");
    if (colon != std::string::npos) {
      const std::string body = s.substr(colon + 2);
      if (inherited.count(body.substr(0, body.find(' ')))) return;
    }
    if (faults.size() < cap) faults.push_back(s);
  }
};

std::string Str(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The checks every record must pass, in memory or stored.
void CheckValues(const Json& rec, int stageCount, const std::string& where, Findings& f) {
  auto fault = [&](const std::string& s) { f.Fault(where + ": " + s); };
  const Json& coins = rec["coins"];
  if (!coins.is_number_integer() || coins.get<int64_t>() < 0) fault("coins " + Str(coins));
  const Json& keys = rec["keys"];
  if (!keys.is_number_integer() || keys.get<int64_t>() < 0 || keys.get<int64_t>() > 3) fault("keys " + Str(keys));
  const Json& last = rec["lastTryStage"];
  if (!last.is_number_integer() || last.get<int64_t>() < 0 || (stageCount > 0 && last.get<int64_t>() >= stageCount))
    fault("lastTryStage " + Str(last) + " of " + std::to_string(stageCount) + " stages");
  const Json& stars = rec["stars"];
  if (!stars.is_object()) fault("stars " + Str(stars));
  else
    for (auto it = stars.begin(); it != stars.end(); ++it)
      if (!it->is_number_integer() || it->get<int64_t>() < -1 || it->get<int64_t>() > 3)
        fault("stars[" + it.key() + "] " + Str(*it));
  for (const char* owned : {"possesions", "possesionsFace"}) {
    const Json& o = rec[owned];
    if (!o.is_object()) {
      fault(std::string(owned) + " " + Str(o));
      continue;
    }
    for (auto it = o.begin(); it != o.end(); ++it)
      if (!it->is_number_integer() || it->get<int64_t>() < 0) fault(std::string(owned) + "[" + it.key() + "] " + Str(*it));
  }
  for (const char* key : {"currentSkin", "currentFace"})
    if (!rec[key].is_string()) fault(std::string(key) + " " + Str(rec[key]));
}

// The faults of a start record as the game reads it, but for those the game mends on loading.
std::set<std::string> Inherited(const std::string& startText, int stageCount) {
  const Json start = Json::parse(startText, nullptr, false);
  if (!start.is_object()) return {};
  UserData read;
  read.FromJson(start);
  Findings found;
  found.cap = 1000;
  CheckValues(read.ToJson(), stageCount, "start", found);
  std::set<std::string> out;
  for (const std::string& s : found.faults) {
    const std::string body = s.substr(s.find(": ") + 2);
    if (body.rfind("lastTryStage", 0) != 0 && body.rfind("currentSkin", 0) != 0 && body.rfind("currentFace", 0) != 0)
      out.insert(body.substr(0, body.find(' ')));  // the member: play may move its odd value on
  }
  return out;
}

// The stored text: one JSON object with the 18 members in their order and types.
void CheckStored(const std::string& text, int stageCount, Findings& f) {
  Json rec = Json::parse(text, nullptr, false);
  if (!rec.is_object()) {
    f.Fault("stored record is not a JSON object: " + text.substr(0, 80));
    return;
  }
  if (rec.size() != 18) f.Fault("stored record has " + std::to_string(rec.size()) + " members");
  size_t i = 0;
  for (auto it = rec.begin(); it != rec.end() && i < 18; ++it, ++i)
    if (it.key() != kUserDataMembers[i])
      f.Fault("stored member " + std::to_string(i) + " is \"" + it.key() + "\", not \"" + kUserDataMembers[i] + "\"");
  for (const char* b : {"vibeOn", "soundOff"})
    if (!rec[b].is_boolean()) f.Fault(std::string("stored ") + b + " " + Str(rec[b]));
  for (const char* d : {"rewardedDateTime", "gameInstalDate", "sessiontrace_IncentiveVideoInitializedDate",
                        "sessiontrace_InterstitialVideoInitializedDate"})
    if (!rec[d].is_string() || !ParseDateTime(rec[d].get<std::string>()))
      f.Fault(std::string("stored ") + d + " " + Str(rec[d]));
  CheckValues(rec, stageCount, "stored", f);
}

// A record a player further on could have: stages won, gold, keys, cups and faces.
std::string ProgressedRecord(Random& rng, const Catalogue& cat, int stageCount) {
  UserData u;
  const int reached = rng.Range(0, stageCount);
  for (int s = 0; s < reached; ++s) u.AddProgress(s, rng.Range(1, 4));
  u.AddProgress(reached, 0);
  u.lastTryStage = rng.Range(0, reached + 1);
  u.coins = rng.Range(0, 4) == 0 ? rng.Range(0, 100) : rng.Range(0, 20000);
  u.keys = rng.Range(0, 4);
  u.vibeOn = rng.Range(0, 2) == 0;
  u.soundOff = rng.Range(0, 2) == 0;
  for (const CupData& c : cat.prices)
    if (rng.Range(0, 3) == 0) u.AddSkinViewCount(c.cupKey, rng.Range(1, c.videoCount + 2));
  for (const Faces& fc : cat.faces)
    if (rng.Range(0, 3) == 0) u.AddFaceViewCount(fc.faceId, rng.Range(1, 6));
  u.currentSkin = cat.prices[rng.Range(0, static_cast<int>(cat.prices.size()))].cupKey;
  u.currentFace = cat.faces[rng.Range(0, static_cast<int>(cat.faces.size()))].faceId;
  u.infinityRecord = rng.Range(0, 2) ? rng.Range(0.0f, 400.0f) : 0;
  return u.JsonToString();
}

// The random finger: plans gestures a few frames ahead and delivers them frame by frame.
class Monkey {
 public:
  Monkey(const RunPlan& plan, Findings& f, const std::vector<StageSolution>& solutions)
      : plan_(plan), f_(f), solutions_(solutions), rng_(plan.seed * 7919 + 17) {}

  // Once a frame, after Input has read the frame's events: what goes in before the next one.
  void Step(Scene& scene) {
    ++frame_;
    Input& input = scene.GetService<Input>();
    if (frame_ == 1 && plan_.endless && ResourceControl::_instance)
      ResourceControl::_instance->INFINITY_MODE_ENTER_LEVEL = 2;
    if (plan_.selfTest && frame_ == plan_.frames / 2 && DataControl::_instance) {
      DataControl::USER_DATA.coins = -1;
      DataControl::USER_DATA.keys = 4;
      DataControl::USER_DATA.AddProgress(3, 7);
      DataControl::_instance->WriteUserData();
    }
    WatchPlay();
    if (frame_ >= busyUntil_ && plan_.frames - frame_ > 10) Plan(scene);
    auto now = planned_.equal_range(frame_);
    for (auto it = now.first; it != now.second; ++it) {
      const Action& a = it->second;
      ++f_.events;
      if (a.back) input.PushBack();
      else if (!a.key.empty()) input.PushKey(a.key);
      else input.Push(a.pointer);
    }
    planned_.erase(now.first, now.second);
  }

  // Once a frame, at its end: the record in memory keeps its rules.
  void Check(Scene& scene) {
    // Leaving from the quit question would end the run early: the monkey plays on.
    if (Device& device = scene.GetService<Device>(); device.quitRequested()) {
      ++f_.seen["quit asked"];
      device.DeclineQuit();
    }
    if (ResourceControl::_instance) f_.stageCount = static_cast<int>(ResourceControl::_instance->stageList.size());
    f_.frames = frame_;
    if (frame_ == 1 && DataControl::_instance) f_.keptKey = DataControl::_instance->keptUnreadableKey();
    if (frame_ % 5 != 0) return;
    if (UIControl* ui = UIControl::_instance) {
      if (ui->popupParent)
        for (const auto& c : ui->popupParent->children())
          if (c->activeInHierarchy()) ++f_.seen["popup " + c->name];
      if (ui->stageList && ui->stageList->activeInHierarchy()) ++f_.seen["screen stage list"];
      if (ui->gameStarter && ui->gameStarter->activeInHierarchy()) ++f_.seen["screen start overlay"];
      if (ui->optionsShown()) ++f_.seen["screen options"];
      if (ui->ingameOptionsShown()) ++f_.seen["screen in-game options"];
    }
    if (GameControl::_instance && GameControl::_instance->isGamePlayable)
      ++f_.seen[GameControl::_instance->isInfiniteMode ? "play endless" : "play stage " + std::to_string(DataControl::USER_DATA.lastTryStage + 1)];
    Findings here;
    CheckValues(DataControl::USER_DATA.ToJson(), f_.stageCount, "frame " + std::to_string(frame_), here);
    for (auto& s : here.faults)
      if (reported_.insert(s.substr(s.find(':'))).second) f_.Fault(s);
  }

 private:
  struct Action {
    PointerEvent pointer{PointerEvent::Down, 0, {}};
    bool back = false;
    std::string key;
  };

  void At(long frame, PointerEvent::Kind kind, int finger, Vec2 p) {
    Action a;
    a.pointer = {kind, finger, p};
    planned_.emplace(frame, a);
  }
  void Tap(long at, int finger, Vec2 p, int hold) {
    At(at, PointerEvent::Down, finger, p);
    At(at + hold, PointerEvent::Up, finger, p);
  }

  int Chance() { return rng_.Range(0, 100); }

  Vec2 AnyPoint() {
    return {rng_.Range(-12.0f, plan_.screen.w + 12.0f), rng_.Range(-12.0f, plan_.screen.h + 12.0f)};
  }

  // A point on a button now on screen, or a breakable obstacle, or anywhere.
  Vec2 Target(Scene& scene) {
    const int c = Chance();
    if (c < 55) {
      // Buttons a finger can reach now: on screen and topmost at the point.
      std::vector<Vec2> centres;
      UIEventSystem& events = scene.GetService<UIEventSystem>();
      auto consider = [&](GameObject& o, const char* kind) {
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt) return;
        auto q = rt->WorldCorners();
        Vec2 size = q[2] - q[0];
        Vec2 at = (q[0] + q[2]) * 0.5f + Vec2{size.x * rng_.Range(-0.4f, 0.4f), size.y * rng_.Range(-0.4f, 0.4f)};
        if (at.x < 0 || at.y < 0 || at.x > plan_.screen.w || at.y > plan_.screen.h) return;
        GameObject* hit = events.RaycastTopmost(at);
        if (hit && (hit == &o || hit->IsChildOf(&o))) {
          centres.push_back(at);
          ++f_.seen[std::string(kind) + " " + o.name];
        }
      };
      for (const auto& root : scene.roots()) {
        for (Button* b : root->GetComponentsInChildren<Button>())
          if (b->interactable) consider(b->gameObject(), "button");
        for (UI_customInputHandle* h : root->GetComponentsInChildren<UI_customInputHandle>())
          consider(h->gameObject(), "handle");
      }
      if (!centres.empty()) return centres[rng_.Range(0, static_cast<int>(centres.size()))];
    } else if (c < 75) {
      std::vector<Vec2> obstacles;
      const int breakable = LayerMask::NameToLayer("OBJ_BREAKABLE");
      GameControl* gc = GameControl::_instance;
      Camera* cam = Camera::main();
      if (gc && gc->_StageParent && cam) {
        std::vector<GameObject*> todo{gc->_StageParent.Get()};
        while (!todo.empty()) {
          GameObject* o = todo.back();
          todo.pop_back();
          if (!o->activeInHierarchy()) continue;
          if (o->layer == breakable) obstacles.push_back(cam->WorldToScreenPoint(o->transform.position()));
          for (const auto& ch : o->children()) todo.push_back(ch.get());
        }
      }
      if (!obstacles.empty()) return obstacles[rng_.Range(0, static_cast<int>(obstacles.size()))];
    }
    return AnyPoint();
  }

  // The next gesture, from the coming frame on.
  void Plan(Scene& scene) {
    const long t = frame_ + 1;
    const int c = Chance();
    if (c < 25) {  // nothing for a while: physics, results and ads run their course
      busyUntil_ = t + rng_.Range(5, c < 5 ? 400 : 90);
      return;
    }
    const Vec2 p = Target(scene);
    if (c < 50) {  // a tap
      const int hold = rng_.Range(1, 8);
      Tap(t, 0, p, hold);
      busyUntil_ = t + hold + rng_.Range(1, 20);
    } else if (c < 56) {  // pressed and lifted between two frames
      At(t, PointerEvent::Down, 0, p);
      At(t, PointerEvent::Up, 0, p);
      busyUntil_ = t + 2;
    } else if (c < 62) {  // a double tap
      const int gap = rng_.Range(1, 10);
      Tap(t, 0, p, 1);
      Tap(t + 1 + gap, 0, p + Vec2{rng_.Range(-4.0f, 4.0f), rng_.Range(-4.0f, 4.0f)}, rng_.Range(1, 4));
      busyUntil_ = t + gap + 8;
    } else if (c < 67) {  // a long press, perhaps wandering
      const int hold = rng_.Range(30, 200);
      At(t, PointerEvent::Down, 0, p);
      if (Chance() < 50)
        for (int i = 10; i < hold; i += 10) At(t + i, PointerEvent::Move, 0, p + Vec2{rng_.Range(-6.0f, 6.0f), rng_.Range(-6.0f, 6.0f)});
      At(t + hold, PointerEvent::Up, 0, p);
      busyUntil_ = t + hold + 1;
    } else if (c < 82) {  // a drag or a flick, anywhere it likes, even off the screen
      const int steps = rng_.Range(1, 40);
      const Vec2 to = Chance() < 70 ? p + Vec2{rng_.Range(-700.0f, 700.0f), rng_.Range(-200.0f, 200.0f)} : AnyPoint();
      At(t, PointerEvent::Down, 0, p);
      for (int i = 1; i <= steps; ++i) At(t + i, PointerEvent::Move, 0, Lerp(p, to, static_cast<float>(i) / steps));
      At(t + steps + (Chance() < 30 ? 0 : 1), PointerEvent::Up, 0, to);
      busyUntil_ = t + steps + 2;
    } else if (c < 88) {  // a second and third finger while the first is down
      const int hold = rng_.Range(3, 60);
      At(t, PointerEvent::Down, 0, p);
      Tap(t + rng_.Range(0, 3), 1, Target(scene), rng_.Range(1, 20));
      if (Chance() < 40) Tap(t + rng_.Range(0, 5), 2, AnyPoint(), rng_.Range(1, 10));
      At(t + hold, PointerEvent::Up, 0, p + Vec2{rng_.Range(-30.0f, 30.0f), 0});
      busyUntil_ = t + hold + 25;
    } else if (c < 92) {  // a burst of taps in one frame
      const int n = rng_.Range(2, 6);
      for (int i = 0; i < n; ++i) {
        const Vec2 q = i == 0 ? p : Target(scene);
        At(t, PointerEvent::Down, 0, q);
        At(t, PointerEvent::Up, 0, q);
      }
      busyUntil_ = t + n + 2;
    } else if (c < 96) {  // the back key
      Action a;
      a.back = true;
      planned_.emplace(t, a);
      if (Chance() < 30) planned_.emplace(t + 1, a);
      busyUntil_ = t + 2;
    } else {  // some key
      static const char* kKeys[] = {"space", "return", "r", "p", "escape", "1", "left"};
      Action a;
      a.key = kKeys[rng_.Range(0, 7)];
      planned_.emplace(t, a);
      busyUntil_ = t + 2;
    }
  }

  // Counts plays and, in solver runs, plays the stage's winning taps now and then.
  void WatchPlay() {
    GameControl* gc = GameControl::_instance;
    if (!gc) return;
    const bool playable = gc->isGamePlayable;
    if (playable && !wasPlayable_) {
      ++f_.plays;
      if (gc->isInfiniteMode) ++f_.endlessRuns;
      const int stage = DataControl::USER_DATA.lastTryStage;
      if (plan_.solver && !gc->isInfiniteMode && stage >= 0 && stage < static_cast<int>(solutions_.size()) &&
          Chance() < 60) {
        for (const StageTap& tap : solutions_[stage].taps) solverTaps_.push_back({frame_ + static_cast<long>(tap.at * 60), tap.point});
        busyUntil_ = std::max(busyUntil_, solverTaps_.empty() ? 0 : solverTaps_.back().first + 3);
      }
    }
    if (!playable && wasPlayable_ && gc->isGameover) {
      solverTaps_.clear();
      (gc->waterInCup >= gc->minWaterDesired ? f_.wins : f_.losses)++;
    }
    wasPlayable_ = playable;
    Camera* cam = Camera::main();
    while (!solverTaps_.empty() && solverTaps_.front().first <= frame_) {
      if (cam) Tap(frame_ + 1, 0, cam->WorldToScreenPoint(solverTaps_.front().second), 2);
      solverTaps_.erase(solverTaps_.begin());
    }
  }

  RunPlan plan_;
  Findings& f_;
  const std::vector<StageSolution>& solutions_;
  Random rng_;
  long frame_ = 0, busyUntil_ = 0;
  bool wasPlayable_ = false;
  std::multimap<long, Action> planned_;
  std::vector<std::pair<long, Vec2>> solverTaps_;
  std::set<std::string> reported_;
};

bool WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Every line of events.jsonl is one JSON object.
void CheckEvents(const fs::path& path, Findings& f) {
  std::ifstream in(path);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n)
    if (!Json::parse(line, nullptr, false).is_object()) f.Fault("events.jsonl line " + std::to_string(n) + " is not JSON");
}

// The record in the store must be whole, and must come back as itself in a new scene.
void CheckAfter(const RunPlan& plan, const std::string& startText, const fs::path& dir, Findings& f) {
  KeyValueStore store(StorePath(dir.string()));
  const std::string text = store.GetString(kUserDataKey, "");
  const Json start = Json::parse(startText, nullptr, false);
  const bool startReadable = start.is_object();
  if (plan.start == Start::Mutated && !startText.empty() && !startReadable) {
    // An unreadable record is kept aside, whole.
    if (f.keptKey.empty()) f.Fault("the unreadable record was not kept aside");
    else if (store.GetString(f.keptKey, "") != startText) f.Fault("the record kept as \"" + f.keptKey + "\" is not what was stored");
  }
  if (text.empty()) {
    if (plan.start != Start::Fresh && !(plan.start == Start::Mutated && !startReadable))
      f.Fault("the stored record is gone");
  } else if (plan.start == Start::Mutated && text == startText) {
    return;  // never saved: the bad record stands as it was, nothing to check of the game's
  } else {
    CheckStored(text, f.stageCount, f);
    if (startReadable) {
      // What the player had inside the three lists stays: the game only adds to them.
      const Json now = Json::parse(text, nullptr, false);
      for (const char* list : {"possesions", "possesionsFace", "stars"})
        if (start.contains(list) && start[list].is_object() && now.is_object() && now[list].is_object())
          for (auto it = start[list].begin(); it != start[list].end(); ++it)
            if (!now[list].contains(it.key())) f.Fault(std::string(list) + "[" + it.key() + "] was lost");
    }
  }
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find("broken") != std::string::npos)
      f.Fault("a file was set aside: " + e.path().filename().string());
  {
    std::ifstream in(SettingsPath(dir.string()));
    std::stringstream ss;
    ss << in.rdbuf();
    if (!Json::parse(ss.str(), nullptr, false).is_object()) f.Fault("settings.json is no longer a JSON object");
  }
  CheckEvents(AttributionEventsPath(dir.string()), f);
  if (text.empty()) return;

  AppContext ctx;
  ctx.options.headless = true;
  ctx.dataDir = dir.string();
  ctx.store = std::make_unique<KeyValueStore>(StorePath(dir.string()));
  {
    Scene scene(plan.seed);
    scene.GetService<AudioService>().Configure(true);
    scene.GetService<Device>().headless = true;
    scene.GetService<RenderService>().SetScreenSize(plan.screen.w, plan.screen.h);
    BuildMainScene(scene, ctx);
    scene.Tick(1.0f / 60);
    const std::string again = DataControl::USER_DATA.JsonToString();
    if (again != text) f.Fault("the record did not load back as stored:\n  stored " + text + "\n  loaded " + again);
  }
  if (ctx.store->GetString(kUserDataKey, "") != text) f.Fault("loading the record changed the store");
}

// Draws the frame as the window does (a still frame is left as it was, kept layers put back)
// and, every staleEvery frames, draws it again from nothing: a picture that lags behind the
// game shows as pixels apart. The first such frame is told and kept as two PNGs in the run's folder.
void CheckNotStale(Scene& scene, Canvas& kept, const RunPlan& plan, const fs::path& dir, Findings& f) {
  RenderService& render = scene.GetService<RenderService>();
  render.skipUnchanged = true;
  render.Render(kept);
  if (scene.time.frameCount % plan.staleEvery != 0) return;
  PictureCache::Get().Clear();
  Canvas fresh(kept.width(), kept.height());
  render.Render(fresh);
  const Image& was = std::as_const(kept).image();
  const Image& now = std::as_const(fresh).image();
  const size_t apart = PixelsApart(was, now);
  if (apart == 0) return;
  if (std::any_of(f.faults.begin(), f.faults.end(), [](const std::string& s) { return s.rfind("stale", 0) == 0; })) return;
  SavePng(was, (dir / "stale_window.png").string());
  SavePng(now, (dir / "stale_fresh.png").string());
  f.Fault("stale picture: frame " + std::to_string(scene.time.frameCount) + ", " + std::to_string(apart) +
          " pixels apart from a fresh draw");
}

RunPlan PlanFor(uint64_t seed, int frames, bool window, int renderEvery) {
  Random r(seed);
  RunPlan p;
  p.seed = seed;
  p.frames = frames;
  p.window = window;
  p.renderEvery = renderEvery;
  const int s = r.Range(0, 10);
  p.start = s < 3 ? Start::Fresh : s < 7 ? Start::Progressed : Start::Chained;
  p.houseAds = r.Range(0, 2) == 0 || window;
  p.solver = r.Range(0, 3) != 0;
  p.endless = r.Range(0, 4) == 0;
  p.screen = window ? Size{540, 960} : kScreens[r.Range(0, static_cast<int>(std::size(kScreens)))];
  return p;
}

const char* StartName(Start s) {
  return s == Start::Fresh ? "fresh" : s == Start::Progressed ? "progressed" : s == Start::Chained ? "chained" : "mutated";
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t first = 1, last = 20;
  int frames = 3000, renderEvery = 15, staleEvery = 0;
  bool window = false, verbose = false, badRecords = false, selfTest = false;
  int files = 0;
  std::string keep, program;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--seeds") {
      const std::string v = next();
      if (std::sscanf(v.c_str(), "%lu-%lu", &first, &last) != 2) first = last = std::strtoull(v.c_str(), nullptr, 10);
    } else if (a == "--frames") frames = std::atoi(next().c_str());
    else if (a == "--render-every") renderEvery = std::atoi(next().c_str());
    else if (a == "--stale-every") staleEvery = std::atoi(next().c_str());
    else if (a == "--window") window = true;
    else if (a == "--keep") keep = next();
    else if (a == "--bad-records") badRecords = true;
    else if (a == "--files") files = std::atoi(next().c_str());
    else if (a == "--program") program = next();
    else if (a == "--self-test") selfTest = true;
    else if (a == "-v") verbose = true;
    else {
      std::fprintf(stderr, "monkey: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (frames < 20 || last < first) {
    std::fprintf(stderr, "monkey: at least 20 frames and a seed range like 1-200\n");
    return 2;
  }
  if (files > 0) {
    // The program beside this tool's folder plays the catalogues the loader takes.
    if (program.empty()) {
      std::error_code ec;
      const fs::path self = fs::read_symlink("/proc/self/exe", ec);
      if (!ec && fs::exists(self.parent_path().parent_path() / "brimful")) program = (self.parent_path().parent_path() / "brimful").string();
    }
    const fs::path dir = keep.empty() ? fs::temp_directory_path() / ("brimful-fuzz-" + std::to_string(::getpid())) : fs::path(keep);
    fs::create_directories(dir);
    const int faults = monkey::FuzzFiles(first, files, program, dir.string(), verbose);
    if (keep.empty() && faults == 0) fs::remove_all(dir);
    return faults ? 1 : 0;
  }
  const std::string content = DefaultContentDir();
  Catalogue catalogue = LoadCatalogue(content);
  const int stageCount = static_cast<int>(LoadStageFolder(content + "/stages").size());
  const std::vector<StageSolution> solutions = LoadStageSolutions(content + "/stages/solutions.json", stageCount);
  const fs::path base = keep.empty() ? fs::temp_directory_path() / ("brimful-monkey-" + std::to_string(::getpid())) : fs::path(keep);
  std::string chained;  // the record the last run left
  std::map<std::string, long> tally;  // runs that met each screen or button
  int failed = 0;
  long allFrames = 0;
  for (uint64_t seed = first; seed <= last; ++seed) {
    RunPlan plan = PlanFor(seed, frames, window, renderEvery);
    plan.staleEvery = window ? 0 : staleEvery;
    if (badRecords) plan.start = Start::Mutated;
    plan.selfTest = selfTest;
    const fs::path dir = base / ("seed-" + std::to_string(seed));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Random rng(seed ^ 0x9e3779b97f4a7c15ULL);
    std::string startText;
    if (plan.start == Start::Progressed) startText = ProgressedRecord(rng, catalogue, stageCount);
    if (plan.start == Start::Chained) startText = chained.empty() ? ProgressedRecord(rng, catalogue, stageCount) : chained;
    if (plan.start == Start::Mutated)
      startText = monkey::MutateText(rng.Range(0, 3) ? ProgressedRecord(rng, catalogue, stageCount) : UserData().JsonToString(), rng);
    if (!startText.empty()) {
      KeyValueStore store(StorePath(dir.string()));
      store.Set(kUserDataKey, startText);
    }
    // Quick ads so the videos and their overlays come round often.
    WriteText(SettingsPath(dir.string()),
              "{\"ads.load_delay_ms\": 300, \"ads.fill_percent\": 80, \"ads.rewarded_seconds\": 2}");

    Findings f;
    if (plan.start == Start::Mutated) f.inherited = Inherited(startText, stageCount);
    Monkey monkey(plan, f, solutions);
    Options options;
    options.headless = !plan.window;
    options.frames = plan.frames;
    options.seed = plan.seed;
    options.dataDir = dir.string();
    options.windowWidth = plan.screen.w;
    options.windowHeight = plan.screen.h;
    Canvas canvas(plan.screen.w, plan.screen.h);
    long rendered = 0;
    auto build = [&](Scene& scene, AppContext& ctx) {
      if (plan.houseAds && !plan.window)
        scene.GetService<AdService>().Install(
            std::make_unique<HouseAdSdk>(scene, HouseAdConfig::FromSettings(ctx.settings, plan.seed)));
      scene.AddSystem(Phase::Input, [&](float) { monkey.Step(scene); });
      scene.AddSystem(Phase::Late, [&](float) { monkey.Check(scene); });
      if (plan.staleEvery > 0)
        scene.AddSystem(Phase::Render, [&](float) { CheckNotStale(scene, canvas, plan, dir, f); });
      else if (!plan.window && plan.renderEvery > 0)
        scene.AddSystem(Phase::Render, [&](float) {
          if (scene.time.frameCount % plan.renderEvery == 0) {
            scene.GetService<RenderService>().Render(canvas);
            ++rendered;
          }
        });
      BuildMainScene(scene, ctx);
    };
    int code = 0;
    try {
      code = RunGame(options, build);
    } catch (const std::exception& e) {
      f.Fault(std::string("exception out of the frame loop: ") + e.what());
    }
    if (code != 0) f.Fault("RunGame returned " + std::to_string(code));
    if (f.stageCount == 0) f.stageCount = stageCount;
    try {
      CheckAfter(plan, startText, dir, f);
    } catch (const std::exception& e) {
      f.Fault(std::string("exception while checking: ") + e.what());
    }
    {
      KeyValueStore store(StorePath(dir.string()));
      const std::string text = store.GetString(kUserDataKey, "");
      if (!text.empty() && f.faults.empty()) chained = text;
    }
    allFrames += f.frames;
    for (const auto& [what, n] : f.seen) tally[what] += n > 0;
    const bool ok = f.faults.empty();
    if (!ok) ++failed;
    if (!ok || verbose)
      std::printf("seed %lu: %s, %s start, %dx%d%s%s%s: %ld frames, %ld events, %ld plays (%ld won, %ld lost, %ld endless), %ld drawn\n",
                  static_cast<unsigned long>(seed), ok ? "ok" : "FAILED", StartName(plan.start), plan.screen.w,
                  plan.screen.h, plan.houseAds ? ", ads" : "", plan.solver ? ", solver" : "",
                  plan.endless ? ", endless open" : "", f.frames, f.events, f.plays, f.wins, f.losses, f.endlessRuns,
                  rendered);
    for (const std::string& s : f.faults) std::printf("  %s\n", s.c_str());
    std::fflush(stdout);
    // A failed run's folder stays for a look, unless the failure was planted on purpose.
    if (keep.empty() && (ok || selfTest)) fs::remove_all(dir);
  }
  if (keep.empty() && (failed == 0 || selfTest)) fs::remove_all(base);
  if (verbose)
    for (const auto& [what, runs] : tally) std::printf("  %-40s in %ld runs\n", what.c_str(), runs);
  std::printf("%lu runs, %ld frames, %d failed\n", static_cast<unsigned long>(last - first + 1), allFrames, failed);
  return failed ? 1 : 0;
}
