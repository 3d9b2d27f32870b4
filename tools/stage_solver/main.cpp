// The stage solver: searches tap plans for every stage through the real loop, several
// stages at once (one process each: the game's controllers are singletons), and keeps the
// best plans and the stages' difficulty profiles in content/stages/solutions.json. See
// tools/stage_solver/README.md.
//
//   stage_solver                         every stage, the table printed
//   stage_solver --stage 12 --write      one stage, its entry written back
//   stage_solver --replay -j 2           every recorded best plan played again (CI)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/resource_control.h"
#include "tools/stage_solver/cup_proof.h"
#include "tools/stage_solver/search.h"
#include "tools/stage_solver/table.h"
#include "tools/stage_solver/workers.h"

using namespace bf;
using Json = nlohmann::json;

namespace {

// Options as Parse reads them, before any stage is loaded; main later checks what depends on the
// stages or on the catalogue.
struct Args {
  std::string dir = "content/stages";
  std::set<int> only;  // zero-based; empty = all
  int jobs = 4;
  int plans = 240;
  // Tells a typed --plans from the default: a search uses 240, while a cup run falls back to 80
  // unless the option was given.
  bool plansGiven = false;
  uint64_t seed = 1;
  // In a cup run this may be a comma-separated list; elsewhere the whole text goes to the trial as
  // one key.
  std::string cup;     // empty: each stage's recorded cup, else "CUP_001"
  bool write = false, replay = false, quiet = false, trace = false, endless = false;
  bool endlessAll = false;  // the iron bar check for every stage, not only the endless sets'
  bool tableOnly = false;   // solver_table.md again from solutions.json, nothing played
  bool proveCups = false, replayCups = false;  // every cup on the stages (cup_proof.h)
  int aim = 1;              // --prove-cups searches where known plans earn fewer stars
  std::string cupTable;     // default: the content folder's catalogue/cup_stages.md
  std::string taps;    // one play of these taps instead of a search
  std::string table;   // markdown table path (default DIR/solver_table.md when writing)
  std::string dump;    // every stage's full figures, one JSON line each
};

// Exits with 2, the code main also returns when its input can't be loaded; 1 is for plays that
// lose or fail.
[[noreturn]] void Usage(const std::string& why) {
  std::cerr << "stage_solver: " << why << "\n"
            << "usage: stage_solver [--stages DIR] [--stage N|A-B[,..]] [-j N] [--plans N] [--cup KEY]\n"
            << "                    [--seed N] [--write] [--table FILE] [--dump FILE] [--replay] [--quiet]\n"
            << "       stage_solver --stage N --taps \"1.2:0.9,0;2:0,-1.5\" [--trace] [--endless]\n"
            << "       stage_solver --prove-cups|--replay-cups [--stage ..] [--cup KEY[,KEY..]] [--aim STARS] [--cup-table FILE]\n";
  std::exit(2);
}

// Takes 0 to 1000000 and ends the run on anything else, so the cast to int loses nothing. `*end`
// catches text after the number, as in "12x"; the empty string needs its own test because strtol
// leaves `end` at the terminator there too; a number too big for long comes back as LONG_MAX and
// fails the upper limit.
int ToInt(const std::string& s, const std::string& what) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < 0 || v > 1000000) Usage(what + " needs a whole number, not \"" + s + "\"");
  return static_cast<int>(v);
}

Args Parse(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    std::string o = argv[i];
    // Moves `i` on to the value, so the loop's own step then lands on the next option. The value
    // is taken as it is, even when it begins with a dash.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) Usage(o + " needs a value");
      return argv[++i];
    };
    if (o == "--stages") a.dir = next();
    else if (o == "--stage") {
      std::stringstream list(next());
      std::string part;
      while (std::getline(list, part, ',')) {
        // "3-5" gives from 3 and to 5 and so inserts 2, 3 and 4; "7" has no dash, so substr takes
        // it whole and the range is one stage. An empty piece, as in "1,,2", ends in Usage through
        // ToInt.
        size_t dash = part.find('-');
        int from = ToInt(part.substr(0, dash), "--stage");
        int to = dash == std::string::npos ? from : ToInt(part.substr(dash + 1), "--stage");
        // The upper end can't be checked here, since the stages aren't loaded yet; main does it.
        if (from < 1 || to < from) Usage("--stage counts from 1: " + part);
        for (int s = from; s <= to; ++s) a.only.insert(s - 1);
      }
    } else if (o == "-j") a.jobs = std::max(1, ToInt(next(), "-j"));
    else if (o == "--plans") {
      a.plans = std::max(1, ToInt(next(), "--plans"));
      a.plansGiven = true;
    }
    else if (o == "--seed") a.seed = static_cast<uint64_t>(ToInt(next(), "--seed"));
    else if (o == "--cup") a.cup = next();
    else if (o == "--write") a.write = true;
    else if (o == "--table") a.table = next();
    else if (o == "--dump") a.dump = next();
    else if (o == "--replay") a.replay = true;
    else if (o == "--quiet") a.quiet = true;
    else if (o == "--taps") a.taps = next();
    else if (o == "--trace") a.trace = true;
    else if (o == "--endless") a.endless = true;
    else if (o == "--endless-all") a.endlessAll = true;
    else if (o == "--table-only") a.tableOnly = true;
    else if (o == "--prove-cups") a.proveCups = true;
    else if (o == "--replay-cups") a.replayCups = true;
    else if (o == "--aim") a.aim = std::clamp(ToInt(next(), "--aim"), 1, 3);
    else if (o == "--cup-table") a.cupTable = next();
    else Usage("unknown option " + o);
  }
  return a;
}

