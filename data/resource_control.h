// The catalogue controller: everything the game is built from (stages, backgrounds, cups,
// faces, chapter colours, play templates, endless stage sets) and the economy settings.
// Read-only after the scene starts, except that the endless sets reshuffle for each run.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/anim_curve.h"
#include "data/catalogue_records.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/template.h"
#include "engine/render/sprite.h"

namespace bf {

class UserData;

// Stage indices endless mode draws from at one band of difficulty.
class InfiniteStageSet {
 public:
  InfiniteStageSet() = default;
  explicit InfiniteStageSet(std::vector<int32_t> _availables) : availables(std::move(_availables)) {}
  std::vector<int32_t> availables;

  // Fisher-Yates with a generator of its own, made from `_seed`.
  void Scramble(uint64_t _seed);
  // The element at `_index`; an index at or past the end gives the last one.
  int32_t Get(int32_t _index) const;
};

class ResourceControl : public Copyable<ResourceControl> {
 public:
  static inline ResourceControl* _instance = nullptr;

  // Fading colours shared by the screens.
  static constexpr Color colorWhiteZero{1, 1, 1, 0};
  static constexpr Color colorWhiteFull{1, 1, 1, 1};
  static constexpr Color colorBlackZero{0, 0, 0, 0};
  static constexpr Color colorBlackHalf{0, 0, 0, 0.5f};

  // Authored (filled before the controller is created; see Catalogue::ApplyTo).
  std::vector<Template> stageList;  // index = stage number; the game fills it
  std::vector<Sprite> bgList;       // one per chapter of 20 stages
  AnimationCurve rankCurve;         // height / fakeTopUserRecord -> share of players above
  std::vector<StageThemeColor> themecolors;  // one per chapter
  Template ironBar;                 // the game fills these three
  Template altitudeIndicator;
  Template touchEffect;
  std::vector<Cups> cupData;        // collection order
  Sprite ableBtnSpr, disableBtnSpr;
  std::vector<Faces> faceData;      // collection order

  // Settings.
  int32_t INFINITY_MODE_ENTER_LEVEL = 30;
  int32_t GOLD_PER_STAGE = 30;
  std::vector<float> GACHA_PROBABLITY_ON_TRY{8, 8, 8, 14, 14, 14, 16, 14, 100};
  int32_t fakeUserCount = 10000;
  float fakeTopUserRecord = 5000;

  ResourceControl();

  // nullptr when no cup (face) has the key.
  Cups* GetCup(const std::string& _key);
  Faces* GetFace(const std::string& _key);
  // Cups of that grade that are on the price list, in collection order; with
  // _excludePossesion only those the player does not own yet.
  std::vector<Cups*> GetCupsByGrade(int32_t _grade, bool _excludePossesion);
  // Every face in collection order; with _excludePossesion only the unowned ones.
  std::vector<Faces*> GetFaces(bool _excludePossesion);

  // Stage number for the _diff-th stage of an endless run (0 = the first).
  int32_t GetInfiniteStageIndexWithDifficulty(int32_t _diff);
  // Reshuffles every endless set (at creation and at the start of each endless run).
  void ScrambleInfiniteSet();
  const std::vector<InfiniteStageSet>& infiniteSets() const { return infiniteUsables; }

  // Rank estimate for an endless height in meters.
  int32_t GetRankables(float _meter) const;

  // Puts the record's stage, cup and face inside the catalogue: lastTryStage clamped into
  // stageList (when it has stages), an unknown or missing cup becomes "CUP_001", an unknown
  // or missing face "FACE_001".
  void FitRecord(UserData& _data);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void MergePrices();

  std::unordered_map<std::string, size_t> cupToDic;   // cupKey -> index in cupData
  std::unordered_map<std::string, size_t> faceToDic;  // faceId -> index in faceData
  std::vector<InfiniteStageSet> infiniteUsables;
};

}  // namespace bf
