// The search for one stage: sampled tap plans (which breakables, in which order, after
// which waits) played through the real loop, every order tried, the best winners polished,
// and the stage's difficulty profile from the sampled plans.
#pragma once
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/stage_solver/trial.h"

namespace bf {

struct SearchOptions {
  int plans = 240;         // sampled plans (the profile); every order and the polish come on top
  uint64_t seed = 1;
  TrialOptions trial;
  const StageSolution* known = nullptr;  // the recorded best, tried again
  bool endlessCheck = false;             // also play the best with the iron bar for a goal
};

struct StageReport {
  int index = 0;
  std::string cup;
  std::vector<StageTap> best;  // the best plan as tapped
  int stars = 0, water = 0;
  float seconds = 0;
  int sampled = 0, sampledWins = 0;
  int sampledStars[4] = {0, 0, 0, 0};  // by stars, 0 = not won
  int naiveStars = 0;      // everything tapped at once as soon as taps count
  int naiveWater = -1;     // its water when it wins, else -1
  bool zeroTapsWin = false;
  int fewestTaps = 0;      // 0: never won
  int played = 0;
  int undecided = 0;
  int slowSettles = 0;     // a result later than kSlowSettle after first resting on the goal
  float maxSettle = 0;
  float maxSide = 0;       // of the best plan
  int endless = -1;        // -1 not checked, 0 fails with the iron bar, 1 rests on it
  std::vector<std::vector<StageTap>> undecidedPlans;  // the first few met
  std::vector<std::vector<StageTap>> slowPlans;       // the first few slow to settle
  std::vector<int> winWater;  // the water of every sampled win, for tuning the thresholds

  float WinShare() const { return sampled ? static_cast<float>(sampledWins) / sampled : 0; }
  nlohmann::json ToJson() const;
  static StageReport FromJson(const nlohmann::json& j);
};

inline constexpr float kSlowSettle = 3.0f;  // 1 s asleep and 0.5 s evaluation at the least

using Progress = std::function<void(int done, int total)>;

StageReport SearchStage(const std::vector<StageDef>& stages, int index, const SearchOptions& opt,
                        const Progress& progress);

// Plays the recorded plan again: won with at least the recorded stars (and, when asked,
// resting on the iron bar in an endless run, within the sides).
struct ReplayResult {
  bool ok = false;
  std::string line;
};
ReplayResult ReplayStage(const std::vector<StageDef>& stages, int index, const StageSolution& s,
                         const std::string& cup, bool endless);

std::string TapsText(const std::vector<StageTap>& taps);

// The search's plan makers, for other searches (a cup's own plan).
namespace search {
using Plan = std::vector<PlanTap>;
inline constexpr float kFirstTap = 1.05f;  // taps count one second after the start
// Better: more stars, then more water, then fewer taps, then sooner.
bool Better(const TrialResult& a, const TrialResult& b);
// The breakables in this order from `first`, `gap` apart.
Plan Timed(const std::vector<int>& order, float first, float gap);
// Some of the breakables in some order after waits from a blink to a few seconds.
Plan Sampled(const std::vector<int>& breakables, std::mt19937_64& rng);
// Every order of every non-empty subset at a few paces, at most `cap` of them.
std::vector<Plan> EveryOrder(const std::vector<int>& breakables, size_t cap, std::mt19937_64& rng);
// The same taps a little earlier or later.
Plan Jittered(const Plan& p, float spread, std::mt19937_64& rng);
}  // namespace search

}  // namespace bf
