// settings.json: any text is read as the game reads it at start, with every key the game
// registers; a secret's value must never reach a warning line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/settings.h"
#include "services/social_control.h"
#include "tools/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bf;
  static const bool registered = [] {
    SocialControl::RegisterSettings();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Settings s;
  std::string broken;
  std::vector<std::string> warnings;
  if (!Settings::Parse(text, "settings.json", s, broken, warnings)) {
    fuzz::CheckMessage(broken);
    return 0;
  }
  if (warnings.size() > 20) fuzz::Fault("too many warning lines", std::to_string(warnings.size()));
  for (const std::string& w : warnings) fuzz::CheckMessage(w, 2000);
  for (const SettingKey& k : Settings::Known()) {
    s.GetInt(k.key, 1);
    s.GetBool(k.key, true);
    s.GetNumber(k.key, 0.5);
    const std::string value = s.GetString(k.key, "");
    s.ForLog(k.key);
    // A value that is itself a piece of the lines' own wording ("hould be a text") proves
    // nothing when it shows: the wording is every line a file of wrong values gives.
    static const std::string wording = [] {
      std::string all;
      for (const SettingKey& key : Settings::Known()) {
        Settings wrong;
        std::string why;
        std::vector<std::string> lines;
        Settings::Parse("{\"" + key.key + "\": [], \"" + key.key + "x\": {}}", "settings.json", wrong, why, lines);
        for (const std::string& line : lines) all += line + "\n";
      }
      return all + "more keys in have values of the wrong kind; using their defaults";
    }();
    if (!k.secret || value.size() < 8 || wording.find(value) != std::string::npos) continue;
    // Key names are the operator's own and are named; what the lines say besides must not
    // hold a secret's value.
    for (const std::string& w : warnings) {
      if (w.rfind("unknown keys", 0) == 0) continue;
      std::string rest = w;
      const size_t open = rest.find('"'), close = rest.find('"', open + 1);
      if (open != std::string::npos && close != std::string::npos) rest.erase(open, close - open + 1);
      if (rest.find(value) != std::string::npos) fuzz::Fault("a secret in a warning", k.key);
    }
  }
  return 0;
}
