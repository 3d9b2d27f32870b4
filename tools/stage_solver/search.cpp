/*
 * Looks for the tap plan that wins a stage best by playing candidates through PlayTrial, and plays
 * recorded plans again. SearchStage gets its candidates from the makers in `search` and collects
 * winners, the best result and the counters as it goes; polishing, dropping taps and the iron bar
 * check work on those, so they must follow the first plays. One random generator feeds all the
 * makers, so one more draw anywhere changes the plans made after it. StageReport then carries the
 * outcome to JSON and back.
 */
#include "tools/stage_solver/search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

namespace bf {

namespace search {

constexpr float kNaiveGap = 0.06f;   // "all at once": one finger, a few frames apart
constexpr size_t kKeptUndecided = 5;
constexpr size_t kBarTries = 12;  // winners played on the iron bar before giving up

// `plan` is what was asked, often by breakable index; `result.taps` holds the taps as made, with
// their points, and is what gets stored.
struct Scored {
  Plan plan;
  TrialResult result;
};

// Better: more stars, then more water, then fewer taps, then sooner.
bool Better(const TrialResult& a, const TrialResult& b) {
  // A win beats any loss, whatever the stars. Equal results give false, which std::sort needs and
  // which makes the search keep the earlier of two equal plans.
  const bool aw = a.outcome == Outcome::Won, bw = b.outcome == Outcome::Won;
  if (aw != bw) return aw;
  if (a.stars != b.stars) return a.stars > b.stars;
  if (a.water != b.water) return a.water > b.water;
  if (a.taps.size() != b.taps.size()) return a.taps.size() < b.taps.size();
  return a.seconds < b.seconds;
}

Plan Timed(const std::vector<int>& order, float first, float gap) {
  Plan p;
  float t = first;
  for (int o : order) {
    p.push_back({t, o, {}});
    t += gap;
  }
  return p;
}

// A plan as a player might try it: some of the breakables in some order, the first tap a
// little after taps count, then waits from a blink to a few seconds.
Plan Sampled(const std::vector<int>& breakables, std::mt19937_64& rng) {
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<int> order = breakables;
  std::shuffle(order.begin(), order.end(), rng);
  // About 35 in 100 plans are cut short: 4 breakables then become 1 to 3. Cutting after the
  // shuffle makes the choice of breakables random, not only their order.
  size_t n = order.size();
  // Mostly every breakable; sometimes fewer.
  if (n > 1 && u(rng) < 0.35f) n = 1 + static_cast<size_t>(u(rng) * static_cast<float>(n - 1));
  order.resize(n);
  Plan p;
  // The product of two draws leans towards early taps: 0.5 and 0.5 give 2.55 s, within a range of
  // 1.05 to 7.05 s. The squared draw below does the same for the waits, from 0.05 to 3.55 s.
  float t = kFirstTap + 6 * u(rng) * u(rng);
  for (int o : order) {
    p.push_back({t, o, {}});
    float v = u(rng);
    t += 0.05f + 3.5f * v * v;
  }
  return p;
}

// Every order of every non-empty subset, each at a few paces (capped, chosen at random).
std::vector<Plan> EveryOrder(const std::vector<int>& breakables, size_t cap, std::mt19937_64& rng) {
  std::vector<std::vector<int>> orders;
  const size_t k = breakables.size();
  // Each bit of `mask` picks one breakable, and starting from 1 skips the empty set. Two
  // breakables give {a}, {b} and {a, b}, so 4 orders and 12 plans; with more than 10 breakables
  // the body never runs and the result is empty.
  for (uint32_t mask = 1; mask < (1u << k) && k <= 10; ++mask) {
    std::vector<int> sub;
    for (size_t i = 0; i < k; ++i)
      if (mask & (1u << i)) sub.push_back(breakables[i]);
    // next_permutation reaches every order only when it starts from the sorted one.
    std::sort(sub.begin(), sub.end());
    // Once 4000 orders are in, the current subset stops and each later one adds just its sorted
    // order.
    do orders.push_back(sub);
    while (std::next_permutation(sub.begin(), sub.end()) && orders.size() < 4000);
  }
  static const float kPaces[][2] = {{kFirstTap, 0.3f}, {1.5f, 1.2f}, {3.0f, 2.5f}};
  std::vector<Plan> out;
  for (const auto& o : orders)
    for (const auto& pace : kPaces) out.push_back(Timed(o, pace[0], pace[1]));
  if (out.size() > cap) {
    std::shuffle(out.begin(), out.end(), rng);
    out.resize(cap);
  }
  return out;
}

// The same taps a little earlier or later.
Plan Jittered(const Plan& p, float spread, std::mt19937_64& rng) {
  std::normal_distribution<float> n(0, spread);
  Plan out = p;
  float last = 0;
  for (PlanTap& t : out) {
    // Taps keep their order, at least 0.05 s apart and not before kFirstTap: 1.05 and 1.11, both
    // drawn 0.3 s earlier, become 1.05 and 1.10.
    t.at = std::max({kFirstTap, last + 0.05f, t.at + n(rng)});
    last = t.at;
  }
  return out;
}

}  // namespace search

using namespace search;

// Writes the form --taps reads, so a printed plan can be played again by hand.
std::string TapsText(const std::vector<StageTap>& taps) {
  std::string s;
  char buf[64];
  for (const StageTap& t : taps) {
    std::snprintf(buf, sizeof buf, "%s%.2f:%.2f,%.2f", s.empty() ? "" : ";", t.at, t.point.x, t.point.y);
    s += buf;
  }
  return s;
}

StageReport SearchStage(const std::vector<StageDef>& stages, int index, const SearchOptions& opt,
                        const Progress& progress) {
  const StageDef& def = stages[static_cast<size_t>(index)];
  const std::vector<int> breakables = BreakableObjects(def);
  // The stage index is part of the seed, so a stage gets the same plans whichever others are
  // searched in the same run.
  std::mt19937_64 rng(opt.seed * 1000003u + static_cast<uint64_t>(index));
  StageReport rep;
  rep.index = index;
  rep.cup = opt.trial.cup;

  std::vector<Plan> sampled;
  for (int i = 0; i < opt.plans; ++i) sampled.push_back(Sampled(breakables, rng));
  std::vector<Plan> orders = EveryOrder(breakables, static_cast<size_t>(opt.plans) / 2, rng);
  const int polishRounds = 3, polishPerRound = std::max(8, opt.plans / 10);
  // An estimate for progress only: 240 plans, 3 breakables and a known plan give 2 + 285 + 72 + 1
  // + 8 = 368. The last 8 leaves room for the plays with a tap dropped; iron bar plays aren't
  // counted.
  const int total = 2 + static_cast<int>(sampled.size() + orders.size()) + polishRounds * polishPerRound +
                    (opt.known ? 1 : 0) + 8;

  std::vector<Scored> winners;
  Scored best;
  best.result.outcome = Outcome::Timeout;
  // Updates the counters, `winners` and `best` together for each play. `best` may hold a losing
  // plan until something wins, which is why the later steps test its outcome.
  auto play = [&](const Plan& plan) -> TrialResult {
    TrialResult r = PlayTrial(stages, index, plan, opt.trial);
    ++rep.played;
    if (r.outcome == Outcome::Undecided) {
      ++rep.undecided;
      if (rep.undecidedPlans.size() < kKeptUndecided) rep.undecidedPlans.push_back(r.taps);
    }
    if (r.settle > kSlowSettle && r.outcome != Outcome::Undecided) {
      ++rep.slowSettles;
      if (rep.slowPlans.size() < kKeptUndecided) rep.slowPlans.push_back(r.taps);
    }
    rep.maxSettle = std::max(rep.maxSettle, r.settle);
    if (r.outcome == Outcome::Won) {
      int taps = static_cast<int>(r.taps.size());
      if (rep.fewestTaps == 0 || taps < rep.fewestTaps) rep.fewestTaps = taps;
      winners.push_back({plan, r});
    }
    if (Better(r, best.result)) best = {plan, r};
    if (progress) progress(rep.played, total);
    return r;
  };

  rep.zeroTapsWin = play({}).outcome == Outcome::Won;
  {
    std::vector<int> all = breakables;
    TrialResult naive = play(Timed(all, kFirstTap, kNaiveGap));
    rep.naiveStars = naive.outcome == Outcome::Won ? naive.stars : 0;
    rep.naiveWater = naive.outcome == Outcome::Won ? naive.water : -1;
  }
  if (opt.known && !opt.known->taps.empty()) {
    Plan p;
    for (const StageTap& t : opt.known->taps) p.push_back({t.at, -1, t.point});
    play(p);
  }
  for (const Plan& p : sampled) {
    TrialResult r = play(p);
    ++rep.sampled;
    // Slot 0 is for plays not won, so a win counts as at least one star, and the clamp keeps the
    // index inside the array. Only sampled plans feed these figures; the known plan and the polish
    // would skew the win share.
    int s = r.outcome == Outcome::Won ? std::clamp(r.stars, 1, 3) : 0;
    ++rep.sampledStars[s];
    if (s > 0) {
      ++rep.sampledWins;
      rep.winWater.push_back(r.water);
    }
  }
  for (const Plan& p : orders) play(p);

  // Polish: the best winners a little earlier or later, closer each round; then the best
  // without each of its taps (fewer taps that still win).
  for (int round = 0; round < polishRounds; ++round) {
    // Sorted again each round, since the last one may have added winners. The seeds are copies
    // because play appends to `winners`, which may move its elements.
    std::sort(winners.begin(), winners.end(), [](const Scored& a, const Scored& b) { return Better(a.result, b.result); });
    std::vector<Plan> seeds;
    for (size_t i = 0; i < winners.size() && seeds.size() < 6; ++i) seeds.push_back(winners[i].plan);
    if (seeds.empty()) break;
    // The rounds use 0.6, 0.3 and 0.15 s.
    const float spread = 0.6f / static_cast<float>(1 << round);
    for (int i = 0; i < polishPerRound; ++i) play(Jittered(seeds[static_cast<size_t>(i) % seeds.size()], spread, rng));
  }
  if (best.result.outcome == Outcome::Won && best.plan.size() > 1) {
    for (size_t drop = 0; drop < best.plan.size() && drop < 8; ++drop) {
      Plan p = best.plan;
      p.erase(p.begin() + static_cast<long>(drop));
      play(p);
    }
  }

  if (best.result.outcome == Outcome::Won && opt.endlessCheck) {
    // A stage an endless set draws keeps a plan that also rests on the iron bar: the
    // best winner that does, with its stars, before one that only wins on the goal.
    std::sort(winners.begin(), winners.end(), [](const Scored& a, const Scored& b) { return Better(a.result, b.result); });
    TrialOptions e = opt.trial;
    e.endless = true;
    rep.endless = 0;
    for (size_t i = 0; i < winners.size() && i < kBarTries; ++i) {
      // The winners are sorted, so the first with fewer stars ends the loop: a star is never given
      // up for the bar.
      if (winners[i].result.stars < best.result.stars) break;
      Plan p;
      for (const StageTap& t : winners[i].result.taps) p.push_back({t.at, -1, t.point});
      // Called directly, so plays on the bar stay out of the counters and `winners`. The taps go
      // in by point, as ReplayStage plays them, and the test below must match the one there.
      TrialResult r = PlayTrial(stages, index, p, e);
      if (r.restedOnBar && r.maxSide <= 2.9f) {
        best = winners[i];
        rep.endless = 1;
        break;
      }
    }
  }
  if (best.result.outcome == Outcome::Won) {
    rep.best = best.result.taps;
    rep.stars = best.result.stars;
    rep.water = best.result.water;
    rep.seconds = best.result.seconds;
    rep.maxSide = best.result.maxSide;
  }
  return rep;
}

ReplayResult ReplayStage(const std::vector<StageDef>& stages, int index, const StageSolution& s,
                         const std::string& cup, bool endless) {
  ReplayResult out;
  char line[256];
  std::vector<PlanTap> plan;
  for (const StageTap& t : s.taps) plan.push_back({t.at, -1, t.point});
  TrialOptions opt;
  opt.cup = cup;
  TrialResult r = PlayTrial(stages, index, plan, opt);
  // A stage recorded with 0 stars fails here even if the play wins.
  out.ok = r.outcome == Outcome::Won && r.stars >= s.stars && s.stars > 0;
  std::snprintf(line, sizeof line, "stage %d: %s after %.1f s, water %d, stars %d (recorded %d)", index + 1,
                OutcomeName(r.outcome), r.seconds, r.water, r.stars, s.stars);
  out.line = line;
  if (endless) {
    opt.endless = true;
    TrialResult e = PlayTrial(stages, index, plan, opt);
    bool bar = e.restedOnBar && e.maxSide <= 2.9f;
    std::snprintf(line, sizeof line, "; endless: %s on the iron bar, water %d, |x| up to %.2f",
                  bar ? "rests" : "does not rest", e.water, e.maxSide);
    out.line += line;
    out.ok = out.ok && bar;
  }
  if (!out.ok) out.line += "  FAILED";
  return out;
}

nlohmann::json StageReport::ToJson() const {
  nlohmann::json j;
  nlohmann::json taps = nlohmann::json::array();
  auto round2 = [](float v) { return std::round(v * 100) / 100; };
  // Times go down to the hundredth: a tap rounded up could slip to the next frame.
  auto floor2 = [](float v) { return std::floor(v * 100) / 100; };
  for (const StageTap& t : best) taps.push_back({floor2(t.at), round2(t.point.x), round2(t.point.y)});
  j["taps"] = taps;
  j["stars"] = stars;
  j["water"] = water;
  j["cup"] = cup;
  j["seconds"] = round2(seconds);
  j["sampled"] = sampled;
  j["winShare"] = round2(WinShare());
  j["sampledStars"] = {sampledStars[0], sampledStars[1], sampledStars[2], sampledStars[3]};
  j["naiveStars"] = naiveStars;
  j["naiveWater"] = naiveWater;
  j["zeroTapsWin"] = zeroTapsWin;
  j["fewestTaps"] = fewestTaps;
  j["played"] = played;
  j["undecided"] = undecided;
  j["slowSettles"] = slowSettles;
  j["maxSettle"] = round2(maxSettle);
  j["maxSide"] = round2(maxSide);
  // The key is left out when the bar wasn't checked, and FromJson then keeps -1.
  if (endless >= 0) j["endless"] = endless == 1;
  nlohmann::json und = nlohmann::json::array();
  for (const auto& p : undecidedPlans) und.push_back(TapsText(p));
  if (!und.empty()) j["undecidedPlans"] = und;
  nlohmann::json slow = nlohmann::json::array();
  for (const auto& p : slowPlans) slow.push_back(TapsText(p));
  if (!slow.empty()) j["slowPlans"] = slow;
  std::vector<int> water = winWater;
  std::sort(water.begin(), water.end());
  j["winWater"] = water;
  return j;
}

// Only `taps` is required, and at() throws without it. The lists of plans and winWater aren't read
// back, and the caller has to set `index`.
StageReport StageReport::FromJson(const nlohmann::json& j) {
  StageReport r;
  for (const auto& t : j.at("taps")) r.best.push_back({t[0].get<float>(), {t[1].get<float>(), t[2].get<float>()}});
  r.stars = j.value("stars", 0);
  r.water = j.value("water", 0);
  r.cup = j.value("cup", std::string("CUP_001"));
  r.seconds = j.value("seconds", 0.0f);
  r.sampled = j.value("sampled", 0);
  if (j.contains("sampledStars"))
    for (int i = 0; i < 4; ++i) r.sampledStars[i] = j["sampledStars"][static_cast<size_t>(i)].get<int>();
  // With 240 sampled and 180 of them in slot 0, 60 were won.
  r.sampledWins = r.sampled - r.sampledStars[0];
  r.naiveStars = j.value("naiveStars", 0);
  r.naiveWater = j.value("naiveWater", -1);
  r.zeroTapsWin = j.value("zeroTapsWin", false);
  r.fewestTaps = j.value("fewestTaps", 0);
  r.played = j.value("played", 0);
  r.undecided = j.value("undecided", 0);
  r.slowSettles = j.value("slowSettles", 0);
  r.maxSettle = j.value("maxSettle", 0.0f);
  r.maxSide = j.value("maxSide", 0.0f);
  if (j.contains("endless")) r.endless = j["endless"].get<bool>() ? 1 : 0;
  return r;
}

}  // namespace bf
