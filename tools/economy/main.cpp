// The economy's tables: the price every cup and face gets from the curve, and the gold a
// player has by stage (with and without videos) against what the collection costs.
//
//   economy            print the tables (Markdown)
//   economy --check    exit 1 when prices.json or faces.json differ from the curve
//   economy --write    rewrite content/catalogue/prices.json from the curve
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "data/catalogue_loader.h"
#include "data/economy.h"
#include "data/resource_control.h"
#include "ui/hud/stage_list.h"

namespace {

using Item = bf::PricedItem;

// Takes the figures from a default-constructed ResourceControl and the stage list's constant, so
// the tables follow the game's own defaults. Only the first gift chance is used, divided by 100,
// and an empty list counts as no chance.
bf::EconomyInputs Inputs() {
  bf::ResourceControl defaults;
  bf::EconomyInputs in;
  in.goldPerStage = defaults.GOLD_PER_STAGE;
  in.endlessFromStage = defaults.INFINITY_MODE_ENTER_LEVEL;
  in.giftCupChance = defaults.GACHA_PROBABLITY_ON_TRY.empty() ? 0 : defaults.GACHA_PROBABLITY_ON_TRY[0] / 100;
  in.freeGoldVideo = bf::UI_stageList::kFreeGold;
  return in;
}

void Print(const std::vector<Item>& items, const bf::EconomyInputs& in) {
  std::printf("| item | grade | stages (no videos) | gold | videos |\n|---|---|---|---|---|\n");
  // Grade 0 marks a face. An item without a gold price shows 0 stages and StagesFor is not asked.
  // The temporary string behind c_str() lives until printf returns.
  for (const Item& it : items)
    std::printf("| %s | %s | %d | %d | %d |\n", it.key.c_str(), it.grade ? std::to_string(it.grade).c_str() : "face",
                it.price.goldCost ? bf::StagesFor(in, static_cast<float>(it.price.goldCost), false) : 0,
                it.price.goldCost, it.price.videoCount);
  // Indexed directly by grade, so grades must stay within 1 to 3. Grade 0 goes to the faces sum,
  // which leaves slot 0 unused.
  std::vector<int> cost(4, 0);
  int faces = 0;
  for (const Item& it : items) (it.grade ? cost[it.grade] : faces) += it.price.goldCost;
  const int all = cost[1] + cost[2] + cost[3] + faces;
  std::printf("\n| stage | gold, no videos | gold, with videos | no videos: share of the collection | with videos |\n"
              "|---|---|---|---|---|\n");
  for (int s : {1, 5, 10, 20, 30, 40, 60, 80, 100}) {
    const float a = bf::GoldAfter(in, s, false), b = bf::GoldAfter(in, s, true);
    // Only the share with videos is capped: with a collection of 20000 gold, 5000 prints as 25%
    // and 30000 as 100%, not 150%.
    std::printf("| %d | %.0f | %.0f | %.0f%% | %.0f%% |\n", s, a, b, 100 * a / all, std::min(100.0f, 100 * b / all));
  }
  // Zero means none found yet, after which the lowest price wins: 900, 600, 800 gives 600. Without
  // a grade-2 item it stays 0.
  int firstGrade2 = 0;
  for (const Item& it : items)
    if (it.grade == 2 && (!firstGrade2 || it.price.goldCost < firstGrade2)) firstGrade2 = it.price.goldCost;
  std::printf("\nCollection: grade 1 %d, grade 2 %d, grade 3 %d, faces %d gold; all %d gold.\n", cost[1], cost[2],
              cost[3], faces, all);
  std::printf("First grade-2 cup (%d gold): %d stages without videos, %d with.\n", firstGrade2,
              bf::StagesFor(in, static_cast<float>(firstGrade2), false),
              bf::StagesFor(in, static_cast<float>(firstGrade2), true));
  std::printf("Whole collection: %d stages without videos, %d with.\n", bf::StagesFor(in, static_cast<float>(all), false),
              bf::StagesFor(in, static_cast<float>(all), true));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!mode.empty() && mode != "--check" && mode != "--write") {
    std::fprintf(stderr, "economy: no option, --check or --write\n");
    return 2;
  }
  const std::string content = bf::DefaultContentDir();
  bf::Catalogue cat;
  // The catalogue is needed in each mode, --write included, since the items come from it. A failed
  // load ends with 2 before any file is touched.
  try {
    cat = bf::LoadCatalogue(content);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  const bf::EconomyInputs in = Inputs();
  const std::vector<Item> items = bf::PriceCatalogue(cat, in);
  if (mode == "--write") {
    const std::string file = content + "/catalogue/prices.json";
    // Opening empties the old file, so the catalogue has to be loaded and priced before this
    // point.
    std::ofstream out(file);
    out << "{\n  \"cupDatas\": [\n";
    bool first = true;
    for (const Item& it : items) {
      // Faces are left out here, so a face that differs from the curve is still reported by
      // --check after a --write.
      if (!it.grade) continue;
      // The comma goes before each entry but the first, as JSON allows none after the last. Keys
      // are written unescaped, so they must hold no quotes or backslashes.
      out << (first ? "" : ",\n") << "    {\"cupKey\": \"" << it.key << "\", \"videoCount\": " << it.price.videoCount
          << ", \"goldCost\": " << it.price.goldCost << "}";
      first = false;
    }
    out << "\n  ]\n}\n";
    std::printf("%s\n", file.c_str());
    // A stream that failed to open stays failed, so that case returns 1 here even though the path
    // was printed.
    return out ? 0 : 1;
  }
  if (mode == "--check") {
    int wrong = 0;
    // Faces are compared too, and an item with both figures off counts once.
    for (const Item& it : items)
      if (it.listed.goldCost != it.price.goldCost || it.listed.videoCount != it.price.videoCount) {
        std::printf("%s: listed %d videos / %d gold, the curve says %d / %d\n", it.key.c_str(), it.listed.videoCount,
                    it.listed.goldCost, it.price.videoCount, it.price.goldCost);
        ++wrong;
      }
    return wrong ? 1 : 0;
  }
  Print(items, in);
  return 0;
}
