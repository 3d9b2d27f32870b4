/*
 * Keeps the cups, faces and endless stage sets, and ties them to the player record and the price
 * table. OnCreate shuffles the sets, publishes the instance and builds the key lookups, which
 * GetCup, GetFace and FitRecord depend on. OnStart then merges prices and fits the record again.
 * The endless stage picks read the shuffled sets, and the filtered lists compare each item's view
 * count with the player record.
 */
#include "data/resource_control.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/data_control.h"
#include "data/user_data.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"

namespace bf {

// Fills slots from the end with drawn elements. The result depends on the seed and on the order
// before the call, so shuffling twice with one seed need not repeat the first result.
void InfiniteStageSet::Scramble(uint64_t _seed) {
  Random rng(_seed);
  int n = static_cast<int>(availables.size());
  while (n > 1) {
    const int k = rng.Range(0, n);
    --n;
    std::swap(availables[k], availables[n]);
  }
}

int32_t InfiniteStageSet::Get(int32_t _index) const {
  if (availables.empty()) return 0;
  // An index past the end gives the last stage: 9 in a set of six reads the sixth entry.
  const int32_t last = static_cast<int32_t>(availables.size()) - 1;
  return availables[std::clamp(_index, 0, last)];
}

ResourceControl::ResourceControl() {
  // Fixed bands of stages endless mode draws from; the scene cannot change them.
  infiniteUsables = {
      InfiniteStageSet({0, 1, 2, 3, 4, 5, 6, 7, 9}),
      InfiniteStageSet({10, 11, 14, 15, 16, 17, 18}),
      InfiniteStageSet({20, 21, 22, 24, 25, 26, 27, 28}),
      InfiniteStageSet({32, 33, 34, 37, 38, 39}),
      InfiniteStageSet({41, 42, 43, 45, 46, 48, 49}),
      InfiniteStageSet({50, 53, 54, 56, 57, 58}),
      InfiniteStageSet({60, 61, 62, 65, 66, 67, 68, 69}),
      InfiniteStageSet({70, 71, 72, 73, 75, 76, 77, 78, 79}),
      InfiniteStageSet({80, 81, 83, 84, 85, 86, 87, 88, 89}),
      InfiniteStageSet({90, 91, 92, 93, 94, 95, 97, 98, 99}),
  };
}

Cups* ResourceControl::GetCup(const std::string& _key) {
  auto it = cupToDic.find(_key);
  return it == cupToDic.end() ? nullptr : &cupData[it->second];
}

Faces* ResourceControl::GetFace(const std::string& _key) {
  auto it = faceToDic.find(_key);
  return it == faceToDic.end() ? nullptr : &faceData[it->second];
}

std::vector<Cups*> ResourceControl::GetCupsByGrade(int32_t _grade, bool _excludePossesion) {
  std::vector<Cups*> out;
  for (Cups& c : cupData) {
    // A negative count marks a cup that MergePrices found no price for, so it is never offered.
    if (c.grade != _grade || c.videocount < 0) continue;
    // Owned means the record's count has reached the views the cup asks for; a partly watched cup
    // still passes.
    if (_excludePossesion && DataControl::USER_DATA.HasSkin(c.cupKey) >= c.videocount) continue;
    out.push_back(&c);
  }
  return out;
}

std::vector<Faces*> ResourceControl::GetFaces(bool _excludePossesion) {
  std::vector<Faces*> out;
  for (Faces& f : faceData) {
    if (_excludePossesion && DataControl::USER_DATA.HasFace(f.faceId) >= f.videocount) continue;
    out.push_back(&f);
  }
  return out;
}

int32_t ResourceControl::GetInfiniteStageIndexWithDifficulty(int32_t _diff) {
  Random& random = scene().random;
  if (_diff > 49) {
    const int set = random.Range(7, 9);
    return infiniteUsables[set].Get(random.Range(0, 9));
  }
  // Without this, -5 would select set -1. A value of 23 reads position 3 of set 4, counted from 0
  // in shuffled order.
  _diff = std::max(_diff, 0);
  return infiniteUsables[_diff / 5].Get(_diff % 10);
}

void ResourceControl::ScrambleInfiniteSet() {
  // Each set shuffles with a generator of its own, seeded from the scene's so that a
  // seeded run draws the same endless stages every time.
  for (InfiniteStageSet& s : infiniteUsables) s.Scramble(scene().random.NextU32());
}

int32_t ResourceControl::GetRankables(float _meter) const {
  if (_meter > fakeTopUserRecord) return 1;
  const float rank = rankCurve.Evaluate(_meter / fakeTopUserRecord) * static_cast<float>(fakeUserCount);
  if (std::isnan(rank)) return 0;  // only with a zero top record authored
  // Casting a float outside the int32 range is undefined, so the value is limited first, in double
  // because float cannot hold the upper limit exactly. NaN has to be caught before this, as
  // clamping would let it through.
  return static_cast<int32_t>(std::clamp<double>(std::trunc(rank), std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

void ResourceControl::FitRecord(UserData& _data) {
  // With no stages the upper bound would be -1, below the lower one, so the record is left alone.
  // With 100 stages, a saved 120 becomes 99.
  if (!stageList.empty())
    _data.lastTryStage = std::clamp(_data.lastTryStage, 0, static_cast<int32_t>(stageList.size()) - 1);
  if (!_data.currentSkin || !GetCup(*_data.currentSkin)) _data.currentSkin = kDefaultCupKey;
  if (!_data.currentFace || !GetFace(*_data.currentFace)) _data.currentFace = kDefaultFaceKey;
}

void ResourceControl::MergePrices() {
  const DataControl* data = DataControl::_instance;
  for (Cups& c : cupData) {
    const CupData* price = nullptr;
    if (data) {
      auto it = data->cupKeyVal.find(c.cupKey);
      if (it != data->cupKeyVal.end()) price = &it->second;
    }
    if (price) {
      c.videocount = price->videoCount;
      c.goldCost = price->goldCost;
    } else {
      // Also the outcome for every cup when there is no DataControl. The gold cost keeps its
      // earlier value.
      c.videocount = -1;
    }
    if (c.grade > 3) c.grade = 3;
  }
}

void ResourceControl::OnCreate() {
  ScrambleInfiniteSet();
  _instance = this;
  cupToDic.clear();
  faceToDic.clear();
  // When keys repeat, emplace keeps the first entry, so later duplicates cannot be found by key.
  for (size_t i = 0; i < cupData.size(); ++i) cupToDic.emplace(cupData[i].cupKey, i);
  for (size_t i = 0; i < faceData.size(); ++i) {
    faceData[i].Init();
    faceToDic.emplace(faceData[i].faceId, i);
  }
  // Whichever controller is created second fits the record, before any scene-start step
  // (the game controller loads lastTryStage when it starts).
  if (DataControl::_instance) FitRecord(DataControl::USER_DATA);
}

void ResourceControl::OnStart() {
  MergePrices();
  // Again, for a stage list filled after creation.
  if (DataControl::_instance) FitRecord(DataControl::USER_DATA);
}

void ResourceControl::OnDestroy() {
  // If another instance has since taken over, it stays published.
  if (_instance == this) _instance = nullptr;
}

}  // namespace bf
