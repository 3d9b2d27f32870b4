// Jobs run each in a process of its own (the game's controllers are singletons), a few at a
// time, with a progress line while they run.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/stage_solver/search.h"

namespace bf {

// Runs `job` for each id in its own process, at most `jobs` at a time; the child reports its
// progress and hands back one line of text (a job that throws gives {"error": ...}). The
// progress line names each running job by `label` (the stage number by default); `done`
// hears each result as it comes.
std::map<int, std::string> RunAll(const std::vector<int>& ids, int jobs, bool quiet,
                                  const std::function<std::string(int, const Progress&)>& job,
                                  const std::function<std::string(int)>& label = {},
                                  const std::function<void(int, const std::string&)>& done = {});

}  // namespace bf
