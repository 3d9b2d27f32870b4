// The free-gift popup of the stage-clear screen: the creator has already granted an item and
// made it current (the cup "CUP_LEGEND_002" on the first clear of stage 1, see
// UIControl::ShowNext); the popup shows it with a burst of confetti and closes on request.
//
// HOW THE STAGE-CLEAR SCREEN HOSTS IT
//
//   In the screen's template builder, last (so it covers the whole screen):
//     UI_freeGift* gift = BuildFreeGiftPopup(root);  // root: the screen's stretched object
//     clear->freeGift = gift;                        // keep a Ref<UI_freeGift>
//   The popup closes itself when created (frame at scale 0, backdrop transparent black,
//   popup hidden), before the creator's set-up calls.
//
//   Set-up and button, forwarded as they come:
//     SetFreeGift(key)  -> gift->SetFreeGift(key);  then read gift->isFreeGift
//     CloseFreeGift()   -> gift->CloseFreeGift();   (its own button is bound already; the
//                          screen's touch block does not apply)
//   Opening routine, step 5: gift->PopupStep();   (no wait; does nothing without a gift)
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

class UI_freeGift : public Copyable<UI_freeGift> {
 public:
  // Scene references (BuildFreeGiftPopup fills them).
  Ref<GameObject> freegiftPopup;  // the popup, hidden at creation
  Ref<UIImage> freegiftBg;        // dimming backdrop
  Ref<GameObject> popupFrame;     // scale 0 closed, 1 open
  Ref<UIImage> freegiftImage;     // shows the gift
  std::vector<Ref<ParticleBurst>> particle;  // played once the popup has opened
  Ref<UIText> giftLine;           // what the gift is, in words (this layout's own)

  int isFreeGift = 0;             // 0 none, 1 cup gift, 2 face gift
  std::string freegiftCode;

  void SetFreeGift(const std::string& _key);
  // Opens the popup (step 5 of the stage-clear opening); nothing without a gift, or when the
  // catalogue has no such item (there would be nothing to show).
  void PopupStep();
  void CloseFreeGift();
  bool IsOpen() const;

  void OnCreate() override;
  void RemapRefs(const RefRemap& m) override;
};

// Builds the popup as the last child of `screen`, stretched over it, and returns it.
UI_freeGift* BuildFreeGiftPopup(GameObject& screen);

}  // namespace bf
