// One face on the collection's face tab: the face itself, blinking through its resting
// animation while owned and still on its first frame otherwise, its count "v / n" until
// owned, and the frame on the current face. A tap makes an owned face current, opens the
// buy popup of a face in progress, and always plays one of six reactions for 1.5 s.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

struct Faces;
class UI_collections;

class UI_faceButton : public Copyable<UI_faceButton> {
 public:
  // Template values.
  Ref<UIImage> eye;
  std::string faceKey;
  Ref<UIText> videoCount;
  Ref<UIImage> selectFrame;
  // Animation state.
  std::string animState;
  float animStack = 0;
  int currentFaceFrame = 0;
  std::vector<Sprite> currentFaceSprite;
  Ref<UIImage> button;  // the child "Button", found in Init
  // The face drawn as selected, shared by every face button (a new screen's buttons take it over).
  static inline Ref<UI_faceButton> selected;
  Ref<UI_collections> parent;
  std::vector<std::string> faceAnims{"cupFaceDeath",     "cupFaceDrop",    "cupFaceDropFar",
                                     "cupFaceIrritancy", "cupFaceTension", "cupFaceLaugh"};
  bool isAnimSet = false;
  RoutineHandle returnTobasicTimer;

  static constexpr float kFrameTime = 0.1f;
  static constexpr float kReactionTime = 1.5f;

  void Init(UI_collections* _parent);
  void RefreshData();
  void Select();
  void CheckAndSetAnim(const std::string& _animkey);
  void SetAsSelected();
  void Unselect();

  int ViewCount() const;
  int NeededCount() const;
  bool IsOwned() const;
  Faces* face() const;

  void Update() override;
  void RemapRefs(const RefRemap& m) override;

 private:
  void React();
  Routine ReturnToBasic();
};

}  // namespace bf
