// Plays stages headless with scripted taps and tells how each ended: the check that every
// stage can be won, and the bench for tuning a stage's thresholds.
//
//   stage_check                      every stage with its order from solutions.json
//   stage_check --stage 3            one stage (numbered as the player sees it)
//   stage_check --stage 3 --taps "1.2:0,-0.3;2.5:1,-1.6"   seconds after the start:x,y
//   --trace                          the cup's position and water every 0.25 s
// Exit code 0 when every stage played was won with at least its expected stars.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/game/stage_runner.h"

using namespace bf;

int main(int argc, char** argv) {
  std::string dir = "content/stages";
  int only = -1;
  std::string taps;
  bool haveTaps = false, trace = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--stages") {
      dir = next();
    } else if (a == "--stage") {
      only = std::atoi(next().c_str()) - 1;
    } else if (a == "--taps") {
      taps = next();
      haveTaps = true;
    } else if (a == "--trace") {
      trace = true;
    } else {
      std::cerr << "unknown option " << a << "\n";
      return 2;
    }
  }
  try {
    std::vector<StageDef> stages = LoadStageFolder(dir);
    std::vector<StageSolution> solutions = LoadStageSolutions(dir + "/solutions.json", stages.size());
    bool allWon = true;
    for (size_t s = 0; s < stages.size(); ++s) {
      if (only >= 0 && static_cast<int>(s) != only) continue;
      StageSolution sol = solutions[s];
      if (haveTaps) sol.taps = ParseTaps(taps);
      StagePlayResult r = PlayStage(stages, static_cast<int>(s), sol.taps, trace ? &std::cout : nullptr);
      std::printf("stage %zu: %s after %.1f s, water %d, stars %d (expected %d)\n", s + 1,
                  r.won ? "won" : (r.lost ? "lost" : "undecided"), r.seconds, r.water, r.stars,
                  sol.stars);
      if (!r.won || r.stars < sol.stars) allWon = false;
    }
    return allWon ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
