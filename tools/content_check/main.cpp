// The content checker: what the game is built from, checked whole before it ships. Every
// catalogue key once, the keys the game names present, every stage file loaded and checked,
// full chapters, every stage the endless sets name present, a background and a colour set
// per chapter, every cup priced (at the economy curve's price), every face with at least four
// frames of each of its seven animations, every picture of the catalogue drawing something
// (the game draws them when first shown, so a broken art file is found here, not in play),
// and the solver's table covering every stage with a
// proven best plan.
//
//   content_check [--content DIR]      exit 0 when all is well, 1 with one line per problem
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/catalogue_loader.h"
#include "data/economy.h"
#include "data/resource_control.h"
#include "data/user_data.h"
#include "engine/render/art.h"
#include "game/game_control.h"
#include "game/stage_file.h"
#include "ui/hud/ui_control.h"

using namespace bf;
using JsonDoc = nlohmann::json;

namespace {

constexpr int kMinStages = 100;
constexpr float kSideLimit = 2.9f;       // the cup must stay inside the endless sides

struct Problems {
  int count = 0;
  void Add(const std::string& what) {
    std::printf("%s\n", what.c_str());
    ++count;
  }
};

void CheckUnique(Problems& p, const std::string& file, const std::vector<std::string>& keys) {
  std::map<std::string, int> seen;
  for (const std::string& k : keys)
    if (++seen[k] == 2) p.Add(file + ": \"" + k + "\" is there more than once");
}

// The collection: every cup on the price list at the economy's price, every face with the
// frames of all seven animations, each top-grade cup with an effect of its own.
void CheckCollection(Problems& p, const Catalogue& c) {
  constexpr size_t kFramesAtLeast = 4;
  std::set<std::string> priced;
  for (const CupData& d : c.prices) priced.insert(d.cupKey);
  std::map<int, std::string> effects;
  for (const Cups& cup : c.cups) {
    if (!priced.count(cup.cupKey)) p.Add("catalogue/prices.json: \"" + cup.cupKey + "\" has no price, so it is never offered");
    if (cup.grade >= 3 && !effects.emplace(cup.cupId, cup.cupKey).second)
      p.Add("catalogue/cups.json: \"" + cup.cupKey + "\" shows the same effect (cupId " + std::to_string(cup.cupId) +
            ") as \"" + effects[cup.cupId] + "\"");
  }
  for (Faces f : c.faces) {
    f.Init();
    for (const char* key : kFaceAnimationKeys)
      if (f.GetSprites(key).size() < kFramesAtLeast)
        p.Add("catalogue/faces.json: \"" + f.faceId + "\" has " + std::to_string(f.GetSprites(key).size()) + " frames of \"" +
              key + "\" (at least " + std::to_string(kFramesAtLeast) + ")");
  }
  for (const PricedItem& it : PriceCatalogue(c, EconomyInputs{}))
    if (it.listed.goldCost != it.price.goldCost || it.listed.videoCount != it.price.videoCount)
      p.Add("catalogue: \"" + it.key + "\" costs " + std::to_string(it.listed.videoCount) + " videos / " +
            std::to_string(it.listed.goldCost) + " gold, the economy curve says " + std::to_string(it.price.videoCount) +
            " / " + std::to_string(it.price.goldCost) + " (economy --write)");
}

// Every SVG file of the art folder drawn now.
void CheckArtFiles(Problems& p, const std::string& content) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(content + "/art", ec))
    if (e.path().extension() == ".svg" && !art::RasterizeSvgFile(e.path().string(), 64, 64))
      p.Add(e.path().string() + ": does not draw as SVG");
}

