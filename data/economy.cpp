/*
 * Estimates average gold income and turns it into prices. GoldPerStage values one stage, GoldAfter
 * adds those values up, and PriceOf takes a stage count from the curve and charges that sum;
 * StagesFor walks the same sum the other way, from gold to stages. PriceCatalogue runs PriceOf
 * over a whole catalogue, numbering items within their grade, so catalogue order decides the
 * price.
 */
#include "data/economy.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "data/user_data.h"

namespace bf {

namespace {
constexpr int kGiftsWithoutVideos = 3;  // one per key
constexpr int kMaxStages = 1000;
constexpr int kFewestViews = 2;  // a single view would make a cup a give-away
}  // namespace

float GoldPerStage(const EconomyInputs& in, int stage, bool videos) {
  float gold = static_cast<float>(in.goldPerStage) * (videos ? in.videoMultiplier : 1);
  // Every three-star clear gives a key; three keys open three gifts, mostly gold.
  const float giftMean = in.giftGold.empty()
                             ? 0
                             : static_cast<float>(std::accumulate(in.giftGold.begin(), in.giftGold.end(), 0)) /
                                   static_cast<float>(in.giftGold.size());
  // One key is worth one gift, so the share of three-star clears is also the gifts per stage. With
  // the defaults this adds 0.6 * 28.125 * 0.92 = 15.525, or 45.525 gold a stage before endless
  // mode opens.
  gold += in.threeStarShare * giftMean * (1 - in.giftCupChance);
  if (stage >= in.endlessFromStage)
    gold += in.endlessRunsPerStage * std::floor(in.endlessMeters / 10) * static_cast<float>(in.goldPer10Meters);
  if (videos) {
    gold += in.freeGoldVideosPerStage * static_cast<float>(in.freeGoldVideo);
    // The two more-keys videos of each box: six more gifts for every three keys.
    gold += in.threeStarShare / kGiftsWithoutVideos * 6 * giftMean * (1 - in.giftCupChance);
  }
  return gold;
}

float GoldAfter(const EconomyInputs& in, int stages, bool videos) {
  float gold = 0;
  for (int s = 1; s <= stages; ++s) gold += GoldPerStage(in, s, videos);
  return gold;
}

int StagesFor(const EconomyInputs& in, float gold, bool videos) {
  float have = 0;
  for (int s = 1; s <= kMaxStages; ++s) {
    have += GoldPerStage(in, s, videos);
    // Tested after adding, so the answer is at least 1 even when no gold is asked for.
    if (have >= gold) return s;
  }
  return 0;
}

Price PriceOf(const EconomyInputs& in, int grade, int n) {
  for (const PriceStep& step : kPriceCurve)
    if (step.grade == grade) {
      const int stages = static_cast<int>(std::lround(step.firstStages + step.stepStages * static_cast<float>(n)));
      const float gold = GoldAfter(in, stages, false);
      Price p;
      // Rounds down. The first face takes 10 stages, 455.25 gold, so it costs 450; 450 / 250 = 1.8
      // then rounds to 2 views.
      p.goldCost = static_cast<int>(std::floor(gold / 50)) * 50;
      p.videoCount = std::max(kFewestViews, static_cast<int>(std::lround(static_cast<float>(p.goldCost) / in.goldPerView)));
      return p;
    }
  return {};
}

std::vector<PricedItem> PriceCatalogue(const Catalogue& cat, const EconomyInputs& in) {
  std::vector<PricedItem> out;
  std::map<int, int> seen;
  std::map<std::string, Price> listed;
  for (const CupData& p : cat.prices) listed[p.cupKey] = {p.videoCount, p.goldCost};
  for (const Cups& c : cat.cups) {
    PricedItem it{c.cupKey, std::clamp(c.grade, 1, 3), {}, {-1, -1}};
    if (auto l = listed.find(c.cupKey); l != listed.end()) it.listed = l->second;
    // The default cup never reaches PriceOf, so it takes no place in the numbering of its grade.
    it.price = c.cupKey == kDefaultCupKey ? Price{1, 0} : PriceOf(in, it.grade, seen[it.grade]++);
    out.push_back(it);
  }
  for (const Faces& f : cat.faces) {
    PricedItem it{f.faceId, 0, {}, {f.videocount, f.goldCost}};
    it.price = f.faceId == kDefaultFaceKey ? Price{0, 0} : PriceOf(in, 0, seen[0]++);
    out.push_back(it);
  }
  return out;
}

}  // namespace bf
