// A scene for stage tests: frames of 1/60 s and the HUD stand-in (it records Vibe and the
// set-up calls).
#pragma once
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "ui/hud/ui_control.h"

namespace bf {

struct StageTestScene {
  Scene scene{7};
  UIControl* hud = nullptr;

  StageTestScene() { hud = scene.CreateObject("HUD")->AddComponent<UIControl>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60.0f);
  }
  void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }
};

inline bool Near(Vec2 a, Vec2 b, float tol = 1e-3f) { return Distance(a, b) <= tol; }

}  // namespace bf
