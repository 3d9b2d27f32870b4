// Catalogue files: the first byte picks which of the seven files the rest of the input
// stands in for; the other six are the shipped ones. Any text loads or stops with one short
// line naming the file and the field.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "data/catalogue_loader.h"
#include "engine/platform/paths.h"
#include "tools/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bf;
  static const char* const kFiles[] = {"cups.json",     "prices.json",      "faces.json",  "chapters.json",
                                       "rank_curve.json", "backgrounds.json", "buttons.json"};
  static const std::string content = std::string(BF_SOURCE_DIR) + "/content";
  static const std::map<std::string, std::string> shipped = [] {
    std::map<std::string, std::string> m;
    for (const char* f : kFiles) {
      std::string text, why;
      const std::string path = content + "/catalogue/" + f;
      if (!ReadRegularFile(path, kContentFileLimit, text, why)) fuzz::Fault("a shipped file cannot be read", path);
      m[path] = text;
    }
    return m;
  }();
  if (size == 0) return 0;
  const std::string fuzzed = content + "/catalogue/" + kFiles[data[0] % 7];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    LoadCatalogue(content, [&](const std::string& file, std::string& out, std::string& why) {
      if (file == fuzzed) {
        out = text;
        return true;
      }
      auto it = shipped.find(file);
      if (it == shipped.end()) {
        why = "not a catalogue file";
        return false;
      }
      out = it->second;
      return true;
    });
  } catch (const CatalogueError& e) {
    fuzz::CheckMessage(e.what());
    if (e.file() != fuzzed) fuzz::Fault("a shipped file blamed for another's fault", e.what());
  }
  return 0;
}
