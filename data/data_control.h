// The data controller: owns the player's record, loads it once at creation and saves it when
// asked; also holds the cup price list the catalogue takes its prices from.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/date_time.h"
#include "data/user_data.h"
#include "engine/core/component.h"

namespace bf {

class KeyValueStore;

// One entry of the cup price list.
struct CupData {
  std::string cupKey;
  int32_t videoCount = 0;
  int32_t goldCost = 0;
};

// Where the record lives in the key-value store.
inline constexpr const char* kUserDataKey = "L@TDWCCED@!";
// A stored text that cannot be read is kept under kUserDataKey + this + a UTC stamp
// ("yyyyMMddTHHmmssZ", then "-2", "-3", ... if that key is taken) before anything
// overwrites it.
inline constexpr const char* kUnreadableSuffix = ".unreadable-";

class DataControl : public Copyable<DataControl> {
 public:
  static inline DataControl* _instance = nullptr;
  static inline UserData USER_DATA;
  // False until the end of the first frame after the scene starts.
  static inline bool isInitialized = false;

  // Authored price list; set before the controller is created.
  std::vector<CupData> cupDatas;
  // cupDatas by key, filled at creation (the first entry of a repeated key stands).
  std::unordered_map<std::string, CupData> cupKeyVal;

  // The store the record is read from and written to (not owned). Without one nothing is
  // read and saves do nothing.
  void SetStore(KeyValueStore* _store) { store_ = _store; }
  KeyValueStore* store() const { return store_; }
  // Where "now" comes from for the record (the system clock unless a test sets another).
  Clock clock = SystemClock();

  // Saves USER_DATA under kUserDataKey; false when there is no store, the write failed, or
  // an unreadable stored text could not be kept aside (it is never overwritten).
  bool WriteUserData();
  // Loads the stored record into USER_DATA (see the README for the rules).
  void ReadUserData();
  // ReadUserData's reading of a stored text into a record: false (record untouched) with
  // why when the text is not a record; broken counts read as 0 are named in `mended`.
  static bool ParseRecord(const std::string& text, UserData& into, std::string& why,
                          std::vector<std::string>* mended = nullptr);
  void InitCupData();
  // Key the unreadable text went to at the last ReadUserData ("" when none).
  const std::string& keptUnreadableKey() const { return keptUnreadableKey_; }
  // True when this run refuses to save (an unreadable record could not be kept aside).
  bool savesBlocked() const { return savesBlocked_; }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void KeepUnreadable(const std::string& text, const std::string& why);
  Routine MarkInitialized();

  KeyValueStore* store_ = nullptr;
  std::string keptUnreadableKey_;
  bool savesBlocked_ = false;  // an unreadable record could not be kept aside
};

}  // namespace bf
