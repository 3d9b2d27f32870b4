// STAND-INS for the screens the HUD opens and that live elsewhere once they are built: the
// stage-clear screen with its reward panel, the stage-failed screen, the endless result, the
// gold-earn marker, the collection and the gift box (ui/results/, ui/collection/). Each keeps
// the set-up operations the HUD calls, with their real names, and records them in `calls`;
// on screen each is a plain card with its title and the way out, so play can go on.
//
// When the real screens land: delete this file and its .cpp, include theirs in menu.cpp and
// hud_layout.cpp, and give AddHud their templates.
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

class UI_stageClear : public Copyable<UI_stageClear, PopupStandIn> {
 public:
  int starEarned = 0;
  bool isVideoChance = false;
  bool isGoldGiven = false;
  bool isCupEarn = false;
  int isFreeGift = 0;
  std::string freegiftCode;

  void SetVideoChance();
  void SetStarEarned(int stars);
  void GiveGold();
  void SetFreeGift(const std::string& _key);
  void SetCupEarn();
  // Ways out: the next stage (lastTryStage), or the stage list.
  void ToNextStage();
  void ToTitle();
};

class UI_stageFailed : public Copyable<UI_stageFailed, PopupStandIn> {
 public:
  void Retry();
  void ToTitle();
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

Template MakeStageClearStandIn();
Template MakeStageFailedStandIn();
Template MakeEndlessResultStandIn();
Template MakeCollectionStandIn();
Template MakeGiftBoxStandIn();
Template MakeGoldEarnLineStandIn();

}  // namespace bf
