// The gift box: a row of closed gifts and the player's keys. Each key opens one gift of the
// player's choice, holding gold or, by the catalogue's odds for that opening, a top-grade cup
// the player does not own yet (at most one a box; it is theirs at once). When the keys run
// out a rewarded video brings three more, twice a box; after that the box offers the next
// stage.
//
// It opens when the player holds three keys: after a stage clear that brought them to three
// (its Next leads here, and the box's Next plays on), or from the stage list's Gifts button.
// Opened with fewer keys, it shows how many there are and lets nothing open: keys come only
// from stages.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/render/sprite.h"
#include "engine/ui/animation.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

class UI_giftButton;

class UI_giftBox : public Copyable<UI_giftBox> {
 public:
  struct Reward {
    bool isSkin = false;
    int amount = 1;
    std::string skinKey;
    Reward() = default;
    Reward(bool _isSkin, int _amount = 1, std::string _skinKey = {})
        : isSkin(_isSkin), amount(_amount), skinKey(std::move(_skinKey)) {}
  };

  // Template values.
  std::vector<Ref<UI_giftButton>> buttonList;
  std::vector<Ref<UIImage>> keyList;
  Ref<RectTransform> keys;
  Vec2 keyShowPos, keyHidePos;
  Ref<RectTransform> getToken;
  Ref<RectTransform> nextButton;
  Ref<GameObject> outButton;
  Ref<UIText> gachaText;
  Ref<UIText> userGold;           // over the stage list's own gold
  Ref<UIText> userGoldOverStage;  // where the result cards show it, when a stage lies beneath
  Sprite goldSprite;

  // Box state.
  std::vector<int> rewardGoldList{10, 15, 20, 25, 30, 35, 40, 50};
  int gachaChances = 2;
  int currentGachaTurn = 0;
  bool isCupGiven = false;
  bool animLocker = false;
  float buttonLock = 0;

  static constexpr int kKeysToOpen = 3;
  static constexpr float kTapLock = 0.2f;
  static constexpr float kOutOfKeysDelay = 2.0f;
  static constexpr float kGetTokenY = 324;  // the more-keys button's place on shorter screens
  static constexpr const char* kWaitingHint = "win stages to find 3 keys";
  static constexpr const char* kOpenHint = "each key opens one gift";

  // Where the draw lines go (standard error unless a test listens).
  static inline std::function<void(const std::string&)> debugLog;
  // The roll of one opening, 0 to 99.9; the scene's random unless a test fixes it.
  std::function<float()> roll;

  void RefreshKeys(bool withAnim);
  // Opens gift `index` when allowed: a key is spent and the reward paid.
  std::optional<Reward> OnGacha(int index);
  // More keys for a rewarded video.
  void OnGetGachaChance();
  // Plays the next stage.
  void NextButton();
  // Leaves for the stage list (the out button, and back once it shows).
  void Leave();
  // Back: the out button's way when it shows; nothing while keys are left to spend.
  void Back();

  // Read-outs.
  bool waiting() const { return waiting_; }  // opened without three keys: nothing opens
  bool RefillOffered() const;

  void OnCreate() override;
  void Update() override;
  void RemapRefs(const RefRemap& m) override;

 private:
  void Log(int turn, float t, const Reward& r) const;
  void PlaceGold();
  bool waiting_ = false;
};

class UI_giftButton : public Copyable<UI_giftButton> {
 public:
  Ref<UI_giftBox> parent;
  int myIndex = 0;
  UI_giftBox::Reward reward;
  bool isOpened = false;
  Ref<Animation> openAnim;
  Ref<UIImage> targetImage;
  Ref<UIText> golds;

  static constexpr float kRevealDelay = 1.4f;
  static constexpr const char* kNewCup = "NEW CUP!";

  void OnSelect();
  void SetUp(UI_giftBox* _parent, int _index);
  void RemapRefs(const RefRemap& m) override;
};

// The gift box with nine gifts.
Template MakeGiftBoxTemplate();

}  // namespace bf
