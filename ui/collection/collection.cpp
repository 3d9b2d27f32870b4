/*
 * Runs the collection screen, where the player looks through cups and faces and unlocks them with
 * gold or rewarded videos. An item is owned once its view count in the user data reaches its
 * videocount; a video adds one view, and gold pays for the rest. Opening a popup stores the item
 * and the button it came from, and the buy and video handlers work on that stored pair, then save
 * and redraw. The carousel's focused page drives the tier name, the dots and the colour theme,
 * which the tabs reuse. Callbacks that can arrive late hold a Ref to the screen and check it
 * before touching it.
 */
#include "ui/collection/collection.h"

#include <algorithm>

#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "services/social_control.h"
#include "ui/collection/cup_button.h"
#include "ui/collection/face_button.h"
#include "ui/hud/stage_list.h"
#include "ui/hud/ui_control.h"
#include "ui/kit/circular_slide.h"
#include "ui/kit/free_gold.h"
#include "ui/kit/popup.h"

namespace bf {

namespace {

UserData& User() { return DataControl::USER_DATA; }

// Changes to the user data stay in memory until this is called; without a DataControl instance it
// does nothing.
void Save() {
  if (DataControl* data = DataControl::_instance) data->WriteUserData();
}

std::string CountText(int v, int n) { return std::to_string(v) + " / " + std::to_string(n); }

// This and the next two helpers pass over a missing target, so callers need not check each
// reference first.
void Show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}

void Tint(UIGraphic* g, Color c, float time) {
  if (g) TweenColor(g, c, time);
}

void SetSprite(UIImage* img, const Sprite& s) {
  if (img) img->sprite = s;
}

}  // namespace

// A Ref field added to the screen needs its own line here, or it is not remapped. currentPopupCup
// and currentPopupFace are plain pointers to catalogue records and take no part.
void UI_collections::RemapRefs(const RefRemap& m) {
  tierText.Remap(m);
  goldText.Remap(m);
  for (auto* list : {&tier1, &tier2, &tier3, &tier4})
    for (auto& b : *list) b.Remap(m);
  gradeLabel.Remap(m);
  gradeLabelFrame.Remap(m);
  bgFrame.Remap(m);
  slider.Remap(m);
  for (auto& d : dots) d.Remap(m);
  touchLock.Remap(m);
  layer.Remap(m);
  buyPopup.Remap(m);
  buyFacePopup.Remap(m);
  costGold.Remap(m);
  videoCount.Remap(m);
  btnCostGold.Remap(m);
  btnVideoShow.Remap(m);
  cupImage.Remap(m);
  cupEarnStamp.Remap(m);
  currentPopupBtn.Remap(m);
  currentFacePopupBtn.Remap(m);
  for (auto& f : facebuttons) f.Remap(m);
  tabCupButton.Remap(m);
  tabFaceButton.Remap(m);
  textCupButton.Remap(m);
  textFaceButton.Remap(m);
  cupTab.Remap(m);
  faceTab.Remap(m);
  costFaceGold.Remap(m);
  videoFaceCount.Remap(m);
  btnFaceCostGold.Remap(m);
  btnFaceVideoShow.Remap(m);
  faceImage.Remap(m);
  faceEarnStamp.Remap(m);
  gachaButton.Remap(m);
  gachaCost.Remap(m);
  popupTitle.Remap(m);
  facePopupTitle.Remap(m);
  cupPopupHint.Remap(m);
  facePopupHint.Remap(m);
}

// ---- opening ------------------------------------------------------------------------------

void UI_collections::OnCreate() {
  // Remembered so that Close can tell whether another cup was chosen while the screen was open.
  openedWithCup_ = User().currentSkin;
  for (auto& f : facebuttons)
    if (f) f->Init(this);
  // Also closes both popups and sets the tab colours, so the screen starts on the cup tab in a
  // known state.
  MoveTapCup();
  if (cupEarnStamp) cupEarnStamp->color = ResourceControl::colorWhiteZero;
  AttachToPopupLayer(gameObject());
  if (UI_circularSlide* s = slider.Get()) {
    // The carousel reports its nearest page every frame; the page's look follows a change.
    s->OnPageFocused = [self = Ref<UI_collections>(this)](int p) {
      if (!self) return;
      // The page is passed as an argument because focusdPage still holds the old one until the
      // next line.
      if (p != self->focusdPage) self->RefreshPageStatus(p);
      self->focusdPage = p;
    };
  }
  Show(touchLock, false);
  if (UIImage* l = layer.Get()) l->color.a = 0;
  for (auto* list : {&tier1, &tier2, &tier3, &tier4})
    for (auto& b : *list)
      if (b) b->parent = this;
  RefreshContentsStatus();
  Show(buyPopup, false);
}