// Every catalogue picture drawn now: one that comes out wholly clear is broken art.
void CheckArt(Problems& p, const Catalogue& c) {
  auto check = [&](const std::string& what, const Sprite& s) {
    bool drawn = false;
    if (s.valid())
      for (uint32_t px : s.texture->pixels) drawn = drawn || (px >> 24) != 0;
    if (!drawn) p.Add("catalogue: the picture of " + what + " draws nothing");
  };
  for (const Cups& cup : c.cups) {
    check("\"" + cup.cupKey + "\"", cup.cupImage);
    check("\"" + cup.cupKey + "\"'s silhouette", cup.cupSiluette);
  }
  for (Faces f : c.faces) {
    f.Init();
    for (const char* key : kFaceAnimationKeys)
      for (const Sprite& s : f.GetSprites(key)) check("\"" + s.name + "\"", s);
  }
  for (const Sprite& bg : c.backgrounds) check("background \"" + bg.name + "\"", bg);
  for (size_t i = 0; i < c.themecolors.size(); ++i)
    check("chapter " + std::to_string(i + 1) + "'s lock", c.themecolors[i].lockerImage);
  check("the buy button", c.ableBtnSpr);
  check("the greyed buy button", c.disableBtnSpr);
}

void CheckCatalogue(Problems& p, const std::string& content, size_t chapters) {
  Catalogue c;
  try {
    c = LoadCatalogue(content);
  } catch (const std::exception& e) {
    p.Add(e.what());
    return;
  }
  std::vector<std::string> cups, faces, prices;
  for (const Cups& cup : c.cups) cups.push_back(cup.cupKey);
  for (const Faces& f : c.faces) faces.push_back(f.faceId);
  for (const CupData& d : c.prices) prices.push_back(d.cupKey);
  CheckUnique(p, "catalogue/cups.json", cups);
  CheckUnique(p, "catalogue/faces.json", faces);
  CheckUnique(p, "catalogue/prices.json", prices);
  std::set<std::string> cupSet(cups.begin(), cups.end()), faceSet(faces.begin(), faces.end());
  for (const std::string& k : prices)
    if (!cupSet.count(k)) p.Add("catalogue/prices.json: \"" + k + "\" is no cup of cups.json");
  for (const char* k : {kDefaultCupKey, UIControl::kFirstClearGift})
    if (!cupSet.count(k)) p.Add(std::string("catalogue/cups.json: the game needs \"") + k + "\"");
  if (!faceSet.count(kDefaultFaceKey)) p.Add(std::string("catalogue/faces.json: the game needs \"") + kDefaultFaceKey + "\"");
  if (c.backgrounds.size() < chapters)
    p.Add("catalogue/backgrounds.json: " + std::to_string(c.backgrounds.size()) + " backgrounds for " +
          std::to_string(chapters) + " chapters");
  CheckCollection(p, c);
  CheckArt(p, c);
  CheckArtFiles(p, content);
  if (c.themecolors.size() < chapters)
    p.Add("catalogue/chapters.json: " + std::to_string(c.themecolors.size()) + " colour sets for " +
          std::to_string(chapters) + " chapters");
}

void CheckStage(Problems& p, const StageDef& s) {
  const std::string f = s.file + ": ";
  int breakables = 0;
  for (const StageObjectDef& o : s.objects) breakables += o.flags.Breakable() ? 1 : 0;
  if (breakables == 0) p.Add(f + "nothing to tap");
  if (std::abs(s.cupPosition.x) > kSideLimit - 0.6f) p.Add(f + "cup: starts outside the sides");
  const float gl = s.goal.position.x - s.goal.shape.size.x / 2, gr = s.goal.position.x + s.goal.shape.size.x / 2;
  if (s.goal.shape.kind == ShapeKind::Box && (s.goalPoint.x < gl || s.goalPoint.x > gr))
    p.Add(f + "goal.goalPoint: not under the goal");
  if (s.goalPoint.y >= s.cupPosition.y) p.Add(f + "goal.goalPoint: not below the cup");
  if (s.star3water < 85) p.Add(f + "star3water: three stars should ask for most of the liquid");
}

