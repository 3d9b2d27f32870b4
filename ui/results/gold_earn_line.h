// The gold-earn marker of endless mode: a short-lived line across the stage at the cup's
// height, with "+10" and a coin, each time the run pays its 10 gold for a new 10 m.
//
// The HUD's RequestGoldEffect instantiates it (it first joins the popup layer, keeping its
// local layout), then moves it under the stage parent to the cup's height. It lives one
// second from its first frame and goes.
#pragma once
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/template.h"

namespace bf {

class UI_goldEarnLine : public Copyable<UI_goldEarnLine> {
 public:
  static constexpr float kLife = 1.0f;
  static constexpr float kRise = 0.6f;  // how far the "+10" climbs while it fades

  void OnCreate() override;
  void OnStart() override;

 private:
  Routine Live();
};

// The marker as the game authors it, in world units (1 m), centred on the stage's middle.
Template MakeGoldEarnLineTemplate();

}  // namespace bf
