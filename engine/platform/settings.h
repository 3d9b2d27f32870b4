// Operator settings: settings.json in the data directory, one flat JSON object.
//
// Keys are registered with a type, a default, a line of documentation and whether the value
// is a secret. A missing file is created with the defaults; a broken one is kept as
// "settings.json.broken-<timestamp>" and the defaults are used; keys nobody registered are
// kept in the file and ignored with one warning line. Secret values are never written to a
// log, and the file is readable by its owner only.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bf {

enum class SettingType { Int, Bool, Number, String };
using SettingValue = nlohmann::ordered_json;

struct SettingKey {
  // An exact key ("window_width") or a family ending in ".*" ("pages.*") that covers every
  // key under that prefix; an exact key wins over its family.
  std::string key;
  SettingType type = SettingType::String;
  SettingValue defaultValue;
  std::string doc;
  bool secret = false;
  // For Int keys: values outside [minInt, maxInt] fall back to the default.
  long long minInt = -(1LL << 53), maxInt = 1LL << 53;
};

class Settings {
 public:
  // Process-wide list of known keys; later code adds its keys before loading settings.
  // Registering a key again replaces its entry.
  static void Register(const SettingKey& key);
  static const std::vector<SettingKey>& Known();
  // The entry that covers key (exact first, then its longest family), or null.
  static const SettingKey* Find(const std::string& key);

  // Settings with the registered defaults and no file behind them.
  Settings() = default;
  // Reads path (normally SettingsPath(dataDir)), creating it with the defaults when missing.
  // Problems (broken file, unknown keys, values of the wrong type) each cost one stderr line.
  static Settings Load(const std::string& path);
  // Load's reading of a file's text, touching no file: false with `broken` saying why the
  // text cannot be used; otherwise into holds its values and `warnings` the lines Load
  // prints (unknown keys, values of the wrong kind; `path` names the file in them).
  static bool Parse(const std::string& text, const std::string& path, Settings& into, std::string& broken,
                    std::vector<std::string>& warnings);

  // The stored value when it is present and valid for the key's type, else the registered
  // default (or the fallback for keys nobody registered).
  long long GetInt(const std::string& key, long long fallback = 0) const;
  bool GetBool(const std::string& key, bool fallback = false) const;
  double GetNumber(const std::string& key, double fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  // Present in the file (valid or not).
  bool Has(const std::string& key) const { return values_.contains(key); }

  // Changes a value in memory; Save writes the file (atomically).
  void Set(const std::string& key, const SettingValue& value);
  bool Save(std::string& error) const;

  // A value as text for log lines: "(hidden)" for secrets, "(unset)" when absent.
  std::string ForLog(const std::string& key) const;

  // The keys this game knows now.
  int windowWidth() const { return static_cast<int>(GetInt("window_width")); }
  int windowHeight() const { return static_cast<int>(GetInt("window_height")); }
  std::string soundDevice() const { return GetString("sound_device"); }

  const std::string& path() const { return path_; }
  // Where a broken file was moved to ("" when none was).
  const std::string& movedAsideTo() const { return movedAside_; }

 private:
  // The stored value when it suits the key, else the registered default, else fallback.
  template <class T>
  T Pick(const std::string& key, T fallback, bool (*is)(const SettingValue&)) const;

  std::string path_, movedAside_;
  SettingValue values_ = SettingValue::object();
};

}  // namespace bf
