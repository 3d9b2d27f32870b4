/*
 * Loads, checks, serves and saves the settings object against a process-wide registry of keys.
 * Load reads the text and hands it to Parse, which keeps the values as found and warns about the
 * bad ones; a missing or broken file leads to defaults and, where possible, a fresh file.
 * Validation happens again at each typed read, in Pick, so an unsuitable value stays in memory and
 * in the file while callers get the default. Keys must be registered before Load, or they are
 * reported as unknown and are absent from a newly created file.
 */
#include "engine/platform/settings.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/platform/json_read.h"
#include "engine/platform/paths.h"
#include "engine/platform/short_text.h"

namespace bf {

namespace {

// A function-local static is built on first use, so Register also works from another file's static
// initialisers. Adding a key can reallocate the vector, which invalidates pointers obtained from
// Find.
std::vector<SettingKey>& Registry() {
  static std::vector<SettingKey> keys = {
      {"window_width", SettingType::Int, 540, "window width in pixels at start", false, 120, 16384},
      {"window_height", SettingType::Int, 960, "window height in pixels at start", false, 120, 16384},
      {"sound_device", SettingType::String, "", "audio output device name; empty for the default"},
  };
  return keys;
}

bool IsFamily(const std::string& k) { return k.size() >= 2 && k.compare(k.size() - 2, 2, ".*") == 0; }

const char* TypeText(const SettingKey& k) {
  switch (k.type) {
    case SettingType::Int: return "a whole number";
    case SettingType::Bool: return "true or false";
    case SettingType::Number: return "a number";
    case SettingType::String: return "a text";
  }
  return "a value";
}

// Accepts floats without a fraction, so 540.0 passes and 540.5 does not. The 9.0e15 bound lies
// just under 2^53, where doubles still hold each whole number exactly; it also rejects infinity,
// which equals its own floor.
bool IsWhole(const SettingValue& v) {
  return v.is_number_integer() || (v.is_number_float() && v.get<double>() == std::floor(v.get<double>()) &&
                                   std::fabs(v.get<double>()) < 9.0e15);
}
bool IsBool(const SettingValue& v) { return v.is_boolean(); }
bool IsNumber(const SettingValue& v) { return v.is_number(); }
bool IsString(const SettingValue& v) { return v.is_string(); }

bool Suits(const SettingValue& v, const SettingKey& k) {
  switch (k.type) {
    case SettingType::Int: {
      if (!IsWhole(v)) return false;
      // Compared as double because the value may be stored as a float; the default bounds of plus
      // and minus 2^53 convert exactly.
      double d = v.get<double>();
      return d >= static_cast<double>(k.minInt) && d <= static_cast<double>(k.maxInt);
    }
    case SettingType::Bool: return IsBool(v);
    case SettingType::Number: return IsNumber(v);
    case SettingType::String: return IsString(v);
  }
  return false;
}

SettingValue Defaults() {
  SettingValue d = SettingValue::object();
  for (const SettingKey& k : Registry()) {
    // A family is a pattern, not a key: writing it out would put a literal "pages.*" entry in the
    // file.
    if (!IsFamily(k.key)) d[k.key] = k.defaultValue;
  }
  return d;
}

}  // namespace

void Settings::Register(const SettingKey& key) {
  // Replacing in place keeps one entry per key, which Find relies on when it returns the first
  // exact match.
  for (SettingKey& k : Registry()) {
    if (k.key == key.key) {
      k = key;
      return;
    }
  }
  Registry().push_back(key);
}

const std::vector<SettingKey>& Settings::Known() { return Registry(); }

const SettingKey* Settings::Find(const std::string& key) {
  const SettingKey* best = nullptr;
  size_t bestLen = 0;
  for (const SettingKey& k : Registry()) {
    if (k.key == key) return &k;
    if (IsFamily(k.key)) {
      size_t len = k.key.size() - 1;  // keeps the dot: "pages." covers "pages.terms"
      // The key must be longer than the prefix, so "pages." alone is not covered by "pages.*".
      // Among matching families the longest prefix wins, whatever the order of registration.
      if (key.size() > len && key.compare(0, len, k.key, 0, len) == 0 && len > bestLen) {
        best = &k;
        bestLen = len;
      }
    }
  }
  return best;
}

bool Settings::Parse(const std::string& text, const std::string& path, Settings& into, std::string& broken,
                     std::vector<std::string>& warnings) {
  JsonReadError error;
  SettingValue parsed;
  if (!ReadJson(text, parsed, error)) {
    // Never the text around the fault: it could be a secret.
    broken = error.field.empty() ? error.problem : error.problem + " at \"" + ShortEscaped(error.field, 160) + "\"";
    broken += " (byte " + std::to_string(error.byte) + ")";
    return false;
  }
  if (!parsed.is_object()) {
    broken = "it is not a JSON object";
    return false;
  }
  // Reached after both refusals, so a text that cannot be used leaves the values of into
  // unchanged. Unsuitable and unknown values are moved in too, and a later Save writes them back.
  into.values_ = std::move(parsed);

  // A file with thousands of stray keys still costs a line or two, not thousands.
  constexpr int kNamed = 8;
  std::string unknown;
  int unknownCount = 0, wrongCount = 0;
  for (const auto& [key, value] : into.values_.items()) {
    const SettingKey* entry = Find(key);
    if (!entry) {
      // The counter rises past kNamed while the names stop there: 11 unknown keys give eight names
      // and " and 3 more".
      if (unknownCount++ < kNamed) unknown += (unknown.empty() ? "\"" : ", \"") + ShortEscaped(key, 40) + "\"";
    } else if (!Suits(value, *entry) && wrongCount++ < kNamed) {
      // Never the value itself: it may be a secret.
      std::string range;
      if (entry->type == SettingType::Int) {
        range = " from " + std::to_string(entry->minInt) + " to " + std::to_string(entry->maxInt);
      }
      std::string fallback = entry->secret ? "its default" : entry->defaultValue.dump();
      warnings.push_back("\"" + ShortEscaped(key, 40) + "\" in \"" + path + "\" should be " + TypeText(*entry) + range +
                         "; using " + fallback);
    }
  }
  if (wrongCount > kNamed) {
    warnings.push_back(std::to_string(wrongCount - kNamed) + " more keys in \"" + path +
                       "\" have values of the wrong kind; using their defaults");
  }
  if (unknownCount > kNamed) unknown += " and " + std::to_string(unknownCount - kNamed) + " more";
  if (!unknown.empty()) warnings.push_back("unknown keys in \"" + path + "\" are kept and ignored: " + unknown);
  return true;
}

Settings Settings::Load(const std::string& path) {
  Settings s;
  s.path_ = path;
  std::error_code ec;
  // is_symlink makes a dangling link count as present, so it is treated as an unreadable file and
  // moved aside. A path that is truly absent leaves broken empty and goes straight to writing the
  // defaults.
  bool exists = std::filesystem::exists(path, ec) || std::filesystem::is_symlink(path, ec);
  std::string broken;
  if (exists) {
    std::string text, why;
    std::vector<std::string> warnings;
    if (!ReadRegularFile(path, kSettingsFileLimit, text, why)) {
      broken = "it cannot be read: " + why;
    } else if (Parse(text, path, s, broken, warnings)) {
      for (const std::string& line : warnings) std::fprintf(stderr, "settings: %s\n", line.c_str());
      return s;
    }
  }
  s.values_ = Defaults();
  if (!broken.empty()) {
    s.movedAside_ = MoveAside(path);
    if (s.movedAside_.empty()) {
      std::fprintf(stderr, "settings: \"%s\" is broken (%s) and could not be moved aside; "
                   "using the defaults\n", path.c_str(), broken.c_str());
      // Returns before Save, because saving would replace the broken file that could not be kept
      // under another name.
      return s;
    }
    std::fprintf(stderr, "settings: \"%s\" is broken (%s); kept it as \"%s\" and using the "
                 "defaults\n", path.c_str(), broken.c_str(), s.movedAside_.c_str());
  }
  std::string error;
  // A failed save is reported and no more; the defaults in memory still serve this run.
  if (!s.Save(error)) std::fprintf(stderr, "settings: %s; using the defaults\n", error.c_str());
  return s;
}

template <class T>
T Settings::Pick(const std::string& key, T fallback, bool (*is)(const SettingValue&)) const {
  const SettingKey* entry = Find(key);
  auto it = values_.find(key);
  // The is test guards the conversion to T, and Suits adds the registered type and range. With
  // window_width stored as 50, IsWhole passes but 50 is below 120, so GetInt returns the default
  // 540. A key without an entry needs to pass is alone.
  if (it != values_.end() && is(*it) && (!entry || Suits(*it, *entry))) return it->get<T>();
  // A getter of the wrong type for the key ends at the fallback: GetBool("window_width") finds 540
  // unsuitable both as a stored value and as a default.
  if (entry && is(entry->defaultValue)) return entry->defaultValue.get<T>();
  return fallback;
}

long long Settings::GetInt(const std::string& key, long long fallback) const {
  return Pick<long long>(key, fallback, IsWhole);
}
bool Settings::GetBool(const std::string& key, bool fallback) const {
  return Pick<bool>(key, fallback, IsBool);
}
double Settings::GetNumber(const std::string& key, double fallback) const {
  return Pick<double>(key, fallback, IsNumber);
}
std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
  return Pick<std::string>(key, fallback, IsString);
}

// Nothing is checked here: an unsuitable value is stored and would be saved, but the typed getters
// pass over it.
void Settings::Set(const std::string& key, const SettingValue& value) { values_[key] = value; }

// A default-constructed Settings has no path and is refused. The replace handler substitutes
// invalid UTF-8 in strings, where the strict default would throw out of dump.
bool Settings::Save(std::string& error) const {
  if (path_.empty()) {
    error = "settings have no file to save to";
    return false;
  }
  // Owner-only: the file may hold ad ids and the attribution key.
  std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return WriteFileAtomic(path_, text, error, 0600);
}

std::string Settings::ForLog(const std::string& key) const {
  const SettingKey* entry = Find(key);
  // Tested before the lookup, so a log line does not even reveal whether a secret is set. Other
  // values are shown as stored, including those the getters would reject.
  if (entry && entry->secret) return "(hidden)";
  auto it = values_.find(key);
  if (it == values_.end()) return "(unset)";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace bf
