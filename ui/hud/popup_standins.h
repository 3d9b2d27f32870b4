// STAND-INS for the screens the HUD opens that are not built yet: the endless result, the
// gold-earn marker, the collection and the gift box (ui/results/, ui/collection/). Each keeps
// the set-up operations the HUD calls, with their real names, and records them in `calls`;
// on screen each is a plain card with its title and the way out, so play can go on.
// (The stage-clear and stage-failed screens are the real ones of ui/results/.)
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

class UI_endlessResult : public Copyable<UI_endlessResult, PopupStandIn> {
 public:
  float distance = 0;
  bool revivable = false;
  bool isNewRecord = false;
  void SetData(float _currentdist, bool _isRevivable, bool _isNewRecord);
  void ToTitle();
};

// The collection and the gift box: a card that only closes.
class UI_collections : public Copyable<UI_collections, PopupStandIn> {};
class UI_giftBox : public Copyable<UI_giftBox, PopupStandIn> {};

// The marker shown where endless gold is earned: "+10" that rises, fades and goes.
class UI_goldEarnLine : public Copyable<UI_goldEarnLine> {
 public:
  float life = 1.0f;
  void OnStart() override;
};

Template MakeEndlessResultStandIn();
Template MakeCollectionStandIn();
Template MakeGiftBoxStandIn();
Template MakeGoldEarnLineStandIn();

}  // namespace bf
