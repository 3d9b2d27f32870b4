/*
 * Turns stage reports into a Markdown table with a summary below it, and writes the solutions
 * document with one stage to a line. Rows follow the order of the reports, and each report's
 * `index` picks its stage definition and its chapter, so it must be set and lie within `stages`.
 * StageKey links these indices to the document's entries.
 */
#include "tools/stage_solver/table.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

namespace bf {

// Index 6 gives "007"; the zeros make keys up to 999 sort in stage order.
std::string StageKey(int index) {
  char key[16];
  std::snprintf(key, sizeof key, "%03d", index + 1);
  return key;
}

namespace {

// Difficulty read off the profile: the mean win share of each chapter's stages should fall
// from one chapter to the next.
std::string ChapterLine(const std::vector<StageReport>& reports) {
  // Index 20 falls in chapter 1, printed as 21-40. Each stage weighs the same however many plans
  // it sampled: shares of 0.5 and 0.3 print as 40%.
  std::map<int, std::pair<float, int>> chapters;
  int someWin = 0;
  for (const StageReport& r : reports) {
    auto& c = chapters[r.index / 20];
    c.first += r.WinShare();
    ++c.second;
    someWin += r.sampledWins > 0;
  }
  std::string out = "Win share by chapter (mean of its stages):";
  char part[64];
  for (const auto& [chapter, sum] : chapters) {
    std::snprintf(part, sizeof part, "%s %d-%d %.0f%%", out.back() == ':' ? "" : ",", chapter * 20 + 1,
                  chapter * 20 + 20, 100 * sum.first / static_cast<float>(sum.second));
    out += part;
  }
  std::snprintf(part, sizeof part, "; some sampled plans win on %d of %zu.\n", someWin, reports.size());
  return out + part;
}

}  // namespace

std::string TableMarkdown(const std::vector<StageDef>& stages, const std::vector<StageReport>& reports) {
  std::string out =
      "| stage | breakables | thresholds | best | water | win share | 1 / 2 / 3 stars | naive | fewest taps | "
      "undecided | slow | endless | best plan |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  char row[1024];
  for (const StageReport& r : reports) {
    const StageDef& d = stages[static_cast<size_t>(r.index)];
    int breakables = 0;
    for (const auto& o : d.objects) breakables += o.flags.Breakable() ? 1 : 0;
    // Whole-number division rounds down, 7 of 240 giving 2, so the three star columns can add up
    // to less than the win share. A report without samples gives 0.
    auto pct = [&](int n) { return r.sampled ? 100 * n / r.sampled : 0; };
    std::snprintf(row, sizeof row, "| %d | %d | %d / %d / %d | %d | %d | %d%% | %d / %d / %d%% | %d | %d | %d | %d | %s | `%s` |\n",
                  r.index + 1, breakables, d.star1water, d.star2water, d.star3water, r.stars, r.water,
                  pct(r.sampledWins), pct(r.sampledStars[1]), pct(r.sampledStars[2]), pct(r.sampledStars[3]),
                  r.naiveStars, r.fewestTaps, r.undecided, r.slowSettles,
                  r.endless < 0 ? "-" : (r.endless ? "bar" : "FAILS"), TapsText(r.best).c_str());
    out += row;
  }
  int three = 0, naiveShort = 0, undecided = 0, slow = 0, spread = 0;
  for (const StageReport& r : reports) {
    three += r.stars == 3;
    naiveShort += r.naiveStars < 3;
    undecided += r.undecided;
    slow += r.slowSettles;
    spread += r.sampledStars[1] > 0 && r.sampledStars[2] > 0 && r.sampledStars[3] > 0;
  }
  std::snprintf(row, sizeof row,
                "\n%zu stages: three stars by the best plan on %d; the naive plan short of three stars on %d; "
                "1-, 2- and 3-star wins all among the sampled plans on %d; %d plans undecided, %d slow to settle.\n",
                reports.size(), three, naiveShort, spread, undecided, slow);
  out += row;
  out += ChapterLine(reports);
  return out;
}

// Goes through the stages by number, so the entries come out in that order and a key outside 1 to
// `count` is not written. The contains test must come first, since [] on a const document needs
// the key to exist. `first` puts the comma before each entry but the first, which leaves none
// after the last.
bool WriteSolutions(const std::string& path, const nlohmann::json& doc, size_t count) {
  std::string text = "{\n";
  bool first = true;
  for (size_t s = 0; s < count; ++s) {
    const std::string key = StageKey(static_cast<int>(s));
    if (!doc.contains(key)) continue;
    text += (first ? "  \"" : ",\n  \"") + key + "\": " + doc[key].dump();
    first = false;
  }
  text += "\n}\n";
  std::ofstream out(path);
  out << text;
  if (!out) {
    std::cerr << path << ": cannot be written\n";
    return false;
  }
  return true;
}

}  // namespace bf