void UI_collections::OnStart() {
  int page = 0;
  if (ResourceControl* res = ResourceControl::_instance)
    if (Cups* cup = res->GetCup(User().currentSkin.value_or(""))) page = cup->grade - 1;
  if (UI_circularSlide* s = slider.Get()) {
    page = std::clamp(page, 0, std::max(0, s->pageCount() - 1));
    // Grades count from 1 and pages from 0, so a current cup of grade 3 opens page 2. The clamp
    // keeps a grade beyond the last page, or below 1, on a page that exists.
    s->ForceToChapter(page);
    // Open on the page at once rather than sliding there.
    s->relatedPosition = -s->deltaPosition * static_cast<float>(page);
    s->UpdateCircularPosition();
  } else {
    page = 0;
  }
  // Called directly because the carousel's callback redraws only when the page differs from
  // focusdPage; a first page equal to it would otherwise keep its unset look.
  RefreshPageStatus(page);
}

void UI_collections::OnDestroy() {
  // The face animation loops without an end of its own, so it is stopped along with the screen.
  if (popupFaceAnim) popupFaceAnim.Stop();
}

// ---- pages and tabs -----------------------------------------------------------------------

void UI_collections::RefreshPageStatus(int _pagenumber) {
  // A page without a name leaves the old text standing; the dots below are still redrawn, and none
  // is picked out if the number matches none of them.
  if (UIText* t = tierText.Get(); t && _pagenumber >= 0 && _pagenumber < static_cast<int>(pageName.size()))
    t->text = pageName[static_cast<size_t>(_pagenumber)];
  for (size_t i = 0; i < dots.size(); ++i)
    Tint(dots[i].Get(), static_cast<int>(i) == _pagenumber ? dotSelectColor : ResourceControl::colorWhiteFull,
         kThemeTime);
  SetThemeColor(_pagenumber);
  RefreshDrawButton(_pagenumber);
}

void UI_collections::SetThemeColor(int _ind) {
  // An index without a colour set changes nothing, so currentTheme keeps the last theme that was
  // applied.
  if (_ind < 0 || _ind >= static_cast<int>(themeColorset.size())) return;
  const ColorSet& s = themeColorset[static_cast<size_t>(_ind)];
  Tint(gradeLabel.Get(), s.textcolor, kThemeTime);
  Tint(gradeLabelFrame.Get(), s.labelcolor, kThemeTime);
  Tint(bgFrame.Get(), s.bgcolor, kThemeTime);
  Tint(tabCupButton.Get(), s.bgcolor, kThemeTime);
  Tint(textCupButton.Get(), s.textcolor, kThemeTime);
  Tint(tabFaceButton.Get(), s.unselectBtnColor, kThemeTime);
  Tint(textFaceButton.Get(), s.unselectTextColor, kThemeTime);
  currentTheme = _ind;
}

// Uses the theme stored by SetThemeColor: the selected tab takes the background and text colours,
// the other one the unselected pair.
void UI_collections::TabLook(bool cupSelected) {
  if (currentTheme < 0 || currentTheme >= static_cast<int>(themeColorset.size())) return;
  const ColorSet& s = themeColorset[static_cast<size_t>(currentTheme)];
  Tint(cupSelected ? tabCupButton.Get() : tabFaceButton.Get(), s.bgcolor, kThemeTime);
  Tint(cupSelected ? textCupButton.Get() : textFaceButton.Get(), s.textcolor, kThemeTime);
  Tint(cupSelected ? tabFaceButton.Get() : tabCupButton.Get(), s.unselectBtnColor, kThemeTime);
  Tint(cupSelected ? textFaceButton.Get() : textCupButton.Get(), s.unselectTextColor, kThemeTime);
}

