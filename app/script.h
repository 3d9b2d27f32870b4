// Headless scripts: timed pointer events, one per line (format in docs/script.md).
#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace bf {

struct ScriptEvent {
  enum Kind { Down, Move, Up, Back, Key } kind = Down;
  long frame = 1;      // delivered before this frame's input step (frames count from 1)
  Vec2 position;       // window pixels, origin top left; or world metres when world is set
  bool world = false;
  int finger = 0;
  std::string key;     // Key: lower-case key name
};

struct Script {
  std::vector<ScriptEvent> events;  // in delivery order
  long LastFrame() const { return events.empty() ? 0 : events.back().frame; }
};

// Parses a script; on a bad line returns false with "line N: what is wrong" in error.
bool ParseScript(const std::string& text, Script& out, std::string& error);

}  // namespace bf
