// The player's one record: settings, gold, keys, stage stars, view counts, chosen cup and
// face, endless records. Stored as one compact JSON text (see DataControl).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/date_time.h"

namespace bf {

// Member order is insertion order: stored members keep their place, new ones go last.
using Json = nlohmann::ordered_json;

// The cup and face every player starts with.
inline constexpr const char* kDefaultCupKey = "CUP_001";
inline constexpr const char* kDefaultFaceKey = "FACE_001";

// Names of the stored record's 18 members, in their stored order.
inline constexpr const char* kUserDataMembers[18] = {
    "vibeOn",
    "soundOff",
    "lastTryStage",
    "possesions",
    "possesionsFace",
    "stars",
    "coins",
    "keys",
    "infinityRecord",
    "lastInfinifyRecord",
    "currentSkin",
    "currentFace",
    "rewardedDateTime",
    "incentiveVideoInitCount",
    "interstitialInitCount",
    "gameInstalDate",
    "sessiontrace_IncentiveVideoInitializedDate",
    "sessiontrace_InterstitialVideoInitializedDate",
};

// Number member to int32 the way the record reads it: fraction dropped, out of range held at
// the int32 ends, anything that is not a number gives 0.
int32_t JsonToInt32(const Json& v);

class UserData {
 public:
  // A new player's record. `clock` is where this record reads "now" from.
  UserData() : UserData(SystemClock()) {}
  explicit UserData(Clock clock);

  // Fields, in declaration order.
  int32_t lastTryStage = 0;
  bool vibeOn = false;
  bool soundOff = false;
  int32_t coins = 0;
  int32_t keys = 0;
  DateTime rewardedDatetime;
  int32_t incentiveVideoInitCount = 0;
  int32_t interstitialInitCount = 0;
  DateTime gameInstalDate;
  DateTime sessiontrace_IncentiveVideoInitializedDate;
  DateTime sessiontrace_InterstitialVideoInitializedDate;
  // Each is a JSON object, or null for "no object" (read as empty by every operation).
  Json possesions;
  Json possesionsFace;
  Json stars;
  float infinityRecord = 0;
  float lastInfinifyRecord = 0;
  std::optional<std::string> currentSkin;
  std::optional<std::string> currentFace;

  // Not stored: the source of "now" for reading and for the day counters.
  Clock clock;

  Json ToJson() const;
  std::string JsonToString() const;
  // Every field from `_data` (an object); a stored record fully decides the state. Gold or
  // keys below zero come from no play: such a count is broken and reads as 0, and each one
  // mended so is named in `mended` ("coins -50").
  void FromJson(const Json& _data, std::vector<std::string>* mended = nullptr);

  // Gold in or out, held at the int32 ends: a stored record may already sit at one.
  void AddCoins(int32_t amount);

  // View counts; 0 for an absent or null member. Compare with the item's videocount.
  int32_t HasSkin(const std::string& _key) const;
  int32_t HasFace(const std::string& _key) const;
  void AddSkinViewCount(const std::string& _key, int32_t _viewcount);
  void AddFaceViewCount(const std::string& _key, int32_t _viewcount);

  // -1 locked, 0 unlocked and not won, 1..3 stars of the latest win.
  int32_t GetProgress(int32_t _stage) const;
  // Replaces the stage's stars (not the higher of old and new).
  void AddProgress(int32_t _stage, int32_t _score);

  // Day counters reported with ad analytics: true (and the count grown) once a whole day has
  // passed since the reference date. A reference still at the minimum date counts from
  // `gameInstalDate`.
  bool CheckIncentiveInitCount();
  bool CheckInterstitialInitCount();

 private:
  DateTime Now() const;
  bool CheckDayCounter(DateTime& reference, int32_t& counter);
};

}  // namespace bf