// Union of the stages the endless sets draw from, so a stage in several sets appears once. main
// looks them up by zero-based stage index.
std::set<int> EndlessStages() {
  std::set<int> out;
  ResourceControl sets;  // the ten sets are built when the controller is made
  for (const InfiniteStageSet& s : sets.infiniteSets())
    for (int32_t i : s.availables) out.insert(i);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a value already set outside. The dummy drivers let plays run without
  // a display or a sound device, and the environment must be in place before SDL starts.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // Each play saves its record in a fresh folder: in memory it costs nothing.
  if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 0);
  Args a = Parse(argc, argv);
  std::vector<StageDef> stages;
  std::vector<StageSolution> known;
  Json doc = Json::object();
  const std::string solutionsPath = a.dir + "/solutions.json";
  try {
    stages = LoadStageFolder(a.dir);
    known = LoadStageSolutions(solutionsPath, stages.size());
    // The file is read twice: `known` holds the plans to play, `doc` the raw entries, so that
    // --write can give back the stages this run doesn't touch. Parsing a file that can't be opened
    // throws as well and ends the run with 2.
    std::ifstream in(solutionsPath);
    doc = Json::parse(in);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  std::vector<int> todo;
  for (int s = 0; s < static_cast<int>(stages.size()); ++s)
    if (a.only.empty() || a.only.count(s)) todo.push_back(s);
  for (int s : a.only)
    if (s >= static_cast<int>(stages.size())) Usage("there is no stage " + std::to_string(s + 1));
  const std::set<int> endless = EndlessStages();
  // --cup comes before the stage's recorded cup, and CUP_001 is used where the stage has no entry
  // or its entry names no cup.
  auto cupOf = [&](int s) {
    if (!a.cup.empty()) return a.cup;
    const std::string key = StageKey(s);
    return doc.contains(key) ? doc[key].value("cup", std::string("CUP_001")) : std::string("CUP_001");
  };

  // The table in the repository covers every stage, solved now or before.
  auto writeTable = [&]() {
    // Built from `doc`, not from this run's reports, so new results must be stored there before
    // the call.
    std::vector<StageReport> all;
    for (size_t s = 0; s < stages.size(); ++s)
      if (doc.contains(StageKey(static_cast<int>(s)))) {
        StageReport r = StageReport::FromJson(doc[StageKey(static_cast<int>(s))]);
        // FromJson leaves `index` at 0, as only the key tells the stage; without this line every
        // row would be stage 1.
        r.index = static_cast<int>(s);
        all.push_back(r);
      }
    const std::string path = a.table.empty() ? a.dir + "/solver_table.md" : a.table;
    std::ofstream out(path);
    out << "# Solver table\n\nWritten by `stage_solver --write` (tools/stage_solver/README.md).\n\n"
        << TableMarkdown(stages, all);
    if (!out) std::cerr << path << ": cannot be written\n";
    return static_cast<bool>(out);
  };
  if (a.tableOnly && !a.proveCups) return writeTable() ? 0 : 2;
  if (a.proveCups || a.replayCups) {
    CupRun run;
    run.stages = &stages;
    run.known = &known;
    // Unlike cupOf this ignores --cup: here that option picks the cups to prove, while the stage's
    // plan was still found with its recorded cup.
    run.stageCup = [&](int s) {
      const std::string key = StageKey(s);
      return doc.contains(key) ? doc[key].value("cup", std::string("CUP_001")) : std::string("CUP_001");
    };
    run.todo = todo;
    run.jobs = a.jobs;
    run.plans = a.plansGiven ? a.plans : 80;
    run.seed = a.seed;
    run.aim = a.aim;
    run.quiet = a.quiet;
    run.tableOnly = a.tableOnly;
    run.plansPath = a.dir + "/cup_plans.json";
    run.tablePath = a.cupTable.empty() ? CupTablePath() : a.cupTable;
    try {
      run.allCups = CollectionCups();
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
    std::stringstream wanted(a.cup);
    std::set<std::string> only;
    for (std::string key; std::getline(wanted, key, ',');)
      if (!key.empty()) only.insert(key);
    for (const std::string& key : only)
      if (std::find(run.allCups.begin(), run.allCups.end(), key) == run.allCups.end())
        Usage("no cup \"" + key + "\" in the catalogue");
    // Going through allCups keeps the collection order whatever order was typed; without --cup
    // every cup is taken.
    for (const std::string& key : run.allCups)
      if (only.empty() || only.count(key)) run.cups.push_back(key);
    return a.proveCups ? ProveCups(run) : ReplayCups(run);
  }
  if (!a.taps.empty()) {
    // One play, traced when asked: for looking at a plan the search met.
    if (todo.size() != 1) Usage("--taps plays one stage: give --stage N");
    try {
      std::vector<PlanTap> plan;
      // A tap with -1 for its breakable is aimed by its point, while the plans the search makes
      // name a breakable and leave the point empty.
      for (const StageTap& t : ParseTaps(a.taps)) plan.push_back({t.at, -1, t.point});
      TrialOptions opt;
      opt.cup = cupOf(todo[0]);
      opt.trace = a.trace ? &std::cout : nullptr;
      opt.endless = a.endless;
      TrialResult r = PlayTrial(stages, todo[0], plan, opt);
      std::printf("stage %d: %s after %.2f s, water %d, stars %d, settled %.2f s after first resting on the goal, |x| up to %.2f\n",
                  todo[0] + 1, OutcomeName(r.outcome), r.seconds, r.water, r.stars, r.settle, r.maxSide);
      return r.outcome == Outcome::Won ? 0 : 1;
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
  }
  if (a.replay) {
    // Each stage is played in a process of its own, so its result has to come back as text; JSON
    // carries the verdict and the printed line.
    auto results = RunAll(todo, a.jobs, a.quiet, [&](int s, const Progress&) {
      ReplayResult r = ReplayStage(stages, s, known[static_cast<size_t>(s)], cupOf(s), endless.count(s) > 0);
      Json j;
      j["ok"] = r.ok;
      j["line"] = r.line;
      return j.dump();
    });
    int failed = 0;
    for (auto& [s, text] : results) {
      Json j = Json::parse(text);
      // A stage that comes back with an error has no verdict or line to read, so it is counted as
      // failed and skipped.
      if (j.contains("error")) {
        std::printf("stage %d: %s  FAILED\n", s + 1, j["error"].get<std::string>().c_str());
        ++failed;
        continue;
      }
      std::printf("%s\n", j["line"].get<std::string>().c_str());
      if (!j["ok"].get<bool>()) ++failed;
    }
    std::printf("%zu stages replayed, %d failed\n", results.size(), failed);
    return failed ? 1 : 0;
  }

  auto results = RunAll(todo, a.jobs, a.quiet, [&](int s, const Progress& progress) {
    SearchOptions opt;
    opt.plans = a.plans;
    opt.seed = a.seed;
    opt.trial.cup = cupOf(s);
    opt.known = &known[static_cast<size_t>(s)];
    opt.endlessCheck = a.endlessAll || endless.count(s) > 0;
    return SearchStage(stages, s, opt, progress).ToJson().dump();
  });
  std::vector<StageReport> reports;
  int errors = 0;
  std::ofstream dump;
  if (!a.dump.empty()) dump.open(a.dump);
  for (auto& [s, text] : results) {
    Json j = Json::parse(text);
    if (j.contains("error")) {
      std::fprintf(stderr, "stage %d: %s\n", s + 1, j["error"].get<std::string>().c_str());
      ++errors;
      continue;
    }
    StageReport r = StageReport::FromJson(j);
    r.index = s;
    reports.push_back(r);
    if (dump.is_open()) {
      // A copy, so the "stage" key goes to the dump and not into `doc`, where the entry's key
      // already says it.
      Json line = j;
      line["stage"] = s + 1;
      dump << line.dump() << "\n";
    }
    for (const auto& u : j.value("undecidedPlans", Json::array()))
      std::printf("stage %d: undecided: %s\n", s + 1, u.get<std::string>().c_str());
    for (const auto& u : j.value("slowPlans", Json::array()))
      std::printf("stage %d: slow to settle: %s\n", s + 1, u.get<std::string>().c_str());
    if (a.write) {
      // These lists stay out of solutions.json, but the dump and the printed lines above use them,
      // so the erasing comes last. The new entry replaces the old one whole, while a stage that
      // ended in an error keeps its old entry.
      j.erase("undecidedPlans");
      j.erase("slowPlans");
      j.erase("winWater");
      doc[StageKey(s)] = j;
    }
  }
  // Covers only the stages of this run, while writeTable takes every stage with an entry in `doc`.
  std::string table = TableMarkdown(stages, reports);
  std::printf("%s", table.c_str());
  if (a.write) {
    if (!WriteSolutions(solutionsPath, doc, stages.size())) return 2;
    if (!writeTable()) return 2;
  } else if (!a.table.empty()) {
    std::ofstream out(a.table);
    out << table;
  }
  return errors ? 1 : 0;
}
