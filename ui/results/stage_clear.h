// The stage-clear screen: slides in over the won stage, reveals this clear's stars one by one
// with a burst of confetti each, shows the gold of a first clear, offers one rewarded video
// that pays five times that gold instead, and leads to the next stage or back to the list.
//
// Built by MakeStageClearTemplate (the HUD's `stageClear` template); the HUD's ShowNext
// configures it between its creation and its first frame. It attaches itself to the HUD's
// popup layer, opens with a routine that blocks its buttons, and destroys itself when the
// player leaves, after loading lastTryStage.
//
// The reward panel lives in two components of its own (reward_panel.h: the cup-or-face
// offer built into cupGroup; free_gift.h: the free-gift popup over the whole screen): the
// screen hands them the creator's set-up calls and the reward buttons, runs their steps
// inside the opening routine, and refreshes the offer after every change of gold.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/template.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "ui/results/free_gift.h"
#include "ui/results/reward_panel.h"

namespace bf {

class UI_stageClear : public Copyable<UI_stageClear> {
 public:
  // ---- authored (the template's layout) ----
  Ref<RectTransform> frame;                 // main panel; slides in from anchored y 500 to 0
  std::vector<Ref<UIImage>> stars;          // index 0 first
  std::vector<Ref<UIImage>> starConfetti;   // pieces 6i .. 6i+5 belong to star i
  Ref<UIText> goldText;                     // "+30"; its first child is where gold flies from
  Ref<UIText> myGold;                       // the player's gold; gold flies to it
  std::vector<Ref<UIImage>> goldIcons;
  Ref<UIImage> videoButton;
  Ref<UIImage> nextButton, backButton;
  Sprite disableBtnSpr;
  Ref<GameObject> cupGroup, goldgroup, transitiongroup;
  Ref<GameObject> warngroup;                // shown unless a reward is offered
  // The words of the hint block, said for what this clear brought (a gift, three stars
  // again, everything owned); the line in the gold block's place on a replay; Next's label
  // and the stage line, which tell when the last stage is cleared.
  Ref<UIText> hintTitle, hintLine;
  Ref<UIImage> hintPicture;
  Ref<GameObject> hintMystery, replayNote;
  Ref<UIText> nextLabel, stageLine;

  // ---- the screen's own ----
  Ref<UIImage> bg;
  Color initBgColor;
  Ref<RectTransform> cupRect, goldRect, transitionRect;
  Vec2 cupRectInitsize, goldRectInitsize, transitionRectInitsize;
  int starEarned = 0;
  Color confcolor;
  bool isVideoChance = false;
  bool isGoldGiven = false;
  bool isGoldRewarded = false;
  bool videoAvailabel = true;
  bool isTouchBlock = true;
  // The reward panel's answers to its set-up, read by the opening routine.
  bool isCupEarn = false;
  int isFreeGift = 0;
  Ref<UI_rewardPanel> reward;
  Ref<UI_freeGift> freeGift;

  // Timings and amounts.
  static constexpr float kSlideFrom = 500;
  static constexpr float kFadeTime = 0.4f;
  static constexpr float kSlideTime = 0.25f;
  static constexpr float kGrowTime = 0.3f;
  static constexpr float kStarScaleFrom = 10;
  static constexpr float kStarGrowTime = 0.6f;
  static constexpr float kStarFadeTime = 0.2f;
  static constexpr float kStarInterval = 0.2f;
  static constexpr float kAfterStars = 0.4f;
  static constexpr int kConfettiPerStar = 6;
  static constexpr int kVideoMultiplier = 5;
  static constexpr float kCountTime = 0.4f;
  static constexpr float kGoldIconInterval = 0.1f;
  static constexpr float kGoldIconFlight = 0.4f;

  // ---- set-up, by the creator before the first frame ----
  void SetVideoChance();
  void SetStarEarned(int stars);
  void GiveGold();
  void SetFreeGift(const std::string& _key);
  void SetCupEarn();

  // ---- buttons ----
  void WatchVideo();
  void ToNextStage();
  void ToTitle();
  void WatchVideoForCup();
  void GetCupWithGold();
  void CloseFreeGift();

  // ---- the rest ----
  void HideVideos();
  void ShowNextButton();
  void GoldAnim();
  Routine RunGold();
  void RefreshCupData();

  // The opening: started on the first frame.
  Routine Opening();
  bool opened() const { return opened_; }
  // The stage just cleared is the last one: Next leads to endless mode.
  bool chaptersDone() const { return chaptersDone_; }

  void OnCreate() override;
  void OnStart() override;
  void RemapRefs(const RefRemap& m) override;

 private:
  enum class Leave { Next, Title };
  void LeaveBy(Leave way);
  void FinishLeave(Leave way);
  void RevealStar(int i);
  bool opened_ = false;
  bool offerTried_ = false;  // SetCupEarn was asked (it may have found nothing to offer)
  bool chaptersDone_ = false;
  void TellWhatHappened();
};

// The screen as the game authors it, laid out for the 1080 x 1920 reference.
Template MakeStageClearTemplate();

}  // namespace bf