// Both popups are closed before the tabs change over, so a popup for a cup is not left open above
// the faces, or the reverse.
void UI_collections::MoveTapCup() {
  CloseBuyPopup();
  CloseFaceBuyPopup();
  Show(faceTab, false);
  Show(cupTab, true);
  TabLook(true);
}

void UI_collections::MoveTapFace() {
  CloseBuyPopup();
  CloseFaceBuyPopup();
  Show(cupTab, false);
  Show(faceTab, true);
  TabLook(false);
}

void UI_collections::RefreshContentsStatus() {
  // Redraws only the gold figure; the item buttons have their own refresh.
  if (UIText* t = goldText.Get()) TweenText(t, std::to_string(User().coins), kGoldTime);
}

void UI_collections::RefreshBUttons() {
  for (auto* list : {&tier1, &tier2, &tier3, &tier4})
    for (auto& b : *list)
      if (b) b->Refresh(0.3f);
}

// ---- the earn stamp -----------------------------------------------------------------------

void UI_collections::EarnStampAnim(UIImage* stamp) {
  if (!stamp) return;
  TweenColor(stamp, ResourceControl::colorWhiteFull, 0.2f);
  GameObject* o = &stamp->gameObject();
  // The stamp drops from ten times its size to 0.8 in 0.4 s and springs back to 1 in another 0.1
  // s, while the colour fades in during the first 0.2 s.
  o->transform.localScale = {10, 10};
  TweenScale(o, 0.8f, 0.4f).SetEase(Ease::InExpo).OnComplete([r = Ref<GameObject>(o)] {
    if (r) TweenScale(r.Get(), 1.0f, 0.1f).SetEase(Ease::OutExpo);
  });
}

// ---- the cup popup ------------------------------------------------------------------------

bool UI_collections::cupPopupOpen() const { return buyPopup && buyPopup->activeSelf(); }
bool UI_collections::facePopupOpen() const { return buyFacePopup && buyFacePopup->activeSelf(); }

// The cup and its button are stored before the refresh, which reads them. Closing the popup does
// not clear them.
void UI_collections::OpenCupPopup(Cups* _cup, UI_itemButton* _btn) {
  currentPopupCup = _cup;
  currentPopupBtn = _btn;
  Show(buyPopup, true);
  RefreshCurrentOpened();
}

void UI_collections::RefreshCurrentOpened() {
  Cups* cup = currentPopupCup;
  if (!cup) return;
  // v is the views so far and n the views needed. With 1 of 3 the popup shows "1 / 3" and the
  // buying hint; from 3 on it shows the owned hint, the stamp and two greyed buttons.
  const int v = User().HasSkin(cup->cupKey), n = cup->videocount;
  if (costGold) costGold->text = std::to_string(cup->goldCost);
  if (videoCount) videoCount->text = CountText(v, n);
  SetSprite(cupImage.Get(), cup->cupImage);
  // The title comes from the cup's own grade, not the focused page; a grade past the named pages
  // gives just " cup".
  const size_t page = static_cast<size_t>(std::max(0, cup->grade - 1));
  if (popupTitle) popupTitle->text = (page < pageName.size() ? pageName[page] : std::string()) + " cup";
  if (cupPopupHint) cupPopupHint->text = v >= n ? kOwnedHint : kBuyHint;
  ResourceControl* res = ResourceControl::_instance;
  if (v >= n) {
    EarnStampAnim(cupEarnStamp.Get());
    if (res) {
      // Only the picture changes here. The buttons can still be tapped, and the handlers turn down
      // an owned cup themselves.
      SetSprite(btnCostGold.Get(), res->disableBtnSpr);
      SetSprite(btnVideoShow.Get(), res->disableBtnSpr);
    }
  } else if (res) {
    // Gold that is short shows on the button; the tap checks it again.
    SetSprite(btnCostGold.Get(), User().coins < cup->goldCost ? res->disableBtnSpr : res->ableBtnSpr);
  }
}

