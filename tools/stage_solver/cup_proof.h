// Every cup on every stage: a stage's recorded plan was found with one cup, and another
// shape may spill or tip with it. A proof plays that plan with each cup and, where it loses,
// searches a plan for that cup. The proofs live in content/stages/cup_plans.json (one stage
// and cup a line, a plan of its own only where the cup needs one) and, for people, in
// content/catalogue/cup_stages.md.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/stage_file.h"
#include "game/stage_solutions.h"

namespace bf {

struct CupProof {
  int stars = 0;   // 0: no plan found that wins
  int water = 0;
  bool own = false;            // `taps` is the cup's own plan, not the stage's recorded one
  std::vector<StageTap> taps;  // only when own
  int searched = 0;            // not won: the plays searched for it so far
};

// By PairKey: "007 CUP_003" is stage 7 with CUP_003.
using CupProofs = std::map<std::string, CupProof>;
std::string PairKey(int index, const std::string& cup);

// A missing file is no proofs yet; a broken one throws StageFileError naming the entry.
CupProofs LoadCupProofs(const std::string& path);
// Written whole to a new file, then moved over the old one; false (and why on stderr) when
// it cannot be.
bool WriteCupProofs(const std::string& path, const CupProofs& proofs);

struct CupRun {
  const std::vector<StageDef>* stages = nullptr;
  const std::vector<StageSolution>* known = nullptr;  // the stages' recorded plans
  std::function<std::string(int)> stageCup;           // the cup a stage's plan was found with
  std::vector<std::string> cups;     // the cups to prove or replay, in collection order
  std::vector<std::string> allCups;  // the table's columns
  std::vector<int> todo;             // stage indices
  int jobs = 4;
  int plans = 80;                    // per search; a wider search takes four times as many
  uint64_t seed = 1;
  int aim = 1;                       // search where the known plans earn fewer stars
  bool quiet = false;
  bool tableOnly = false;            // the table again from the proofs, nothing played
  std::string plansPath, tablePath;
};

// The catalogue's cups in collection order (throws CatalogueError), and where their table
// lives: the content folder's catalogue/cup_stages.md.
std::vector<std::string> CollectionCups();
std::string CupTablePath();

// --prove-cups: proves each stage of `todo` with each cup of `cups` and writes both files.
int ProveCups(const CupRun& run);
// --replay-cups: every proof of `todo` x `cups` played again; fails where a pair wins fewer
// stars than recorded or has no proof.
int ReplayCups(const CupRun& run);
// cup_stages.md's table and summary from the proofs; the text above its heading is kept.
std::string CupTableMarkdown(const CupRun& run, const CupProofs& proofs);

}  // namespace bf
