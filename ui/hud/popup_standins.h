// STAND-INS for the screens the HUD opens that are not built yet: the gift box
// (ui/results/). Each keeps
// the set-up operations the HUD calls, with their real names, and records them in `calls`;
// on screen each is a plain card with its title and the way out, so play can go on.
// (The stage-clear, stage-failed and endless result screens and the gold-earn marker are the
// real ones of ui/results/, the collection the real one of ui/collection/.)
//
// When a real screen lands: delete its stand-in here, include its header in menu.cpp and
// hud_layout.cpp, and give AddHud its template.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/template.h"

namespace bf {

// Shared by the stand-ins: attaches itself to the HUD's popup layer when created, records
// the calls it gets, and closes itself.
class PopupStandIn : public Component {
 public:
  std::vector<std::string> calls;
  void OnCreate() override;
  void Close();

 protected:
  void Record(std::string c) { calls.push_back(std::move(c)); }
};

// The gift box: a card that only closes.
class UI_giftBox : public Copyable<UI_giftBox, PopupStandIn> {};

Template MakeGiftBoxStandIn();

}  // namespace bf
