/*
 * Runs one cup cell of the collection: its picture or silhouette, its view count, its selection
 * ring and its part in the draw. Ownership is not stored here but worked out from the user's view
 * count against the cup's videocount, while isAvailable remembers the last state shown. OnCreate
 * finds the parts and sets the first look, then OnStart adds the effect and connects the input. A
 * tap ends in OnSelect, which makes an owned cup current or previews a locked one. After the user
 * data changes, Refresh or RefreshKeysData must run to bring the cell up to date.
 */
#include "ui/collection/cup_button.h"

#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "ui/collection/collection.h"
#include "ui/hud/screen_fit.h"
#include "ui/kit/circular_slide.h"

namespace bf {

namespace {

UserData& User() { return DataControl::USER_DATA; }

// At once, or as a colour tween over `time`.
void SetColor(UIGraphic* g, Color c, float time) {
  if (!g) return;
  // A tween still under way would write over a colour set directly, so it is ended first.
  if (time <= 0) {
    KillTweens(g);
    g->color = c;
  } else {
    TweenColor(g, c, time);
  }
}

// Relies on the layout adding the icon as the text's first child. Gives null when there is no
// text, no child or no image on it, so callers test the result.
UIImage* CountIcon(UIText* text) {
  if (!text || text->gameObject().childCount() == 0) return nullptr;
  return text->gameObject().GetChild(0)->GetComponent<UIImage>();
}

std::string CountText(int v, int n) { return std::to_string(v) + " / " + std::to_string(n); }

}  // namespace

// Lets a copied cell point at its own parts and not at those it was copied from. A new Ref field
// needs a line here.
void UI_itemButton::RemapRefs(const RefRemap& m) {
  inputHandle.Remap(m);
  button.Remap(m);
  selector.Remap(m);
  cupIcon.Remap(m);
  locker.Remap(m);
  blind.Remap(m);
  parent.Remap(m);
  effect.Remap(m);
  keysdata.Remap(m);
}

int UI_itemButton::ViewCount() const { return User().HasSkin(cupKey); }
// A missing cup or a negative videocount counts as 0, so the text never shows a negative goal.
int UI_itemButton::NeededCount() const { return cup && cup->videocount > 0 ? cup->videocount : 0; }
// With videocount 3, two views are not enough and three are. A negative videocount means views can
// never make the cup owned, and neither can a missing catalogue entry.
bool UI_itemButton::IsOwned() const { return cup && cup->videocount >= 0 && ViewCount() >= cup->videocount; }
bool UI_itemButton::IsCurrent() const { return User().currentSkin.value_or("") == cupKey; }

void UI_itemButton::OnCreate() {
  GameObject& self = gameObject();
  if (GameObject* shade = self.Find("Shade")) scene().Destroy(shade);
  if (locker) scene().Destroy(&locker->gameObject());
  if (GameObject* b = self.Find("Button")) {
    button = b->GetComponent<UIImage>();
    inputHandle = b->GetComponent<UI_customInputHandle>();
  }
  if (ResourceControl* res = ResourceControl::_instance) cup = res->GetCup(cupKey);
  if (GameObject* t = self.Find("Text")) keysdata = t->GetComponent<UIText>();
  if (UIImage* icon = cupIcon.Get()) {
    // The layout position is kept because a locked picture is raised by kLockedLift from it, while
    // an owned one, whose count is hidden, moves to the centre.
    iconHome_ = icon->rectTransform()->anchoredPosition();
    if (cup) {
      if (!IsOwned()) {
        icon->sprite = cup->cupSiluette;
        icon->rectTransform()->SetAnchoredPosition(iconHome_ + Vec2{0, kLockedLift});
      } else {
        icon->sprite = cup->cupImage;
        icon->rectTransform()->SetAnchoredPosition({0, 0});
      }
    }
  }
  if (UIText* t = keysdata.Get()) {
    t->gameObject().SetActive(!IsOwned());
    t->text = CountText(ViewCount(), NeededCount());
    t->rectTransform()->SetAnchoredPosition(kCountPos);
    t->fontSize = kCountFont;
    if (UIImage* i = CountIcon(t)) {
      i->rectTransform()->sizeDelta = dSize;
      i->rectTransform()->SetAnchoredPosition(dPos);
    }
  }
  // Time 0 sets isAvailable and the colours at once. It also keeps an already owned cup from being
  // selected just because the screen opened.
  Refresh(0);
}

void UI_itemButton::OnStart() { StartRoutine(StartSteps()); }

Routine UI_itemButton::StartSteps() {
  UI_collections* screen = parent.Get();
  if (cup && cup->grade >= 3 && screen && !screen->legend_particles.empty()) {
    const auto& looks = screen->legend_particles;
    // A negative cupId counts as 0 and larger ones wrap round: with 5 looks, cupId 7 gets look 2.
    const size_t at = static_cast<size_t>(cup->cupId < 0 ? 0 : cup->cupId) % looks.size();
    GameObject* fx = scene().Instantiate(looks[at], &gameObject());
    // Behind the picture, over the button's face.
    if (cupIcon) fx->SetSiblingIndex(cupIcon->gameObject().GetSiblingIndex());
    fx->SetActive(false);
    effect = fx;
  }
  const Color count = ViewCount() <= 0 && screen ? screen->videoNumberUnseen
                      : screen                   ? screen->videoNumberSeen
                                                 : Color::White();
  if (UIText* t = keysdata.Get()) {
    t->color = count;
    if (UIImage* i = CountIcon(t)) i->color = count;
  }
  Ref<UI_itemButton> self(this);
  if (UI_customInputHandle* relay = inputHandle.Get()) {
    relay->onButtonDown = [self] {
      if (self && self->parent && self->parent->slider) self->parent->slider->OnPointerDownHandle();
    };
    // The carousel hears of the release first and reports whether it was a drag, so a swipe that
    // starts on a cup turns the page without selecting it.
    relay->onButtonUp = [self] {
      if (!self) return;
      const bool dragged = self->parent && self->parent->slider && self->parent->slider->OnPointerUpHandle(true);
      if (!dragged) self->OnSelect();
    };
  }
  co_await EndOfFrame();
  ShowEffect(IsOwned());
}

void UI_itemButton::ShowEffect(bool on) {
  if (GameObject* fx = effect.Get()) fx->SetActive(on);
}

void UI_itemButton::PaintButton() {
  UI_collections* screen = parent.Get();
  if (!screen || !button) return;
  KillTweens(button.Get());
  button->color = isAvailable ? screen->buttonAvailableColor : screen->buttonUnavailableColor;
}

void UI_itemButton::Refresh(float _animTime) {
  const bool owned = IsOwned();
  if (owned) {
    const bool wasAvailable = isAvailable;
    SetColor(cupIcon.Get(), ResourceControl::colorWhiteFull, _animTime);
    // Must be set before OnSelect below, which would otherwise treat the cup as locked. It also
    // stops a repeated Refresh from selecting the cup a second time.
    isAvailable = true;
    if (_animTime > 0 && !wasAvailable) {
      // Just turned owned (the draw): it becomes the current cup, with a pop.
      OnSelect();
      if (UIImage* icon = cupIcon.Get()) {
        GameObject* o = &icon->gameObject();
        TweenScale(o, kPopScale, 0.2f).OnComplete([r = Ref<GameObject>(o)] {
          if (r) TweenScale(r.Get(), 1.0f, 0.2f);
        });
      }
    } else {
      SetColor(selector.Get(), IsCurrent() ? ResourceControl::colorWhiteFull : ResourceControl::colorWhiteZero,
               _animTime);
    }
  } else {
    isAvailable = false;
    SetColor(cupIcon.Get(), ResourceControl::colorWhiteFull, _animTime);
    SetColor(selector.Get(), ResourceControl::colorWhiteZero, _animTime);
  }
  PaintButton();
}

void UI_itemButton::RefreshKeysData() {
  // Stopping the preview means its closing steps never run, so the silhouette and the effect are
  // put right further down.
  if (showsec) showsec.Stop();
  showsec = RoutineHandle();
  UI_collections* screen = parent.Get();
  if (UIText* t = keysdata.Get()) {
    t->text = CountText(ViewCount(), NeededCount());
    if (screen) {
      t->color = screen->videoNumberSeen;
      if (UIImage* i = CountIcon(t)) i->color = screen->videoNumberSeen;
    }
  }
  if (IsOwned()) {
    if (keysdata) keysdata->gameObject().SetActive(false);
    if (UIImage* icon = cupIcon.Get(); icon && cup) {
      icon->sprite = cup->cupImage;
      icon->rectTransform()->SetAnchoredPosition({0, 0});
    }
    // Marks the cup available without selecting it, so a later timed Refresh sees no change and
    // neither selects nor pops it.
    isAvailable = true;
  } else if (cupIcon && cup) {
    cupIcon->sprite = cup->cupSiluette;  // a preview cut short ends here too
  }
  // An owned top-grade cup keeps its effect; one not owned shows it only in a preview.
  ShowEffect(IsOwned());
  PaintButton();
}

void UI_itemButton::OnSelect() {
  if (isAvailable) {
    User().currentSkin = cupKey;
    if (UI_collections* screen = parent.Get()) screen->RefreshBUttons();
    return;
  }
  if (showsec) return;
  // A cup with no views yet gives only the short preview. From the first view on, the buy popup
  // opens as well.
  if (ViewCount() >= 1)
    if (UI_collections* screen = parent.Get()) screen->OpenCupPopup(cup, this);
  showsec = StartRoutine(ShowFor1Sec());
}

Routine UI_itemButton::ShowFor1Sec() {
  if (cupIcon && cup) cupIcon->sprite = cup->cupImage;
  ShowEffect(true);
  co_await WaitSeconds(kPreviewTime);
  if (cupIcon && cup) cupIcon->sprite = cup->cupSiluette;
  ShowEffect(false);
  // OnSelect ignores taps while this handle is set, so it must be cleared for the next preview to
  // start.
  showsec = RoutineHandle();
}

void UI_itemButton::SetBlind() {
  if (UIImage* b = blind.Get()) TweenColor(b, Color{0, 0, 0, 0.6f}, 0.3f);
  SetColor(selector.Get(), ResourceControl::colorWhiteZero, 0);
}

void UI_itemButton::SelectFrameBlink() {
  ++flashes_;
  if (UIImage* s = selector.Get()) {
    // Going through SetColor ends the fade of an earlier flash, so each flash starts from full
    // brightness.
    SetColor(s, ResourceControl::colorWhiteFull, 0);
    TweenColor(s, ResourceControl::colorWhiteZero, 0.3f);
  }
}

void UI_itemButton::ReleaseBlind() {
  if (UIImage* b = blind.Get()) TweenColor(b, ResourceControl::colorBlackZero, 0.3f);
  // SetBlind cleared the ring whatever the cup was, so the current cup gets it back here and any
  // flash left on the others is cut off.
  if (IsCurrent())
    SetColor(selector.Get(), ResourceControl::colorWhiteFull, 0.3f);
  else
    SetColor(selector.Get(), ResourceControl::colorWhiteZero, 0);
}

}  // namespace bf
