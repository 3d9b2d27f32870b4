// Stage files: any text is either a stage that holds together or one short line naming the
// file and the field.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/stage_file.h"
#include "tools/fuzz/fuzz_check.h"

// Parses the input as a stage under a fixed file name, then checks that the result is usable:
// finite points, the cup above its goal, ropes tied to objects that exist. A StageFileError is an
// accepted outcome if its text is well formed; a failed check aborts through Fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bf;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const StageDef s = ParseStageText(text, "content/stages/001.json", 0);
    auto finite = [](Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    if (!finite(s.cupPosition) || !finite(s.goalPoint) || !finite(s.meterPosition))
      fuzz::Fault("a stage point that is not finite", text);
    // Needs the finite check first: with a NaN y this comparison is false and would let the stage
    // pass.
    if (s.cupPosition.y <= s.goalPoint.y) fuzz::Fault("a cup at or below its goal", text);
    for (const StageObjectDef& o : s.objects) {
      if (!finite(o.position)) fuzz::Fault("an object placed at no finite point", o.name);
      if (o.rope && !o.rope->connectedBody.empty() && !s.FindObject(o.rope->connectedBody))
        fuzz::Fault("a rope tied to nothing", o.name);
    }
  } catch (const StageFileError& e) {
    fuzz::CheckMessage(e.what());
    if (std::string(e.what()).rfind("content/stages/001.json: ", 0) != 0) fuzz::Fault("a message without the file", e.what());
  }
  return 0;
}