void UI_collections::CloseBuyPopup() {
  if (cupEarnStamp) cupEarnStamp->color = ResourceControl::colorWhiteZero;
  if (ResourceControl* res = ResourceControl::_instance) {
    SetSprite(btnCostGold.Get(), res->ableBtnSpr);
    // Puts back the look for a cup not yet owned. RefreshCurrentOpened does not reset the video
    // button in that case, so without this line it would stay grey after an owned cup.
    SetSprite(btnVideoShow.Get(), res->ableBtnSpr);
  }
  Show(buyPopup, false);
}

void UI_collections::ShowVideoForCurrentCup() {
  Cups* cup = currentPopupCup;
  SocialControl* social = SocialControl::_instance;
  if (!cup || !social || User().HasSkin(cup->cupKey) >= cup->videocount) return;
  // The view is the player's even when the answer comes after the screen is gone.
  social->ShowRewarded([self = Ref<UI_collections>(this), key = cup->cupKey](bool rewarded) {
    if (!rewarded) return;
    User().AddSkinViewCount(key, 1);
    Save();
    if (!self) return;
    self->RefreshCurrentOpened();
    if (UI_itemButton* b = self->currentPopupBtn.Get()) {
      b->Refresh(0);
      b->RefreshKeysData();
    }
  });
}

void UI_collections::BuyCurrentCupByGold() {
  Cups* cup = currentPopupCup;
  if (!cup) return;
  const int v = User().HasSkin(cup->cupKey), n = cup->videocount;
  // Checked again at the tap because the button's sprite does not block it; this also keeps the
  // price from taking the coins below zero.
  if (v >= n || User().coins < cup->goldCost) return;
  User().AddCoins(-cup->goldCost);
  // Adds just the views still missing: a cup at 1 of 3 gets 2 more and stands at exactly 3.
  User().AddSkinViewCount(cup->cupKey, n - v);
  if (UI_itemButton* b = currentPopupBtn.Get()) {
    b->Refresh(0);
    b->RefreshKeysData();
  }
  // Saved after both the coins and the views have changed, so the price and the cup are written
  // together.
  Save();
  RefreshCurrentOpened();
  RefreshContentsStatus();
  RefreshDrawButton(focusdPage);
}

// ---- the face popup -----------------------------------------------------------------------

void UI_collections::OpenFacePopup(Faces* _face, UI_faceButton* _btn) {
  // Works like the cup popup with its own pair of fields, so the two popups do not overwrite each
  // other's item.
  currentPopupFace = _face;
  currentFacePopupBtn = _btn;
  Show(buyFacePopup, true);
  RefreshCurrentFaceOpened();
}

void UI_collections::RefreshCurrentFaceOpened() {
  Faces* face = currentPopupFace;
  if (!face) return;
  const int v = User().HasFace(face->faceId), n = face->videocount;
  if (costFaceGold) costFaceGold->text = std::to_string(face->goldCost);
  if (videoFaceCount) videoFaceCount->text = CountText(v, n);
  if (facePopupTitle) facePopupTitle->text = "Face";
  if (facePopupHint) facePopupHint->text = v >= n ? kOwnedHint : kBuyHint;
  animState = "cupFaceBasic";
  currentFaceFrame = 0;
  ResourceControl* res = ResourceControl::_instance;
  Faces* fresh = res ? res->GetFace(face->faceId) : nullptr;
  // The sprites come from a new catalogue lookup by id. If the face is not found, the list is
  // empty and the animation leaves the picture alone.
  currentFaceSprite = fresh ? fresh->GetSprites(animState) : std::vector<Sprite>{};
  // The old loop must stop before a new one starts. This refresh also runs after a purchase or a
  // video, and two loops would advance the same frame counter.
  if (popupFaceAnim) popupFaceAnim.Stop();
  popupFaceAnim = StartRoutine(FaceAnimation());
  if (v >= n) {
    EarnStampAnim(faceEarnStamp.Get());
    if (res) {
      SetSprite(btnFaceCostGold.Get(), res->disableBtnSpr);
      SetSprite(btnFaceVideoShow.Get(), res->disableBtnSpr);
    }
  } else if (res) {
    SetSprite(btnFaceCostGold.Get(), User().coins < face->goldCost ? res->disableBtnSpr : res->ableBtnSpr);
  }
}

