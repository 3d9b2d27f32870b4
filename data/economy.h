// The gold a player earns stage by stage, with and without videos, and the price list set
// from it: every cup and face costs the gold of a number of stages, so the collection opens
// at a pace a player who never watches a video can follow.
#pragma once
#include <string>
#include <vector>

#include "data/catalogue_loader.h"

namespace bf {

struct EconomyInputs {
  // What the game pays (its own settings).
  int goldPerStage = 30;          // a first clear
  int videoMultiplier = 5;        // the clear screen's video pays this many times instead
  int endlessFromStage = 30;      // endless mode opens here (stage number as shown)
  int goldPer10Meters = 10;       // endless depth
  int freeGoldVideo = 300;        // the stage list's free-gold video
  std::vector<int> giftGold{10, 15, 20, 25, 30, 35, 40, 50};  // a gold gift of the gift box
  float giftCupChance = 0.08f;    // the first three gifts of a box hold a cup this often
  // How a player plays (assumptions, stated in the catalogue README).
  float threeStarShare = 0.6f;    // first clears with three stars (each gives a key)
  float endlessRunsPerStage = 0.2f;  // one endless run every five stages once it is open
  float endlessMeters = 40;       // depth of a typical run
  float freeGoldVideosPerStage = 0.2f;  // a video player takes the free gold every 5 stages
  // One rewarded view is worth this much gold when a price is set in views.
  float goldPerView = 250;
};

// Gold earned on a stage's first clear and what comes with it (keys, endless runs), on average.
float GoldPerStage(const EconomyInputs& in, int stage, bool videos);
// Gold after the first `stages` stages.
float GoldAfter(const EconomyInputs& in, int stages, bool videos);
// The first stage after which a player has `gold` (0 when never within 1000 stages).
int StagesFor(const EconomyInputs& in, float gold, bool videos);

// One line of the price curve: the n-th item of a grade (0-based, collection order) costs the
// no-video gold of firstStages + n * stepStages stages, rounded to 50.
struct PriceStep {
  int grade;          // 1..3 for cups; 0 for faces
  float firstStages;
  float stepStages;
};
inline const std::vector<PriceStep> kPriceCurve{
    {0, 10, 4},   // faces
    {1, 6, 3},
    {2, 18, 4},
    {3, 60, 10},
};

struct Price {
  int videoCount = 0;
  int goldCost = 0;
};
// The price of the n-th item of a grade (grade 0: faces).
Price PriceOf(const EconomyInputs& in, int grade, int n);

// Every cup and face of a catalogue with the price the curve gives it and the one listed.
struct PricedItem {
  std::string key;
  int grade = 0;  // 0: a face
  Price price, listed;
};
// The starting cup and face are everyone's from the start and cost nothing.
std::vector<PricedItem> PriceCatalogue(const Catalogue& cat, const EconomyInputs& in);

}  // namespace bf
