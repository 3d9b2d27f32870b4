// One play of a stage through the program's own main scene, headless: the chosen cup, the
// stage, a list of taps, and how it ended. Taps name a breakable obstacle (tapped wherever
// it is when its time comes, as a finger would) or a world point (a recorded plan).
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/stage_file.h"
#include "game/stage_solutions.h"

namespace bf {

enum class Outcome {
  Won,
  Lost,       // spilt below the first star or fell past the goal
  Stuck,      // came to rest off the goal with the plan done; the player could tap on
  Undecided,  // no result although nothing the player could still do would bring one
  Timeout,    // still moving at the time limit, never on the goal
};
const char* OutcomeName(Outcome o);

struct PlanTap {
  float at = 0;        // seconds after GameStart
  int object = -1;     // index into the stage's objects, or -1 for `point`
  Vec2 point;          // world point when object is -1
};

struct TrialOptions {
  std::string cup = "CUP_001";
  bool endless = false;     // the stage as an endless run starts: the iron bar for its goal
  float timeLimit = 30;     // seconds after GameStart
  float undecidedAfter = 10;  // asleep, or on the goal, this long without a result
  std::ostream* trace = nullptr;  // the cup every quarter second
};

struct TrialResult {
  Outcome outcome = Outcome::Timeout;
  int water = 0;
  int stars = 0;
  float seconds = 0;          // GameStart to the result (or to the end of the play)
  float settle = -1;          // first rest on the goal to the result; -1 when never at rest on it
  float maxSide = 0;          // the largest |x| of the cup
  bool restedOnBar = false;   // endless: came to rest above the stage's bottom with water
  std::vector<StageTap> taps; // the taps as made, in world points
};

// Plays stage `index` of `stages` (replacing the catalogue's stages by these). Throws
// std::runtime_error for a cup the catalogue does not know.
TrialResult PlayTrial(const std::vector<StageDef>& stages, int index,
                      const std::vector<PlanTap>& plan, const TrialOptions& opt);

// The objects a player can break, as indices into stage.objects.
std::vector<int> BreakableObjects(const StageDef& stage);

}  // namespace bf