Routine UI_collections::FaceAnimation() {
  for (;;) {
    animStack += scene().time.deltaTime;
    if (animStack >= 0.1f) {
      // The time left over is dropped, so a step lasts at least 0.1 s: with frames of 0.03 s the
      // picture changes every fourth frame, after 0.12 s.
      animStack = 0;
      if (!currentFaceSprite.empty()) {
        ++currentFaceFrame;
        // The counter moves before the sprite is set, so after a restart sprite 1 comes first and
        // sprite 0 follows the wrap. A single sprite wraps to 0 each time.
        if (currentFaceFrame >= static_cast<int>(currentFaceSprite.size())) currentFaceFrame = 0;
        SetSprite(faceImage.Get(), currentFaceSprite[static_cast<size_t>(currentFaceFrame)]);
      }
    }
    co_await NextFrame();
  }
}

void UI_collections::CloseFaceBuyPopup() {
  // Hiding the popup does not end the routine here, so it is stopped explicitly.
  if (popupFaceAnim) popupFaceAnim.Stop();
  if (faceEarnStamp) faceEarnStamp->color = ResourceControl::colorWhiteZero;
  if (ResourceControl* res = ResourceControl::_instance) {
    SetSprite(btnFaceCostGold.Get(), res->ableBtnSpr);
    SetSprite(btnFaceVideoShow.Get(), res->ableBtnSpr);
  }
  Show(buyFacePopup, false);
}

void UI_collections::ShowVideoForCurrentFace() {
  Faces* face = currentPopupFace;
  SocialControl* social = SocialControl::_instance;
  if (!face || !social || User().HasFace(face->faceId) >= face->videocount) return;
  social->ShowRewarded([self = Ref<UI_collections>(this), key = face->faceId](bool rewarded) {
    if (!rewarded) return;
    User().AddFaceViewCount(key, 1);
    // Counted and saved before the check on the screen, so a reward is kept even if the screen
    // closed during the video.
    Save();
    if (!self) return;
    if (UI_faceButton* b = self->currentFacePopupBtn.Get()) b->RefreshData();
    self->RefreshCurrentFaceOpened();
  });
}

void UI_collections::BuyCurrentFaceByGold() {
  Faces* face = currentPopupFace;
  if (!face) return;
  const int v = User().HasFace(face->faceId), n = face->videocount;
  // Refuses a face that is already owned or costs more than the player has, before any coins are
  // taken.
  if (v >= n || User().coins < face->goldCost) return;
  User().AddCoins(-face->goldCost);
  User().AddFaceViewCount(face->faceId, n);
  Save();
  if (UI_faceButton* b = currentFacePopupBtn.Get()) b->RefreshData();
  RefreshCurrentFaceOpened();
  RefreshContentsStatus();
}

// ---- free gold ----------------------------------------------------------------------------

void UI_collections::OnVideoButton() {
  // The reward can arrive after the screen has closed; then there is nothing to redraw and the
  // callback returns.
  ShowFreeGoldVideo("Freecoins_Collection", kFreeGold, [self = Ref<UI_collections>(this)] {
    if (!self) return;
    self->RefreshContentsStatus();
    self->RefreshDrawButton(self->focusdPage);
  });
}

// ---- leaving ------------------------------------------------------------------------------

void UI_collections::Close() {
  // The cup chosen here is kept even when nothing else saves before the game ends.
  if (User().currentSkin != openedWithCup_) Save();
  // The stage list under the screen shows the gold spent or earned here.
  if (UIControl* ui = UIControl::_instance)
    if (GameObject* list = ui->stageList.Get())
      if (auto* stages = list->GetComponent<UI_stageList>()) stages->Refresh();
  // Comes last, after the save and the stage list's refresh, as it takes down the object this
  // method runs on.
  scene().Destroy(&gameObject());
}

void UI_collections::Back() {
  // Ignored while a draw is running. Otherwise one press undoes one layer: an open popup closes
  // first, and only the next press leaves the screen.
  if (drawing()) return;
  if (facePopupOpen())
    CloseFaceBuyPopup();
  else if (cupPopupOpen())
    CloseBuyPopup();
  else
    Close();
}

}  // namespace bf
