// The stage-clear screen's cup-or-face offer: on a first three-star clear a slot reel spins
// and stops on one collectible the player does not own yet; the player then moves it
// towards ownership with rewarded videos (one view each) or takes it at once for gold.
//
// HOW THE STAGE-CLEAR SCREEN HOSTS IT
//
//   In the screen's template builder (the screen's root carries UI_stageClear):
//     UI_rewardPanel* reward = BuildRewardPanel(*cupGroup);  // the reward block's object
//     clear->reward = reward;                                // keep a Ref<UI_rewardPanel>
//   and, built last so the popup covers the whole screen, the free gift (free_gift.h).
//
//   In UI_stageClear::OnCreate (before the creator's set-up calls):
//     reward->warngroup = warngroup;          // hidden when an offer is made
//     reward->myGold = myGold;                // counted up after a gold purchase
//     reward->touchBlocked = [self = Ref<UI_stageClear>(this)] { return !self || self->isTouchBlock; };
//   The panel puts its two buttons at scale 0 itself when created.
//
//   Set-up and buttons, forwarded as they come:
//     SetCupEarn()       -> reward->SetCupEarn();   then read reward->isCupEarn
//     RefreshCupData()   -> reward->RefreshCupData();  after every change of coins
//     WatchVideoForCup(), GetCupWithGold() -> the same on the panel (its own buttons are
//                           bound to them already; the screen's forwarders are for code)
//
//   Opening routine, step 1: grow cupGroup only when reward->isCupEarn. Step 4:
//     co_await reward->OfferSteps();          // reel 3 s, reveal 0.3 s, controls 0.3 s;
//                                             // returns at once when nothing is offered
//
// The panel is a fixed layout of kRewardPanelSize canvas units centred in the object it is
// built into, so the reward block may grow from size 0 and scale 0 without moving it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/sprite.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

struct Cups;
struct Faces;

namespace reward {
inline constexpr Vec2 kRewardPanelSize{820, 440};
// The reel: 30 copies of the template slot; copy 4 (the sixth child) carries the offer.
inline constexpr int kReelCopies = 30;
inline constexpr int kOfferedCopy = 4;
inline constexpr float kReelStartY = 5880;
inline constexpr float kReelStopY = 1101;
inline constexpr float kReelSpin = 2.7f;  // seconds, InOutBack
inline constexpr float kReelWait = 3.0f;
// Slots sit one pitch apart, from the strip's top edge down. The pitch puts the offered slot
// in the window's middle at kReelStopY and the 28th child there at kReelStartY, so the
// curve's overshoot at either end still shows slots, never an empty window.
inline constexpr float kSlotPitch = (kReelStartY - kReelStopY) / 22.0f;
inline constexpr float kSlotTopPad = kReelStopY - (kOfferedCopy + 1) * kSlotPitch;
inline constexpr float kFaceSlotScale = 0.9f;
// Where the revealed item moves to make room for the buttons.
inline constexpr float kItemAsideX = -86;
}  // namespace reward

class UI_rewardPanel : public Copyable<UI_rewardPanel> {
 public:
  // Scene references (BuildRewardPanel fills them).
  Ref<RectTransform> slotParent;   // the reel strip; its first child is the template slot
  Ref<GameObject> slotGroup;       // the reel's window; first child fades when the reel stops
  Ref<UIImage> cupImage;           // the revealed item
  Ref<UIImage> cupImageShade;      // silhouette over cupImage, fades out to reveal it
  Ref<UIText> cupCostGold;         // gold price
  Ref<UIText> cupVideoCount;       // "views / needed"
  Ref<GameObject> cupGetVideobtn;  // watch-a-video button
  Ref<GameObject> cupGetGoldBtn;   // buy-with-gold block
  Ref<UIImage> buyCupByGoldbtn;    // the buy button's image, greyed when gold is short
  Ref<GameObject> cupGetStamp;     // shown once the item is owned
  // Looks of this layout (not part of the offer's logic).
  std::vector<Ref<UIGraphic>> reelDressing;  // the window's glass and pointers; fade with it
  Ref<RectTransform> itemGlow;     // soft light behind the item; follows cupImage
  Ref<GameObject> faceMedal;       // a disc behind a face, shown for a face offer
  Ref<ParticleBurst> ownedBurst;   // sparkles when the stamp comes

  // Given by the host screen (see the top of this file).
  Ref<GameObject> warngroup;
  Ref<UIText> myGold;
  std::function<bool()> touchBlocked;

  // Offer state.
  bool isCupEarn = false;
  bool isFace = false;              // the offer is pickedFace, else pickedCup
  Cups* pickedCup = nullptr;        // catalogue records (the catalogue outlives every screen)
  Faces* pickedFace = nullptr;

  // Chooses the offer and builds the reel, then RefreshCupData.
  void SetCupEarn();
  // Price, progress and ownership of the offer; after every change of gold or views.
  void RefreshCupData();
  // Buttons.
  void WatchVideoForCup();
  void GetCupWithGold();

  // The opening steps, in this order (each waits as long as its motion takes).
  Routine ReelStep();      // spin, 3 s
  Routine RevealStep();    // the window clears, the reel goes, 0.3 s
  Routine ControlsStep();  // the item shows its colours and moves aside, buttons grow, 0.3 s
  // All three when an item is on offer; nothing otherwise.
  Routine OfferSteps();

  // The offered item as the record sees it ("" / 0 when nothing is offered).
  std::string ItemKey() const;
  int ViewCount() const;
  int VideoCount() const;
  int GoldCost() const;
  bool IsOwned() const;

  void OnCreate() override;
  void RemapRefs(const RefRemap& m) override;

 private:
  bool Blocked() const { return touchBlocked && touchBlocked(); }
  void BuildReel(const std::vector<Cups*>& cups, const std::vector<Faces*>& faces);
  bool stampShown_ = false;
};

// Builds the panel into `block` (the stage-clear screen's reward block) and returns it.
UI_rewardPanel* BuildRewardPanel(GameObject& block);

// The first frame of a face's basic animation (an empty sprite when it has none).
Sprite FaceIcon(const Faces& face);

}  // namespace bf
