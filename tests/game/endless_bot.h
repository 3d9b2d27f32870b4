// A player for endless runs in the program's own main scene: once the cup has come to rest it
// taps the breakable obstacle under it (a plank, a block, the iron bar at a stage's bottom),
// as a finger makes it: down, two frames, up, at a world point the camera shows.
// The endless test, tools/bench/endless_depth.cpp and tools/endless_run use it.
#pragma once
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/cup_script.h"
#include "game/game_control.h"
#include "game/stage_builder.h"
#include "game/stage_control.h"
#include "game/stage_file.h"
#include "tests/game/real_game.h"

namespace bf {

// A stage of a straight column, the fixture that clears the way for long runs: the cup on
// the top one of twenty thin planks 0.3 m apart (a drop that short lands without a splash),
// shelves, a block and a post at the sides that it falls past, the goal 6 m down (the iron
// bar in endless mode). Named i + 1.
inline Template ColumnStage(int i) {
  std::string planks;
  char one[200];
  for (int k = 0; k < 20; ++k) {
    std::snprintf(one, sizeof one,
                  R"({"name": "Plank%d", "position": [0, %.2f], "shape": {"type": "box", "size": [2.2, 0.12]},
                      "flags": {"isFixedObject": true}},)",
                  k, -0.3 * k);
    planks += one;
  }
  std::string text = R"({
    "stageName": ")" + std::to_string(i + 1) + R"(", "minWater": 10, "star1water": 40, "star2water": 70, "star3water": 90,
    "cup": {"position": [0, 0.2]},
    "goal": {"position": [0, -6.0], "goalPoint": [0, -6.0], "shape": {"type": "box", "size": [3.2, 0.3]}},
    "objects": [)" + planks + R"(
      {"name": "ShelfL", "position": [-2.3, -1.8], "look": "unbreakable", "shape": {"type": "box", "size": [0.7, 0.3]},
       "flags": {"isFixedObject": true, "isUnbreakable": true}},
      {"name": "ShelfR", "position": [2.3, -3.6], "look": "unbreakable", "shape": {"type": "box", "size": [0.7, 0.3]},
       "flags": {"isFixedObject": true, "isUnbreakable": true}},
      {"name": "Block", "position": [-2.35, -4.6], "shape": {"type": "box", "size": [0.5, 0.5]},
       "flags": {"isFixedObject": true}},
      {"name": "Post", "position": [2.35, -0.8], "shape": {"type": "circle", "radius": 0.25},
       "flags": {"isFixedObject": true}}
    ]
  })";
  return MakeStageTemplate(ParseStageText(text, "column", i));
}
inline std::vector<Template> ColumnStages(int n = 100) {
  std::vector<Template> out;
  for (int i = 0; i < n; ++i) out.push_back(ColumnStage(i));
  return out;
}

struct EndlessBot {
  RealGame& game;
  int restFrames = 0;   // frames the cup has been still
  int liftIn = -1;      // frames until the finger lifts
  int pause = 0;        // frames to wait after a tap
  Vec2 at{};
  int taps = 0;
  bool hold = false;    // keeps its finger off (the cup rests where it is)

  explicit EndlessBot(RealGame& g) : game(g) {}

  static CupScript* Cup() {
    GameControl* gc = GameControl::_instance;
    StageControl* stage = gc ? gc->runningStage.Get() : nullptr;
    return stage ? stage->currentCup.Get() : nullptr;
  }
  static float Depth() {
    CupScript* cup = Cup();
    return cup ? -cup->gameObject().transform.position().y : 0;
  }

  // The breakable obstacle under the cup, nearest first: within `below` meters under its
  // bottom and `half` meters either side of its middle.
  static std::optional<Vec2> Target(float below, float half) {
    CupScript* cup = Cup();
    if (!cup) return std::nullopt;
    const Vec2 c = cup->gameObject().transform.position();
    const int mask = LayerMask::GetMask("OBJ_BREAKABLE");
    for (float dy = -0.2f; dy < below; dy += 0.1f)
      for (float dx = 0; dx <= half; dx += 0.3f)
        for (float side : {-1.0f, 1.0f})
          if (Physics2D::OverlapPoint({c.x + side * dx, c.y - dy}, mask)) return Vec2{c.x + side * dx, c.y - dy};
    return std::nullopt;
  }

  // One frame: the finger's part of it, then the game's.
  void Frame() {
    if (liftIn == 0) game.Push(PointerEvent::Up, at);
    if (liftIn >= 0) {
      --liftIn;
    } else if (pause > 0) {
      --pause;
    } else if (CupScript* cup = Cup()) {
      Rigidbody2D* body = cup->rmy.Get();
      const bool still = body && std::fabs(body->velocity().y) < 0.05f && std::fabs(body->velocity().x) < 0.05f;
      restFrames = still ? restFrames + 1 : 0;
      GameControl* gc = GameControl::_instance;
      const bool playable = gc->isGamePlayable && gc->gamestartTimer <= 0;
      std::optional<Vec2> p;
      if (playable && !hold && restFrames > 8) p = Target(3.0f, 0.9f);
      if (p) {
        at = *p;
        game.Push(PointerEvent::Down, at);
        liftIn = 2;
        pause = 4;
        restFrames = 0;
        ++taps;
      }
    }
    game.Frame();
  }
};

}  // namespace bf
