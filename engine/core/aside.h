// Work done on a thread of its own, behind the game's frames (pictures drawn and sounds mixed
// before a screen wants them). The game never waits for it unless it needs the result;
// FinishAside stops what has not begun and waits for what has, so no job runs on while the
// program ends.
#pragma once

#include <functional>
#include <vector>

namespace bf {

// Runs the jobs in order on a new low-priority thread.
void RunAside(std::vector<std::function<void()>> jobs);

// Skips the jobs not yet begun and waits for the ones running. Later RunAside calls work again.
void FinishAside();

}  // namespace bf
