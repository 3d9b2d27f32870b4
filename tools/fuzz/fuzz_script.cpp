// Headless scripts: any text is a script of events in frame order within the frames a run
// can play, or one short line naming the line at fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script.h"
#include "tools/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bf;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Script script;
  std::string error;
  if (!ParseScript(text, script, error)) {
    fuzz::CheckMessage(error);
    if (error.rfind("line ", 0) != 0) fuzz::Fault("a message without its line", error);
    return 0;
  }
  long last = 0;
  for (const ScriptEvent& e : script.events) {
    if (e.frame < 1 || e.frame > 1'000'000'002L) fuzz::Fault("an event outside the frames a run plays", text);
    if (e.frame < last) fuzz::Fault("events out of order", text);
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) fuzz::Fault("a point that is not finite", text);
    last = e.frame;
  }
  return 0;
}
