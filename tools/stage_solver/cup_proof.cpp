#include "tools/stage_solver/cup_proof.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "data/catalogue_loader.h"
#include "tools/stage_solver/search.h"
#include "tools/stage_solver/table.h"
#include "tools/stage_solver/workers.h"

namespace bf {

namespace {

using Doc = nlohmann::json;

constexpr int kMaxCups = 64;       // a (stage, cup) job id is stage * kMaxCups + cup
constexpr int kWiderSearch = 4;    // a cup no plan wins with gets this many times the plans
const char* const kTableHeading = "## Stars by stage and cup";

std::vector<PlanTap> AsPlan(const std::vector<StageTap>& taps) {
  std::vector<PlanTap> p;
  for (const StageTap& t : taps) p.push_back({t.at, -1, t.point});
  return p;
}

// The plan as the file keeps it: times down to the hundredth (a tap rounded up could slip
// to the next frame), points to the centimetre.
std::vector<StageTap> Stored(const std::vector<StageTap>& taps) {
  std::vector<StageTap> out;
  for (const StageTap& t : taps)
    out.push_back({std::floor(t.at * 100) / 100, {std::round(t.point.x * 100) / 100, std::round(t.point.y * 100) / 100}});
  return out;
}

Doc ToJson(const CupProof& p) {
  Doc j;
  j["stars"] = p.stars;
  j["water"] = p.water;
  if (p.stars == 0 && p.searched > 0) j["searched"] = p.searched;
  if (p.own) {
    Doc taps = Doc::array();
    auto cents = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
    for (const StageTap& t : p.taps) taps.push_back({cents(t.at), cents(t.point.x), cents(t.point.y)});
    j["taps"] = taps;
  }
  return j;
}

CupProof FromJson(const Doc& j) {
  CupProof p;
  p.stars = j.value("stars", 0);
  p.water = j.value("water", 0);
  p.searched = j.value("searched", 0);
  if (j.contains("taps")) {
    p.own = true;
    for (const auto& t : j["taps"]) p.taps.push_back({t[0].get<float>(), {t[1].get<float>(), t[2].get<float>()}});
  }
  return p;
}

std::string ShortCup(const std::string& key) {
  std::string s = key.rfind("CUP_", 0) == 0 ? key.substr(4) : key;
  if (s.rfind("LEGEND_", 0) == 0) s = "L" + s.substr(7);
  return s;
}

int StageOf(const std::string& pairKey) { return std::atoi(pairKey.c_str()) - 1; }

// The plans worth trying for a cup on a stage: the stage's recorded one, then every plan of
// its own another cup needed there (shapes alike often want the same moment).
struct Candidate {
  bool own = false;
  std::vector<StageTap> taps;
};
std::vector<Candidate> Candidates(const CupRun& run, const CupProofs& proofs, int s) {
  std::vector<Candidate> out;
  const StageSolution& known = (*run.known)[static_cast<size_t>(s)];
  if (known.stars > 0 && !known.taps.empty()) out.push_back({false, known.taps});
  std::set<std::string> seen;
  const std::string prefix = StageKey(s) + " ";
  for (auto it = proofs.lower_bound(prefix); it != proofs.end() && it->first.rfind(prefix, 0) == 0; ++it)
    if (it->second.own && it->second.stars > 0 && seen.insert(TapsText(it->second.taps)).second)
      out.push_back({true, it->second.taps});
  return out;
}

// Plays the candidates with the cup and keeps the best: more stars, then the stage's own
// plan, then more water. The stage's plan with three stars ends the look.
CupProof BestKnown(const CupRun& run, const std::vector<Candidate>& candidates, int s, const std::string& cup) {
  CupProof best;
  bool any = false;
  TrialOptions opt;
  opt.cup = cup;
  for (const Candidate& c : candidates) {
    TrialResult r = PlayTrial(*run.stages, s, AsPlan(c.taps), opt);
    if (r.outcome != Outcome::Won) continue;
    const bool better = !any || r.stars > best.stars ||
                        (r.stars == best.stars && best.own && !c.own) ||
                        (r.stars == best.stars && best.own == c.own && r.water > best.water);
    if (better) {
      best = {r.stars, r.water, c.own, c.own ? c.taps : std::vector<StageTap>{}};
      any = true;
    }
    if (!c.own && r.stars >= 3) break;
  }
  return best;
}

// Plans near the stage's recorded one: the whole plan sooner or later, then the wait before
// each tap longer or shorter (another shape wants another moment).
std::vector<search::Plan> NearKnown(const std::vector<StageTap>& taps) {
  std::vector<search::Plan> out;
  const search::Plan base = AsPlan(taps);
  if (base.empty()) return out;
  auto push = [&](search::Plan p) {
    float last = 0;
    for (PlanTap& t : p) last = t.at = std::max({search::kFirstTap, last + 0.05f, t.at});
    out.push_back(std::move(p));
  };
  for (float d : {0.1f, -0.1f, 0.25f, -0.25f, 0.5f, -0.5f, 1.0f, 1.5f, 2.5f}) {
    search::Plan p = base;
    for (PlanTap& t : p) t.at += d;
    push(p);
  }
  for (size_t i = 1; i < base.size(); ++i)
    for (float d : {0.15f, -0.15f, 0.4f, -0.4f, 0.8f, 1.5f}) {
      search::Plan p = base;
      for (size_t k = i; k < p.size(); ++k) p[k].at += d;
      push(p);
    }
  return out;
}

// A search for the cup, most promising plans first: near the stage's plan, every order of
// the breakables at a few paces, then plans as a player might try them (a wider search:
// the stage's plan shaken, and such plans, only); it stops at three
// stars or after `budget` plays and polishes the best winner's timing. The best plan as
// stored and played again (the stored form must win by itself), or no stars.
CupProof Searched(const CupRun& run, int s, const std::string& cup, int budget, uint64_t seed, bool wide,
                  const Progress& progress) {
  const std::vector<int> breakables = BreakableObjects((*run.stages)[static_cast<size_t>(s)]);
  std::mt19937_64 rng(seed * 1000003u + static_cast<uint64_t>(s) * 977u + std::hash<std::string>{}(cup));
  const std::vector<StageTap>& known = (*run.known)[static_cast<size_t>(s)].taps;
  std::vector<search::Plan> queue;
  if (!wide) {
    queue = NearKnown(known);
    for (search::Plan& p : search::EveryOrder(breakables, static_cast<size_t>(budget) / 2, rng)) queue.push_back(std::move(p));
  }
  // Wider: what the first search played is not played again; the stage's plan shaken
  // harder and harder, between plans as a player might try them.
  for (int i = 0; static_cast<int>(queue.size()) < budget; ++i) {
    if (!known.empty() && i % 2 == 0)
      queue.push_back(search::Jittered(AsPlan(known), 0.2f + 1.2f * static_cast<float>(i) / static_cast<float>(budget), rng));
    else
      queue.push_back(search::Sampled(breakables, rng));
  }
  constexpr int kPolish = 12;
  const int total = std::min(budget, static_cast<int>(queue.size())) + kPolish;

  TrialOptions opt;
  opt.cup = cup;
  search::Plan bestPlan;
  TrialResult best;
  best.outcome = Outcome::Timeout;
  int played = 0;
  auto play = [&](const search::Plan& p) {
    TrialResult r = PlayTrial(*run.stages, s, p, opt);
    if (search::Better(r, best)) {
      best = r;
      bestPlan = p;
    }
    progress(++played, total);
  };
  for (size_t i = 0; i < queue.size() && played < budget; ++i) {
    play(queue[i]);
    if (best.outcome == Outcome::Won && best.stars >= 3) break;
  }
  if (best.outcome == Outcome::Won && best.stars < 3)
    for (int i = 0; i < kPolish; ++i) play(search::Jittered(bestPlan, i < kPolish / 2 ? 0.3f : 0.12f, rng));

  CupProof out;
  out.searched = played;
  if (best.outcome != Outcome::Won) return out;
  std::vector<StageTap> taps = Stored(best.taps);
  TrialResult r = PlayTrial(*run.stages, s, AsPlan(taps), opt);
  if (r.outcome != Outcome::Won) return out;
  return {r.stars, r.water, true, taps, 0};
}

struct Pair {
  int stage;
  size_t cup;
};
int PairId(int s, size_t cup) { return s * kMaxCups + static_cast<int>(cup); }
Pair FromId(int id) { return {id / kMaxCups, static_cast<size_t>(id % kMaxCups)}; }

// A job's result: "error" on failure, else the proofs it made by pair key.
void Merge(int id, const std::string& text, CupProofs& proofs, bool onlyBetter, int& errors) {
  Doc j = Doc::parse(text);
  if (j.contains("error")) {
    std::fprintf(stderr, "job %d: %s\n", id, j["error"].get<std::string>().c_str());
    ++errors;
    return;
  }
  for (const auto& [key, value] : j.items()) {
    CupProof p = FromJson(value);
    auto it = proofs.find(key);
    // A pair still not won keeps the count of plays searched for it.
    if (it != proofs.end() && p.stars == 0 && it->second.stars == 0)
      p.searched = onlyBetter ? p.searched + it->second.searched : std::max(p.searched, it->second.searched);
    if (!onlyBetter || it == proofs.end() || p.stars > it->second.stars) proofs[key] = p;
    else if (p.stars == 0 && it->second.stars == 0) it->second.searched = p.searched;
  }
}

}  // namespace

std::vector<std::string> CollectionCups() {
  std::vector<std::string> out;
  for (const Cups& c : LoadCatalogue(DefaultContentDir()).cups) out.push_back(c.cupKey);
  return out;
}

std::string CupTablePath() { return DefaultContentDir() + "/catalogue/cup_stages.md"; }

std::string PairKey(int index, const std::string& cup) { return StageKey(index) + " " + cup; }

CupProofs LoadCupProofs(const std::string& path) {
  CupProofs out;
  std::ifstream in(path);
  if (!in) return out;
  const Doc doc = ReadPlansObject(in, path);
  for (const auto& item : doc.items()) {
    const std::string& key = item.key();
    const auto& e = item.value();
    auto fail = [&](const std::string& field, const std::string& what) { throw StageFileError(path, key + field, what); };
    if (key.size() < 5 || StageOf(key) < 0 || key[3] != ' ') fail("", "a key reads \"NNN CUP_KEY\"");
    if (!e.is_object() || !e.contains("stars") || !e["stars"].is_number_integer() || e["stars"].get<int>() < 0 ||
        e["stars"].get<int>() > 3)
      fail(".stars", "expected 0 to 3");
    if (e.contains("water") && !e["water"].is_number_integer()) fail(".water", "expected a whole number");
    if (e.contains("taps")) {
      if (!e["taps"].is_array() || e["taps"].empty()) fail(".taps", "expected a list of taps");
      for (size_t t = 0; t < e["taps"].size(); ++t) {
        const Doc& tap = e["taps"][t];
        if (!tap.is_array() || tap.size() != 3 || !tap[0].is_number() || !tap[1].is_number() || !tap[2].is_number())
          fail(".taps[" + std::to_string(t) + "]", "expected [seconds, x, y]");
      }
    }
    out[key] = FromJson(e);
  }
  return out;
}

bool WriteCupProofs(const std::string& path, const CupProofs& proofs) {
  std::string text = "{\n";
  bool first = true;
  for (const auto& [key, p] : proofs) {
    text += (first ? "  \"" : ",\n  \"") + key + "\": " + ToJson(p).dump();
    first = false;
  }
  text += "\n}\n";
  const std::string fresh = path + ".new";
  {
    std::ofstream out(fresh);
    out << text;
    if (!out) {
      std::cerr << fresh << ": cannot be written\n";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(fresh, path, ec);
  if (ec) std::cerr << path << ": cannot be replaced (" << ec.message() << ")\n";
  return !ec;
}

std::string CupTableMarkdown(const CupRun& run, const CupProofs& proofs) {
  std::string out = std::string(kTableHeading) + "\n\nColumns: the cup keys without \"CUP_\" (\"L001\" is CUP_LEGEND_001), in collection order; `*` a plan of the cup's own, `0` not won, `-` not proved.\n\n| stage |";
  std::string rule = "|---|";
  for (const std::string& c : run.allCups) {
    out += " " + ShortCup(c) + " |";
    rule += "---|";
  }
  out += "\n" + rule + "\n";
  int pairs = 0, won = 0, byStars[4] = {0, 0, 0, 0}, own = 0, missing = 0;
  std::vector<int> ownByCup(run.allCups.size(), 0), wonByCup(run.allCups.size(), 0);
  std::map<size_t, std::string> notWon;  // by stage: the cups no plan wins with
  for (size_t s = 0; s < run.stages->size(); ++s) {
    out += "| " + std::to_string(s + 1) + " |";
    for (size_t c = 0; c < run.allCups.size(); ++c) {
      ++pairs;
      auto it = proofs.find(PairKey(static_cast<int>(s), run.allCups[c]));
      if (it == proofs.end()) {
        ++missing;
        out += " - |";
        continue;
      }
      const CupProof& p = it->second;
      out += " " + std::to_string(p.stars) + (p.own ? "*" : "") + " |";
      ++byStars[std::clamp(p.stars, 0, 3)];
      if (p.stars > 0) {
        ++won;
        ++wonByCup[c];
      } else {
        notWon[s] += (notWon[s].empty() ? "" : ", ") + ShortCup(run.allCups[c]);
      }
      if (p.own) {
        ++own;
        ++ownByCup[c];
      }
    }
    out += "\n";
  }
  out += "| own plans |";
  for (int n : ownByCup) out += " " + std::to_string(n) + " |";
  out += "\n| stages won |";
  for (int n : wonByCup) out += " " + std::to_string(n) + " |";
  char line[512];
  std::snprintf(line, sizeof line,
                "\n\n%d pairs of stage and cup: %d won (%d with three stars, %d with two, %d with one), %d with a plan "
                "of the cup's own; %d not won; %d not proved.\n",
                pairs, won, byStars[3], byStars[2], byStars[1], own, byStars[0], missing);
  out += line;
  if (!notWon.empty()) {
    out += "\nNot won:";
    for (const auto& [s, cups] : notWon) out += " stage " + std::to_string(s + 1) + " (" + cups + ");";
    out.back() = '.';
    out += "\n";
  }
  return out;
}

namespace {

bool LoadOrSay(const std::string& path, CupProofs& out) {
  try {
    out = LoadCupProofs(path);
    return true;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return false;
  }
}

}  // namespace

int ProveCups(const CupRun& run) {
  CupProofs proofs;
  if (!LoadOrSay(run.plansPath, proofs)) return 2;
  int errors = 0;
  // Every cup of the run on these stages with the plans known so far.
  auto tryKnown = [&](const std::vector<int>& stages) {
    auto results = RunAll(stages, run.jobs, run.quiet, [&](int s, const Progress& progress) {
      Doc out = Doc::object();
      int done = 0;
      for (const std::string& cup : run.cups) {
        out[PairKey(s, cup)] = ToJson(BestKnown(run, Candidates(run, proofs, s), s, cup));
        progress(++done, static_cast<int>(run.cups.size()));
      }
      return out.dump();
    });
    for (const auto& [s, text] : results) Merge(s, text, proofs, false, errors);
  };
  // A search for each pair below `aim` stars; the stages where one found a plan.
  // A pair searched before without a win goes on to the wider search; one searched that
  // wide already is left as it is.
  auto search = [&](int aim, int plans, uint64_t seed, bool wide) {
    std::vector<int> ids;
    for (int s : run.todo)
      for (size_t c = 0; c < run.cups.size(); ++c) {
        auto it = proofs.find(PairKey(s, run.cups[c]));
        const int searched = it == proofs.end() || it->second.stars > 0 ? 0 : it->second.searched;
        if ((it == proofs.end() || it->second.stars < aim) && searched < (wide ? plans : 1)) ids.push_back(PairId(s, c));
      }
    std::set<int> found;
    int sinceWritten = 0;
    if (ids.empty()) return found;
    if (!run.quiet) std::fprintf(stderr, "searching %zu pairs below %d stars, %d plans each\n", ids.size(), aim, plans);
    RunAll(
        ids, run.jobs, run.quiet,
        [&](int id, const Progress& progress) {
          Pair p = FromId(id);
          Doc out = Doc::object();
          out[PairKey(p.stage, run.cups[p.cup])] = ToJson(Searched(run, p.stage, run.cups[p.cup], plans, seed, wide, progress));
          return out.dump();
        },
        [&](int id) { return std::to_string(FromId(id).stage + 1) + "/" + ShortCup(run.cups[FromId(id).cup]); },
        [&](int id, const std::string& text) {
          // Kept as they come: a long search cut short keeps what it found.
          Merge(id, text, proofs, true, errors);
          if (text.find("\"taps\"") != std::string::npos) found.insert(FromId(id).stage);
          if (++sinceWritten >= 10 && WriteCupProofs(run.plansPath, proofs)) sinceWritten = 0;
        });
    return found;
  };
  auto share = [&](const std::set<int>& stages) {
    // A plan found for one cup is tried with the others on its stage.
    if (!stages.empty()) tryKnown(std::vector<int>(stages.begin(), stages.end()));
  };

  if (!run.tableOnly) {
    // Written after each round too.
    tryKnown(run.todo);
    if (!WriteCupProofs(run.plansPath, proofs)) return 2;
    share(search(run.aim, run.plans, run.seed, false));
    if (!WriteCupProofs(run.plansPath, proofs)) return 2;
    share(search(1, run.plans * kWiderSearch, run.seed + 1, true));
    if (!WriteCupProofs(run.plansPath, proofs)) return 2;
  }
  // The table: the hand-written words above its heading stay.
  std::string head;
  {
    std::ifstream in(run.tablePath);
    std::stringstream text;
    text << in.rdbuf();
    head = text.str();
    size_t at = head.find(kTableHeading);
    head = at == std::string::npos ? "# Every cup on every stage\n\nWritten by `stage_solver --prove-cups` (tools/stage_solver/README.md).\n\n"
                                   : head.substr(0, at);
  }
  std::ofstream table(run.tablePath);
  table << head << CupTableMarkdown(run, proofs);
  if (!table) {
    std::cerr << run.tablePath << ": cannot be written\n";
    return 2;
  }
  int notWon = 0;
  for (int s : run.todo)
    for (const std::string& cup : run.cups) {
      auto it = proofs.find(PairKey(s, cup));
      if (it != proofs.end() && it->second.stars == 0 && !run.tableOnly) {
        std::printf("stage %d, %s: no plan found that wins\n", s + 1, cup.c_str());
        ++notWon;
      }
    }
  if (run.tableOnly) std::printf("%s written\n", run.tablePath.c_str());
  else
    std::printf("%zu stages x %zu cups proved: %d not won; %s and %s written\n", run.todo.size(), run.cups.size(),
                notWon, run.plansPath.c_str(), run.tablePath.c_str());
  return errors ? 1 : 0;
}

int ReplayCups(const CupRun& run) {
  CupProofs proofs;
  if (!LoadOrSay(run.plansPath, proofs)) return 2;
  auto results = RunAll(run.todo, run.jobs, run.quiet, [&](int s, const Progress& progress) {
    Doc out;
    Doc failures = Doc::array();
    int played = 0, notWon = 0, done = 0;
    TrialOptions opt;
    for (const std::string& cup : run.cups) {
      progress(done++, static_cast<int>(run.cups.size()));
      auto it = proofs.find(PairKey(s, cup));
      char line[256];
      if (it == proofs.end()) {
        std::snprintf(line, sizeof line, "stage %d, %s: not proved (stage_solver --prove-cups --stage %d)", s + 1,
                      cup.c_str(), s + 1);
        failures.push_back(line);
        continue;
      }
      const CupProof& p = it->second;
      if (p.stars == 0) {
        ++notWon;
        continue;
      }
      // The stage's own cup with its recorded plan is the stage replay's to check.
      if (!p.own && cup == run.stageCup(s)) continue;
      opt.cup = cup;
      TrialResult r = PlayTrial(*run.stages, s, AsPlan(p.own ? p.taps : (*run.known)[static_cast<size_t>(s)].taps), opt);
      ++played;
      if (r.outcome != Outcome::Won || r.stars < p.stars) {
        std::snprintf(line, sizeof line, "stage %d, %s (%s): %s, water %d, stars %d (recorded %d)", s + 1, cup.c_str(),
                      p.own ? "its own plan" : "the stage's plan", OutcomeName(r.outcome), r.water, r.stars, p.stars);
        failures.push_back(line);
      }
    }
    out["played"] = played;
    out["notWon"] = notWon;
    out["failures"] = failures;
    return out.dump();
  });
  int played = 0, failed = 0, notWon = 0;
  for (const auto& [s, text] : results) {
    Doc j = Doc::parse(text);
    if (j.contains("error")) {
      std::printf("stage %d: %s  FAILED\n", s + 1, j["error"].get<std::string>().c_str());
      ++failed;
      continue;
    }
    played += j["played"].get<int>();
    notWon += j["notWon"].get<int>();
    for (const auto& f : j["failures"]) {
      std::printf("%s  FAILED\n", f.get<std::string>().c_str());
      ++failed;
    }
  }
  // Entries a renumbered stage or a renamed cup left behind are never played: say so.
  for (const auto& [key, p] : proofs) {
    const int s = StageOf(key);
    const std::string cup = key.substr(4);
    if (s >= static_cast<int>(run.stages->size()) ||
        std::find(run.allCups.begin(), run.allCups.end(), cup) == run.allCups.end())
      std::printf("%s: \"%s\" names no stage or cup of today's; left alone\n", run.plansPath.c_str(), key.c_str());
  }
  std::printf("%zu stages, %zu cups: %d pairs replayed, %d failed, %d recorded as not won\n", run.todo.size(),
              run.cups.size(), played, failed, notWon);
  return failed ? 1 : 0;
}

}  // namespace bf
