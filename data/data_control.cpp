#include "data/data_control.h"

#include <cstdio>
#include <string>
#include <vector>

#include "data/resource_control.h"
#include "engine/core/routine.h"
#include "engine/platform/json_read.h"
#include "engine/platform/kv_store.h"

namespace bf {

bool DataControl::WriteUserData() {
  if (!store_ || savesBlocked_) return false;
  return store_->Set(kUserDataKey, USER_DATA.JsonToString());
}

void DataControl::ReadUserData() {
  keptUnreadableKey_.clear();
  savesBlocked_ = false;
  if (!store_) return;
  const std::string text = store_->GetString(kUserDataKey, "");
  if (text.empty()) return;
  std::string why;
  std::vector<std::string> mended;
  if (!ParseRecord(text, USER_DATA, why, &mended)) {
    // Not a record we can read: the new record stands, and the text is kept so the next
    // save cannot destroy what the player had.
    KeepUnreadable(text, why);
  } else if (!mended.empty()) {
    std::string what;
    for (const std::string& m : mended) what += (what.empty() ? "" : ", ") + m;
    std::fprintf(stderr, "brimful: the saved player record has %s (a count below zero); read as 0, "
                 "the rest of the record kept\n", what.c_str());
  }
}

bool DataControl::ParseRecord(const std::string& text, UserData& into, std::string& why,
                              std::vector<std::string>* mended) {
  Json parsed;
  JsonReadError error;
  if (!ReadJson(text, parsed, error)) {
    why = error.Describe();
    return false;
  }
  if (!parsed.is_object()) {
    why = "it is not a JSON object";
    return false;
  }
  into.FromJson(parsed, mended);
  return true;
}

void DataControl::KeepUnreadable(const std::string& text, const std::string& why) {
  const std::string base = std::string(kUserDataKey) + kUnreadableSuffix + FormatStamp(USER_DATA.clock());
  std::string key = base;
  for (int n = 2; store_->Has(key); ++n) key = base + "-" + std::to_string(n);
  if (store_->Set(key, text)) {
    keptUnreadableKey_ = key;
    std::fprintf(stderr, "brimful: the saved player record could not be read (%s); kept it as \"%s\" "
                 "and started a new record\n", why.c_str(), key.c_str());
  } else {
    // Saving over the only copy would lose it: this run does not save.
    savesBlocked_ = true;
    std::fprintf(stderr, "brimful: the saved player record could not be read (%s) and no copy of it "
                 "could be kept; nothing will be saved this run\n", why.c_str());
  }
}

void DataControl::InitCupData() {
  for (const CupData& c : cupDatas) cupKeyVal.emplace(c.cupKey, c);
}

void DataControl::OnCreate() {
  InitCupData();
  _instance = this;
  isInitialized = false;
  USER_DATA = UserData(clock);
  ReadUserData();
  // The rest of the game needs a stage, cup and face that exist; the catalogue knows them.
  if (ResourceControl::_instance) ResourceControl::_instance->FitRecord(USER_DATA);
}

Routine DataControl::MarkInitialized() {
  co_await EndOfFrame();
  isInitialized = true;
}

void DataControl::OnStart() { StartRoutine(MarkInitialized()); }

void DataControl::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

}  // namespace bf
