// The solver's table: solutions.json written back one stage a line, and the same figures
// as a Markdown table for people.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/stage_solver/search.h"

namespace bf {

std::string StageKey(int index);  // "001" for stage index 0
std::string TableMarkdown(const std::vector<StageDef>& stages, const std::vector<StageReport>& reports);
// Writes the entries in stage order; false (with a line on stderr) when it cannot.
bool WriteSolutions(const std::string& path, const nlohmann::json& doc, size_t count);

}  // namespace bf