void CheckTable(Problems& p, const std::string& dir, const std::vector<StageDef>& stages) {
  const std::string path = dir + "/solutions.json";
  std::ifstream in(path);
  JsonDoc doc;
  try {
    doc = JsonDoc::parse(in);
  } catch (const std::exception& e) {
    p.Add(path + ": " + e.what());
    return;
  }
  std::ifstream tableIn(dir + "/solver_table.md");
  std::string table((std::istreambuf_iterator<char>(tableIn)), std::istreambuf_iterator<char>());
  int naiveFull = 0;
  for (size_t i = 0; i < stages.size(); ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "%03d", static_cast<int>(i + 1));
    const std::string f = path + ": " + key + ": ";
    if (!doc.contains(key)) {
      p.Add(f + "no entry: run stage_solver --stage " + std::to_string(i + 1) + " --write");
      continue;
    }
    const JsonDoc& e = doc[key];
    if (!e.contains("sampled")) {
      p.Add(f + "a plan without the solver's figures: run stage_solver --stage " + std::to_string(i + 1) + " --write");
      continue;
    }
    if (e.value("stars", 0) != 3) p.Add(f + "the best plan is not worth three stars");
    if (e.value("zeroTapsWin", true)) p.Add(f + "won without a tap");
    if (e.value("undecided", 1) != 0) p.Add(f + "plans that end undecided");
    if (e.value("maxSide", 0.0f) > kSideLimit) p.Add(f + "the best plan takes the cup past the sides");
    if (e.contains("endless") && !e["endless"].get<bool>()) p.Add(f + "does not rest on the iron bar in an endless run");
    if (e.value("naiveStars", 0) == 3) ++naiveFull;
    if (table.find("| " + std::to_string(i + 1) + " |") == std::string::npos)
      p.Add(dir + "/solver_table.md: no row for stage " + std::to_string(i + 1));
  }
  std::printf("%s: the naive plan clears %d of %zu stages with three stars\n", path.c_str(), naiveFull, stages.size());
  // Tapping everything at once may clear at most one stage in five: the rest ask for an
  // order or a moment.
  if (naiveFull * 5 > static_cast<int>(stages.size()))
    p.Add(path + ": the naive plan clears " + std::to_string(naiveFull) + " stages with three stars (at most " +
          std::to_string(stages.size() / 5) + ")");
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = DefaultContentDir();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--content" && i + 1 < argc) content = argv[++i];
    else {
      std::fprintf(stderr, "usage: content_check [--content DIR]\n");
      return 2;
    }
  }
  Problems p;
  const std::string dir = content + "/stages";
  std::vector<StageDef> stages;
  try {
    stages = LoadStageFolder(dir);
  } catch (const std::exception& e) {
    p.Add(e.what());
  }
  const size_t chapters = (stages.size() + GameControl::kChapterSize - 1) / GameControl::kChapterSize;
  CheckCatalogue(p, content, chapters);
  if (!stages.empty()) {
    if (stages.size() < static_cast<size_t>(kMinStages))
      p.Add(dir + ": " + std::to_string(stages.size()) + " stages, at least " + std::to_string(kMinStages) + " wanted");
    if (stages.size() % GameControl::kChapterSize != 0)
      p.Add(dir + ": the last chapter has " + std::to_string(stages.size() % GameControl::kChapterSize) + " stages of " +
            std::to_string(GameControl::kChapterSize));
    for (const StageDef& s : stages) CheckStage(p, s);
    ResourceControl sets;
    for (size_t k = 0; k < sets.infiniteSets().size(); ++k)
      for (int32_t i : sets.infiniteSets()[k].availables)
        if (i < 0 || static_cast<size_t>(i) >= stages.size())
          p.Add(dir + ": endless set " + std::to_string(k) + " names stage index " + std::to_string(i) + ", which is missing");
    CheckTable(p, dir, stages);
  }
  if (p.count) {
    std::printf("%d problems\n", p.count);
    return 1;
  }
  std::printf("content: %zu stages in %zu chapters, catalogue and solver table whole\n", stages.size(), chapters);
  return 0;
}
