// The collection: every cup by grade page on the wrapping carousel, every face on its own
// tab, the buy popups of items in progress (one video view at a time, or the rest for
// gold), the free-gold video, the choice of the current cup and face, and the draw of a
// random cup of the focused page for gold.
//
// MakeCollectionTemplate() builds it from the catalogue; UIControl::ShowCollection opens it
// and it goes when closed. Back() is its answer to the back key (taken by BackTakes): the
// topmost popup closes first, the screen last; a draw in progress keeps the screen.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/template.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

struct Cups;
struct Faces;
class UI_itemButton;
class UI_faceButton;
class UI_circularSlide;

class UI_collections : public Copyable<UI_collections> {
 public:
  struct ColorSet {
    Color bgcolor, textcolor, labelcolor, unselectBtnColor, unselectTextColor;
  };

  // Template values.
  Ref<UIText> tierText;
  Ref<UIText> goldText;
  std::vector<Ref<UI_itemButton>> tier1, tier2, tier3, tier4;
  std::vector<Template> legend_particles;  // index: the cup's cupId (wrapped)
  Ref<UIText> gradeLabel;
  Ref<UIImage> gradeLabelFrame, bgFrame;
  std::vector<ColorSet> themeColorset;
  Ref<UI_circularSlide> slider;
  Color videoNumberUnseen, videoNumberSeen;
  Color buttonAvailableColor, buttonUnavailableColor;
  std::vector<std::string> pageName{"Normal", "Rare", "Epic", "Epic", "Epic"};
  std::vector<int> costs{500, 1500, 0, 5000};
  std::vector<Ref<UIImage>> dots;
  Color dotSelectColor;
  int focusdPage = -1;
  Ref<GameObject> touchLock;
  Ref<UIImage> layer;
  Ref<GameObject> buyPopup, buyFacePopup;
  Ref<UIText> costGold, videoCount;
  Ref<UIImage> btnCostGold, btnVideoShow;
  Ref<UIImage> cupImage, cupEarnStamp;
  Cups* currentPopupCup = nullptr;
  Ref<UI_itemButton> currentPopupBtn;
  Faces* currentPopupFace = nullptr;
  Ref<UI_faceButton> currentFacePopupBtn;
  std::vector<Ref<UI_faceButton>> facebuttons;
  Ref<UIImage> tabCupButton, tabFaceButton;
  Ref<UIText> textCupButton, textFaceButton;
  Ref<GameObject> cupTab, faceTab;
  int currentTheme = 0;
  Ref<UIText> costFaceGold, videoFaceCount;
  Ref<UIImage> btnFaceCostGold, btnFaceVideoShow;
  Ref<UIImage> faceImage, faceEarnStamp;
  RoutineHandle popupFaceAnim;
  std::string animState;
  int currentFaceFrame = 0;
  std::vector<Sprite> currentFaceSprite;
  float animStack = 0;
  // The draw button, its price, and the popup's item name (this layout's own parts).
  Ref<GameObject> gachaButton;
  Ref<UIText> gachaCost;
  Ref<UIText> popupTitle, facePopupTitle;
  // The line under the popup's picture: how to own it, or that it is owned.
  Ref<UIText> cupPopupHint, facePopupHint;
  static constexpr const char* kBuyHint = "watch videos or pay gold to own it";
  static constexpr const char* kOwnedHint = "yours now: tap it to use it";

  static constexpr float kThemeTime = 0.3f;
  static constexpr float kGoldTime = 0.4f;
  static constexpr int kFreeGold = 100;
  static constexpr float kLayerAlpha = 0.6f;
  static constexpr float kFlashEvery = 0.15f;
  static constexpr float kDrawSettle = 1.0f;

  // Tabs.
  void MoveTapCup();
  void MoveTapFace();
  // Popups.
  void OpenCupPopup(Cups* _cup, UI_itemButton* _btn);
  void OpenFacePopup(Faces* _face, UI_faceButton* _btn);
  void ShowVideoForCurrentCup();
  void ShowVideoForCurrentFace();
  void BuyCurrentCupByGold();
  void BuyCurrentFaceByGold();
  void CloseBuyPopup();
  void CloseFaceBuyPopup();
  // The free-gold video and the draw.
  void OnVideoButton();
  void OnGachaButton();
  Routine RunGacha(std::vector<Ref<UI_itemButton>> _gachalist, std::vector<Ref<UI_itemButton>> _blinded, int _cost);
  // Refreshes.
  void RefreshBUttons();
  void RefreshContentsStatus();
  void RefreshPageStatus(int _pagenumber);
  void SetThemeColor(int _ind);
  void RefreshCurrentOpened();
  void RefreshCurrentFaceOpened();
  // Leaving.
  void Close();
  // The back key (Escape): closes the face popup, else the cup popup, else the screen; during
  // a draw it does nothing (the draw ends by itself, and only then is it paid for).
  void Back();

  // The cup buttons of page p (empty past the last page).
  const std::vector<Ref<UI_itemButton>>& PageButtons(int p) const;
  // The cups of page p that may be drawn: in the catalogue and not owned yet.
  std::vector<Ref<UI_itemButton>> DrawCandidates(int p) const;
  // Whether the draw can be offered on page p: a price, and a cup to draw.
  bool DrawOffered(int p) const;
  bool drawing() const { return gacha_.IsRunning(); }
  bool cupPopupOpen() const;
  bool facePopupOpen() const;

  // How the draw picks its cup and its number of full cycles (3 or 4); the scene's random
  // unless a test fixes them.
  struct Draw {
    int target = 0;
    int cycles = 3;
  };
  std::function<Draw(int candidates)> drawPicker;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemap& m) override;

 private:
  void EarnStampAnim(UIImage* stamp);
  void TabLook(bool cupSelected);
  Routine FaceAnimation();
  Draw PickDraw(int n);
  void RefreshDrawButton(int p);
  RoutineHandle gacha_;
  std::optional<std::string> openedWithCup_;
};

// The collection screen as the catalogue has it today (built when opened).
Template MakeCollectionTemplate();

}  // namespace bf
