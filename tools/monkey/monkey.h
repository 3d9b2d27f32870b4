// The monkey's two halves: wild play in the main scene (main.cpp) and bad files through the
// real loaders (file_fuzz.cpp). Both share the JSON mutations.
#pragma once
#include <cstdint>
#include <string>

#include "data/user_data.h"
#include "engine/core/random.h"

namespace monkey {

// One random change somewhere in the document: a value replaced by one of another type or a
// wild number, a member or item removed, a stray member added, a list emptied or repeated.
void MutateJson(bf::Json& doc, bf::Random& rng);
// `text` after a few changes: JSON changes, then now and then a cut, a flipped byte or junk.
std::string MutateText(const std::string& text, bf::Random& rng);

// Bad files through the loaders: stage files, catalogue files, settings, events.jsonl.
// Returns the number of faults found (each printed, its input kept under `keepDir`).
int FuzzFiles(uint64_t seed, int cases, const std::string& program, const std::string& keepDir, bool verbose);

}  // namespace monkey
