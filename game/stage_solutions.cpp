/*
 * Reads tap orders from a JSON file or from a short text form. LoadStageSolutions opens the file,
 * has ReadPlansObject parse it, then checks each stage's entry before copying it; ParseTaps
 * handles the text form on its own. Bad input ends in an exception, so callers never get a
 * half-filled list.
 */
#include "game/stage_solutions.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "game/stage_file.h"

namespace bf {

nlohmann::json ReadPlansObject(std::istream& in, const std::string& path) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    // Parser errors are rethrown as StageFileError so callers handle one type; the field is empty
    // because the whole file is at fault.
    throw StageFileError(path, "", std::string("not valid JSON (") + e.what() + ")");
  }
  if (!doc.is_object()) throw StageFileError(path, "", "expected an object");
  return doc;
}

std::vector<StageSolution> LoadStageSolutions(const std::string& path, size_t count) {
  using Json = nlohmann::json;
  std::ifstream in(path);
  if (!in) throw StageFileError(path, "", "cannot be read");
  const Json doc = ReadPlansObject(in, path);
  std::vector<StageSolution> out(count);
  for (size_t i = 0; i < count; ++i) {
    char key[32];
    // Keys count from one, padded to three digits: i = 0 reads "001", i = 11 reads "012".
    std::snprintf(key, sizeof key, "%03zu", i + 1);
    // A stage without an entry keeps its default, no taps and 0 stars, so results still line up
    // with stage indices.
    if (!doc.contains(key)) continue;
    const Json& e = doc[key];
    // Always throws, so code after a failed check is not reached. The field reads like
    // "012.taps[2]".
    auto fail = [&](const std::string& field, const std::string& what) {
      throw StageFileError(path, std::string(key) + field, what);
    };
    if (!e.is_object() || !e.contains("taps") || !e["taps"].is_array()) fail(".taps", "expected a list");
    for (size_t t = 0; t < e["taps"].size(); ++t) {
      const Json& tap = e["taps"][t];
      if (!tap.is_array() || tap.size() != 3 || !tap[0].is_number() || !tap[1].is_number() ||
          !tap[2].is_number())
        fail(".taps[" + std::to_string(t) + "]", "expected [seconds, x, y]");
      out[i].taps.push_back({tap[0].get<float>(), {tap[1].get<float>(), tap[2].get<float>()}});
    }
    if (!e.contains("stars") || !e["stars"].is_number_integer()) fail(".stars", "expected 1 to 3");
    out[i].stars = e["stars"].get<int>();
  }
  return out;
}

std::vector<StageTap> ParseTaps(const std::string& text) {
  std::vector<StageTap> taps;
  std::stringstream all(text);
  std::string item;
  while (std::getline(all, item, ';')) {
    // Skipping empty items allows a trailing ';', and empty text gives an empty list.
    if (item.empty()) continue;
    StageTap t;
    if (std::sscanf(item.c_str(), "%f:%f,%f", &t.at, &t.point.x, &t.point.y) != 3)
      throw std::invalid_argument("a tap reads seconds:x,y, not \"" + item + "\"");
    taps.push_back(t);
  }
  return taps;
}

}  // namespace bf
