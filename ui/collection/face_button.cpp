/*
 * Draws one face and handles its tap, working out ownership afresh from the user's count and the
 * catalogue whenever it is needed. Init comes first, since it sets the parent whose colours and
 * popup the other methods use. CheckAndSetAnim stores a frame list and Update steps through it. A
 * tap may swap in a reaction, and ReturnToBasic later calls RefreshData to put back the look that
 * fits.
 */
#include "ui/collection/face_button.h"

#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "ui/collection/collection.h"

namespace bf {

namespace {

UserData& User() { return DataControl::USER_DATA; }

void Save() {
  if (DataControl* data = DataControl::_instance) data->WriteUserData();
}

}  // namespace

void UI_faceButton::RemapRefs(const RefRemap& m) {
  eye.Remap(m);
  videoCount.Remap(m);
  selectFrame.Remap(m);
  button.Remap(m);
  parent.Remap(m);
}

Faces* UI_faceButton::face() const {
  ResourceControl* res = ResourceControl::_instance;
  return res ? res->GetFace(faceKey) : nullptr;
}

int UI_faceButton::ViewCount() const { return User().HasFace(faceKey); }
int UI_faceButton::NeededCount() const {
  const Faces* f = face();
  return f ? f->videocount : 0;
}
// Without a catalogue entry the needed count is 0, which a count of 0 would already meet; the
// face() test keeps an unknown face from passing as owned.
bool UI_faceButton::IsOwned() const { return face() && ViewCount() >= NeededCount(); }

void UI_faceButton::Init(UI_collections* _parent) {
  parent = _parent;
  if (User().currentFace.value_or("") == faceKey)
    SetAsSelected();
  else
    Unselect();
  if (GameObject* b = gameObject().Find("Button")) button = b->GetComponent<UIImage>();
  RefreshData();
}

void UI_faceButton::RefreshData() {
  UI_collections* screen = parent.Get();
  const Faces* f = face();
  if (IsOwned()) {
    CheckAndSetAnim("cupFaceBasic");
    if (videoCount) videoCount->gameObject().SetActive(false);
    if (button && screen) button->color = screen->buttonAvailableColor;
    return;
  }
  if (UIText* t = videoCount.Get()) {
    t->gameObject().SetActive(true);
    const Color c = !screen ? Color::White() : ViewCount() <= 0 ? screen->videoNumberUnseen : screen->videoNumberSeen;
    t->color = c;
    if (t->gameObject().childCount() > 0)
      if (auto* icon = t->gameObject().GetChild(0)->GetComponent<UIImage>()) icon->color = c;
    t->text = std::to_string(ViewCount()) + " / " + std::to_string(NeededCount());
  }
  if (eye && f) {
    const std::vector<Sprite>& basic = f->GetSprites("cupFaceBasic");
    if (!basic.empty()) eye->sprite = basic.front();
  }
  // Stops Update, which would otherwise go on drawing a reaction's frames over the still picture
  // set above.
  isAnimSet = false;
  if (button && screen) button->color = screen->buttonUnavailableColor;
}

void UI_faceButton::CheckAndSetAnim(const std::string& _animkey) {
  animState = _animkey;
  currentFaceFrame = 0;
  isAnimSet = true;
  const Faces* f = face();
  currentFaceSprite = f ? f->GetSprites(_animkey) : std::vector<Sprite>{};
}

void UI_faceButton::Update() {
  if (!isAnimSet) return;
  animStack += scene().time.deltaTime;
  if (animStack < kFrameTime) return;
  animStack = 0;
  if (currentFaceSprite.empty()) return;
  ++currentFaceFrame;
  if (currentFaceFrame >= static_cast<int>(currentFaceSprite.size())) currentFaceFrame = 0;
  if (eye) eye->sprite = currentFaceSprite[static_cast<size_t>(currentFaceFrame)];
}

void UI_faceButton::Unselect() {
  if (selectFrame) selectFrame->color = ResourceControl::colorWhiteZero;
}

void UI_faceButton::SetAsSelected() {
  // The old face is cleared before the new one is lit, so tapping the current face again still
  // leaves its frame on.
  if (UI_faceButton* old = selected.Get()) old->Unselect();
  selected = this;
  if (selectFrame) selectFrame->color = ResourceControl::colorWhiteFull;
}

void UI_faceButton::React() {
  if (!faceAnims.empty()) {
    const int i = scene().random.Range(0, static_cast<int>(faceAnims.size()));
    CheckAndSetAnim(faceAnims[static_cast<size_t>(i)]);
  }
  // A second tap drops the first one's timer, which would cut the new reaction short.
  if (returnTobasicTimer) returnTobasicTimer.Stop();
}

void UI_faceButton::Select() {
  const bool owned = IsOwned();
  // For a face needing 3 views, a count of 1 or 2 opens the popup without a reaction, 0 only
  // reacts, and 3 reacts and becomes current.
  if (!owned && ViewCount() >= 1) {
    if (UI_collections* screen = parent.Get()) screen->OpenFacePopup(face(), this);
    return;
  }
  React();
  if (owned) {
    User().currentFace = faceKey;
    Save();
    SetAsSelected();
  }
  returnTobasicTimer = StartRoutine(ReturnToBasic());
}

Routine UI_faceButton::ReturnToBasic() {
  co_await WaitSeconds(kReactionTime);
  RefreshData();
}

}  // namespace bf
