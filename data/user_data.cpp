/*
 * Builds, reads, writes and updates the player's record. The readers near the top turn a missing
 * or wrongly typed JSON member into a default instead of failing, so FromJson accepts partial
 * records; ToJson writes the same members back. View counts and stage stars stay as JSON objects
 * in memory, and the update methods create those objects when needed. Each reading of the time
 * goes through the record's own clock, which FromJson leaves as it was.
 */
#include "data/user_data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace bf {
namespace {

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Callers add in 64 bits first, so the sum cannot overflow before it is clamped: 2147483647 + 1
// comes back as 2147483647.
int32_t HeldInInt32(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(kInt32Min, std::min<int64_t>(kInt32Max, v)));
}

// Null when obj is not an object or lacks the name; a member holding JSON null still gives a
// pointer. The pointer leads into obj, so obj must outlive it.
const Json* Member(const Json& obj, const char* name) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}

int32_t ReadInt(const Json& data, const char* name) {
  const Json* v = Member(data, name);
  return v ? JsonToInt32(*v) : 0;
}

// Gold and keys: never below zero.
int32_t ReadCount(const Json& data, const char* name, std::vector<std::string>* mended) {
  const int32_t n = ReadInt(data, name);
  if (n >= 0) return n;
  if (mended) mended->push_back(std::string(name) + " " + std::to_string(n));
  return 0;
}

bool ReadBool(const Json& data, const char* name) {
  const Json* v = Member(data, name);
  return v && v->is_boolean() && v->get<bool>();
}

float ReadFloat(const Json& data, const char* name) {
  const Json* v = Member(data, name);
  if (!v || !v->is_number()) return 0;
  const double d = v->get<double>();
  // Clamped while still a double, because converting a value outside float's range is undefined:
  // 1e300 becomes FLT_MAX.
  return static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, d)));
}

std::optional<std::string> ReadString(const Json& data, const char* name) {
  const Json* v = Member(data, name);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Absent: a new empty object. Present but not an object: no object at all.
Json ReadObject(const Json& data, const char* name) {
  const Json* v = Member(data, name);
  if (!v) return Json::object();
  // The null result reads as empty, and the first AddCount or AddProgress replaces it with a fresh
  // object.
  return v->is_object() ? *v : Json();
}

std::optional<DateTime> ReadDate(const Json& data, const char* name) {
  const Json* v = Member(data, name);
  if (!v || !v->is_string()) return std::nullopt;
  return ParseDateTime(v->get_ref<const std::string&>());
}

int32_t Count(const Json& obj, const std::string& key) {
  if (!obj.is_object()) return 0;
  auto it = obj.find(key);
  return it == obj.end() ? 0 : JsonToInt32(*it);
}

void AddCount(Json& obj, const std::string& key, int32_t amount) {
  // Indexing by key throws on a JSON value that is neither an object nor null, so anything else is
  // replaced first.
  if (!obj.is_object()) obj = Json::object();
  obj[key] = HeldInInt32(static_cast<int64_t>(Count(obj, key)) + amount);
}

Json StringOrNull(const std::optional<std::string>& s) { return s ? Json(*s) : Json(); }

}  // namespace

int32_t JsonToInt32(const Json& v) {
  // Unsigned must be tested first: is_number_integer is also true for unsigned values, and one
  // above the int64 range would turn negative in get<int64_t>. Here 3000000000 gives 2147483647.
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    return u > static_cast<uint64_t>(kInt32Max) ? kInt32Max : static_cast<int32_t>(u);
  }
  if (v.is_number_integer()) {
    return HeldInInt32(v.get<int64_t>());
  }
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    // Both ends are checked before the cast, since casting a double outside int32 is undefined.
    // Truncation goes toward zero, so -2.9 gives -2.
    if (d >= static_cast<double>(kInt32Max)) return kInt32Max;
    if (d <= static_cast<double>(kInt32Min)) return kInt32Min;
    return static_cast<int32_t>(d);
  }
  return 0;
}

// An empty clock falls back to SystemClock.
UserData::UserData(Clock clock_) : clock(clock_ ? std::move(clock_) : SystemClock()) {
  vibeOn = true;
  coins = 300;
  currentSkin = kDefaultCupKey;
  currentFace = kDefaultFaceKey;
  // Stage 0 starts unlocked with no stars; every other stage has no entry, so GetProgress gives -1
  // for it.
  AddProgress(0, 0);
  AddSkinViewCount(kDefaultCupKey, 100);
  AddFaceViewCount(kDefaultFaceKey, 100);
  // The day counters measure from here until their first check.
  gameInstalDate = Now();
}

DateTime UserData::Now() const { return clock ? clock() : DateTime::UtcNow(); }

