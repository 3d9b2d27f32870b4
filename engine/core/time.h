// Game time and frame time as the frame loop sees them.
#pragma once
#include <cstdint>

namespace bf {

struct Time {
  double time = 0;             // game time at this frame (scaled), seconds
  float deltaTime = 0;         // this frame's game time step
  double unscaledTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 1.0f / 60.0f;
  float maxDeltaTime = 0.1f;   // a stalled window never jumps further than this
  uint64_t frameCount = 0;
  int targetFrameRate = 60;    // the window loop paces itself to this; headless ignores it
};

}  // namespace bf
