// Winning tap orders kept beside the stage files (content/stages/solutions.json): for each
// stage, the world points to tap in order, each at a time in seconds after GameStart, and
// the stars that order earns.
#pragma once
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace bf {

struct StageTap {
  float at = 0;  // seconds after GameStart (the finger goes down then, up two frames later)
  Vec2 point;    // world metres
};

struct StageSolution {
  std::vector<StageTap> taps;
  int stars = 0;  // stars the order earns; 0 for a stage with no order yet
};

// One entry per stage ("001" ... ), `count` in all; throws StageFileError naming the entry.
std::vector<StageSolution> LoadStageSolutions(const std::string& path, size_t count);
// The JSON object a file of kept plans holds; throws StageFileError naming `path` when the
// text is not JSON or not an object.
nlohmann::json ReadPlansObject(std::istream& in, const std::string& path);
// "1.5:0,-0.3;2.5:1,-1.6" (seconds:x,y separated by ';'); throws std::invalid_argument.
std::vector<StageTap> ParseTaps(const std::string& text);

}  // namespace bf
