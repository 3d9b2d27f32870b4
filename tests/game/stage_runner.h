// Plays one stage through the program's own main scene with scripted taps and the player's
// first cup: the check that stages can be won (tests and tools/stage_check use it).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "game/cup_script.h"
#include "game/stage_control.h"
#include "game/stage_play.h"
#include "game/stage_solutions.h"
#include "play_scene.h"
#include "real_game.h"

namespace bf {

// With both won and lost false, the run reached its timeout. The stars stay 0 unless the stage was
// won.
struct StagePlayResult {
  bool won = false, lost = false;
  int water = 0;
  int stars = 0;
  float seconds = 0;  // from GameStart to the result
};

inline StagePlayResult PlayStage(const std::vector<StageDef>& stages, int index,
                                 const std::vector<StageTap>& taps, std::ostream* trace = nullptr,
                                 float timeout = 30) {
  RealGame g("stage");
  g.Frame();  // the scene starts: the record is fitted to the catalogue
  // The order matters: the first frame has already fitted the record to the real catalogue, so the
  // list and the index set here stay as given when PlayLastTriedStage reads them.
  ResourceControl::_instance->stageList = PlayScene::Templates(stages);
  DataControl::USER_DATA.lastTryStage = index;
  PlayLastTriedStage();
  GameControl& gc = *GameControl::_instance;
  UIControl& ui = *UIControl::_instance;
  // Cleared after the start, so a result found below can only come from this play.
  ui.calls.clear();
  StagePlayResult r;
  size_t next = 0;
  int frames = static_cast<int>(timeout * 60);
  for (int f = 0; f < frames; ++f) {
    float now = f / 60.0f;
    // A tap takes three frames: two with the finger down here, then the shared Frame below, which
    // sees the lift. Adding 2 to f keeps the clock true: a tap due at 1 s uses frames 60 to 62,
    // and the next can start at 63.
    if (next < taps.size() && now >= taps[next].at) {
      g.Push(PointerEvent::Down, taps[next].point);
      g.Frame();
      g.Frame();
      g.Push(PointerEvent::Up, taps[next].point);
      f += 2;
      ++next;
    }
    g.Frame();
    if (trace && f % 15 == 0) {
      StageControl* s = gc.runningStage.Get();
      CupScript* cup = s ? s->currentCup.Get() : nullptr;
      if (cup) {
        Vec2 at = cup->gameObject().transform.position();
        char line[128];
        std::snprintf(line, sizeof line, "  %5.2fs cup (%5.2f, %5.2f) rot %6.1f water %3d\n", now, at.x, at.y,
                      cup->gameObject().transform.rotation() * kRad2Deg, gc.waterInCup);
        *trace << line;
      }
    }
    std::string next_ = ui.LastCall("ShowNext"), restart = ui.LastCall("ShowRestart");
    if (!next_.empty() || !restart.empty()) {
      r.won = !next_.empty();
      r.lost = !r.won;
      r.water = gc.waterInCup;
      if (r.won) {
        // "ShowNext(key,video,stars,oldstar)"
        size_t c1 = next_.find(','), c2 = next_.find(',', c1 + 1);
        // atoi stops at the first non-digit: for "ShowNext(true,false,3,0)" it starts after the
        // second comma and reads 3.
        r.stars = std::atoi(next_.c_str() + c2 + 1);
      }
      r.seconds = f / 60.0f;
      return r;
    }
  }
  r.water = gc.waterInCup;
  r.seconds = timeout;
  return r;
}

}  // namespace bf