Json UserData::ToJson() const {
  // The assignments below fix the stored order, because Json keeps insertion order; keep them in
  // step with kUserDataMembers.
  Json j = Json::object();
  j["vibeOn"] = vibeOn;
  j["soundOff"] = soundOff;
  j["lastTryStage"] = lastTryStage;
  j["possesions"] = possesions;
  j["possesionsFace"] = possesionsFace;
  j["stars"] = stars;
  j["coins"] = coins;
  j["keys"] = keys;
  j["infinityRecord"] = static_cast<double>(infinityRecord);
  j["lastInfinifyRecord"] = static_cast<double>(lastInfinifyRecord);
  j["currentSkin"] = StringOrNull(currentSkin);
  j["currentFace"] = StringOrNull(currentFace);
  j["rewardedDateTime"] = FormatDateTime(rewardedDatetime);
  j["incentiveVideoInitCount"] = incentiveVideoInitCount;
  j["interstitialInitCount"] = interstitialInitCount;
  j["gameInstalDate"] = FormatDateTime(gameInstalDate);
  j["sessiontrace_IncentiveVideoInitializedDate"] =
      FormatDateTime(sessiontrace_IncentiveVideoInitializedDate);
  j["sessiontrace_InterstitialVideoInitializedDate"] =
      FormatDateTime(sessiontrace_InterstitialVideoInitializedDate);
  return j;
}

std::string UserData::JsonToString() const {
  // A key with broken UTF-8 must not stop a save: such bytes are written as U+FFFD.
  return ToJson().dump(-1, ' ', false, Json::error_handler_t::replace);
}

void UserData::FromJson(const Json& _data, std::vector<std::string>* mended) {
  // Read once, so the defaults for the reward and install dates start from the same moment.
  const DateTime now = Now();
  lastTryStage = ReadInt(_data, "lastTryStage");
  coins = ReadCount(_data, "coins", mended);
  keys = ReadCount(_data, "keys", mended);
  incentiveVideoInitCount = ReadInt(_data, "incentiveVideoInitCount");
  interstitialInitCount = ReadInt(_data, "interstitialInitCount");
  // A record without this member reads as false, although a new player starts with true.
  vibeOn = ReadBool(_data, "vibeOn");
  soundOff = ReadBool(_data, "soundOff");
  infinityRecord = ReadFloat(_data, "infinityRecord");
  lastInfinifyRecord = ReadFloat(_data, "lastInfinifyRecord");
  // Stays empty when absent or not a string; ResourceControl::FitRecord then puts the default cup
  // in its place.
  currentSkin = ReadString(_data, "currentSkin");
  currentFace = ReadString(_data, "currentFace");
  possesions = ReadObject(_data, "possesions");
  possesionsFace = ReadObject(_data, "possesionsFace");
  stars = ReadObject(_data, "stars");
  // Without a usable date the reward counts as taken 20 hours and 61 seconds ago.
  rewardedDatetime = ReadDate(_data, "rewardedDateTime").value_or(now.AddSeconds(-(20 * 3600 + 61)));
  // An install date at the minimum says nothing about when the game came: count from now.
  auto installed = ReadDate(_data, "gameInstalDate");
  gameInstalDate = installed && *installed != DateTime::Min() ? *installed : now;
  // The reference dates are read back so a new run does not count every day since year 1.
  sessiontrace_IncentiveVideoInitializedDate =
      ReadDate(_data, "sessiontrace_IncentiveVideoInitializedDate").value_or(DateTime::Min());
  sessiontrace_InterstitialVideoInitializedDate =
      ReadDate(_data, "sessiontrace_InterstitialVideoInitializedDate").value_or(DateTime::Min());
}

// Only the int32 ends are held, not zero: 50 coins and an amount of -80 leave -30.
void UserData::AddCoins(int32_t amount) { coins = HeldInInt32(static_cast<int64_t>(coins) + amount); }

int32_t UserData::HasSkin(const std::string& _key) const { return Count(possesions, _key); }
int32_t UserData::HasFace(const std::string& _key) const { return Count(possesionsFace, _key); }

void UserData::AddSkinViewCount(const std::string& _key, int32_t _viewcount) {
  AddCount(possesions, _key, _viewcount);
}
void UserData::AddFaceViewCount(const std::string& _key, int32_t _viewcount) {
  AddCount(possesionsFace, _key, _viewcount);
}

int32_t UserData::GetProgress(int32_t _stage) const {
  if (!stars.is_object()) return -1;
  auto it = stars.find(std::to_string(_stage));
  // A null entry counts as locked, like a missing one, whereas other non-numbers read as 0, which
  // means unlocked.
  if (it == stars.end() || it->is_null()) return -1;
  return JsonToInt32(*it);
}

void UserData::AddProgress(int32_t _stage, int32_t _score) {
  if (!stars.is_object()) stars = Json::object();
  stars[std::to_string(_stage)] = _score;
}

// Shared by both ad counters, each passing its own date and count. Under a whole day, or with a
// reference in the future, it changes neither.
bool UserData::CheckDayCounter(DateTime& reference, int32_t& counter) {
  const DateTime from = reference == DateTime::Min() ? gameInstalDate : reference;
  const int64_t days = Now().WholeDaysSince(from);
  if (days <= 0) return false;
  reference = Now().AddSeconds(24 * 3600);
  // 32-bit signed count that wraps, as the analytics field is.
  counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(days));
  return true;
}

bool UserData::CheckIncentiveInitCount() {
  return CheckDayCounter(sessiontrace_IncentiveVideoInitializedDate, incentiveVideoInitCount);
}

bool UserData::CheckInterstitialInitCount() {
  return CheckDayCounter(sessiontrace_InterstitialVideoInitializedDate, interstitialInitCount);
}

}  // namespace bf
