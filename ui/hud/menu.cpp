// The HUD controller's menus: option groups, sound and vibration, the screen flow between
// stage list, start overlay and play, the endless-mode lock, the result screens and the mode
// switch between normal and endless stages.
#include <algorithm>
#include <string>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/platform/device.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/game_control.h"
#include "game/sound_control.h"
#include "services/social_control.h"
#include "ui/hud/ui_control.h"
#include "ui/hud/stage_list.h"
#include "ui/kit/art.h"
#include "ui/results/endless_result.h"
#include "ui/results/stage_clear.h"

namespace bf {

namespace {
// The saved data is a static member, so it can be read and changed even when no DataControl
// exists; changes stay in memory until Save runs.
UserData& User() { return DataControl::USER_DATA; }
// Without a DataControl nothing is written and the caller is not told.
void Save() {
  if (DataControl* data = DataControl::_instance) data->WriteUserData();
}
std::string Flag(bool v) { return v ? "true" : "false"; }
// Zero without a ResourceControl, so a loop over the stages simply does not run.
int StageCount() {
  ResourceControl* res = ResourceControl::_instance;
  return res ? static_cast<int>(res->stageList.size()) : 0;
}
void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

// ---- option groups ----------------------------------------------------------------------------

namespace {
// A fold or unfold replaces the one still running: an old fold finishing late would shrink
// buttons that were opened again meanwhile.
void StopFolding(UIImage* b) {
  // A fold runs two tweens on different targets, the colour on the image and the height on its
  // rect, so both have to be stopped.
  KillTweens(b);
  if (RectTransform* rt = b->rectTransform()) KillTweens(rt);
}
}  // namespace

// Buttons and heights pair up by index and the shorter list ends the loop: with four buttons and
// three heights the fourth is left as it is.
void UIControl::Unfold(const std::vector<Ref<UIImage>>& group, const std::vector<float>& pos) {
  for (size_t i = 0; i < group.size() && i < pos.size(); ++i) {
    UIImage* b = group[i].Get();
    if (!b) continue;
    StopFolding(b);
    // Fold ends by scaling the button to zero, so the scale has to come back first, or the button
    // would slide and fade in at no size.
    b->gameObject().transform.localScale = {1, 1};
    if (RectTransform* rt = b->rectTransform()) TweenAnchoredY(rt, pos[i], kFoldTime).SetEase(Ease::InExpo);
    TweenColor(b, ResourceControl::colorWhiteFull, kFoldTime);
  }
}

void UIControl::Fold(const std::vector<Ref<UIImage>>& group, float y) {
  for (const auto& ref : group) {
    UIImage* b = ref.Get();
    if (!b) continue;
    StopFolding(b);
    if (RectTransform* rt = b->rectTransform()) TweenAnchoredY(rt, y, kFoldTime).SetEase(Ease::OutExpo);
    // The scale drops to zero only once the fade is over, so the button stays visible on its way.
    // The callback holds a Ref and tests it, since the button may be gone by then.
    TweenColor(b, ResourceControl::colorWhiteZero, kFoldTime).OnComplete([button = Ref<UIImage>(b)] {
      if (button) button->gameObject().transform.localScale = {0, 0};
    });
  }
}

// Acts as a toggle on the caller's own flag. This function only ever sets the flag, so the hide
// method passed in must clear it; otherwise each later press would fold again and the group could
// never reopen.
void UIControl::Unfold(bool& shown, const std::vector<Ref<UIImage>>& group, const std::vector<float>& pos,
                       void (UIControl::*hide)()) {
  if (shown) {
    (this->*hide)();  // a second press folds the group back
    return;
  }
  shown = true;
  Unfold(group, pos);
}

void UIControl::ShowOption() {
  Entry e(*this, "ShowOption()");
  const bool unfolding = !isShown2;
  Unfold(isShown2, ingameToggles2, ingamePos2, &UIControl::HideOption);
  // The consent toggle is not part of ingameToggles2 and has its own height. It needs no handling
  // on a folding press, because HideOption has already folded it.
  if (unfolding && consentToggle) Unfold({consentToggle}, {kConsentY});
  // By now isShown2 holds the new state: true after unfolding, false when the press went through
  // HideOption.
  ShadeList(isShown2);
}

void UIControl::HideOption() {
  Entry e(*this, "HideOption()");
  isShown2 = false;
  Fold(ingameToggles2, kFoldedY2);
  if (consentToggle) Fold({consentToggle}, kFoldedY2);
  ShadeList(false);
}

// Touches switch at once while the colour takes kFoldTime: the shade catches presses from the
// start of unfolding and lets them through as soon as folding begins, though it is still fading.
void UIControl::ShadeList(bool on) {
  UIImage* shade = optionsShade.Get();
  if (!shade) return;
  KillTweens(shade);
  shade->raycastTarget = on;
  TweenColor(shade, hudcolor::kShade.WithAlpha(on ? hudcolor::kShade.a : 0), kFoldTime);
}

// This group has its own flag, isShown, apart from the isShown2 of ShowOption, so the two groups
// open and close independently.
void UIControl::ShowOptionIngame() {
  Entry e(*this, "ShowOptionIngame()");
  Unfold(isShown, ingameToggles, ingamePos, &UIControl::HideOptionIngame);
}

void UIControl::HideOptionIngame() {
  Entry e(*this, "HideOptionIngame()");
  isShown = false;
  Fold(ingameToggles, kFoldedY);
}

// ---- settings -----------------------------------------------------------------------------------

void UIControl::ToggleSound() {
  Entry e(*this, "ToggleSound()");
  // The flag has to flip before RefreshSystemstate, which reads it to pick the icons and to mute
  // or unmute.
  User().soundOff = !User().soundOff;
  Vibe(kHapticMediumImpact);
  Save();
  RefreshSystemstate();
}

void UIControl::ToggleVibe() {
  Entry e(*this, "ToggleVibe()");
  if (appVersion == kDeveloperVersion) GetAllCup();
  // Flipped before Vibe, which checks the same flag: switching vibration on is answered with a
  // buzz, switching it off is silent.
  User().vibeOn = !User().vibeOn;
  Vibe(kHapticMediumImpact);
  Save();
  RefreshSystemstate();
}

void UIControl::ToggleConsent() {
  Entry e(*this, "ToggleConsent()");
  // The consent lives in SocialControl, not in the user data, so there is no Save here; the
  // refresh below reads the value back from there.
  if (SocialControl* social = SocialControl::_instance) social->ChangeConsent(!social->gdprConsent);
  Vibe(kHapticMediumImpact);
  RefreshSystemstate();
}

// Only the light and medium types do something; any other value is ignored.
void UIControl::Vibe(int _type) {
  Entry e(*this, "Vibe(" + std::to_string(_type) + ")");
  Device& device = scene().GetService<Device>();
  if (!device.hapticsSupported || !User().vibeOn) return;
  if (_type == kHapticLightImpact) device.HapticLight();
  if (_type == kHapticMediumImpact) device.HapticMedium();
}

// Depends on the player's setting alone; unlike Vibe it does not ask for hapticsSupported, and it
// uses Vibrate instead of the haptic calls.
void UIControl::HardVibe() {
  Entry e(*this, "HardVibe()");
  if (User().vibeOn) scene().GetService<Device>().Vibrate();
}

// Applies the settings as well as drawing them: the actual muting happens here, so a change to
// soundOff is heard only after this call. Without a SocialControl, consent shows as off.
void UIControl::RefreshSystemstate() {
  Entry e(*this, "RefreshSystemstate()");
  for (auto& icon : vibeIcon)
    if (icon) icon->sprite = User().vibeOn ? vibeOnSprite : vibeOffSprite;
  const bool off = User().soundOff;
  for (auto& icon : soundIcon)
    if (icon) icon->sprite = off ? soundOffSprite : soundOnSprite;
  if (off)
    SoundControl::MuteAllSource();
  else
    SoundControl::UnMuteAllSource();
  const bool consent = SocialControl::_instance && SocialControl::_instance->gdprConsent;
  if (consentIcon) consentIcon->sprite = consent ? consentOnSprite : consentOffSprite;
  if (consentLabel) consentLabel->text = consent ? "personal ads: on" : "personal ads: off";
}

void UIControl::GetAllCup() {
  Entry e(*this, "GetAllCup()");
  if (DataControl* data = DataControl::_instance)
    for (const CupData& c : data->cupDatas) User().AddSkinViewCount(c.cupKey, 100);
  if (ResourceControl* res = ResourceControl::_instance)
    for (const Faces& f : res->faceData) User().AddFaceViewCount(f.faceId, 100);
  Save();
}

// ---- screen flow --------------------------------------------------------------------------------

void UIControl::ShowStageList() {
  Entry e(*this, "ShowStageList()");
  if (infinityRecord) infinityRecord->text = FormatF1(User().infinityRecord) + "m";
  // RefreshLocker writes this text again, so while endless mode is shut the player sees its hint
  // and not the record.
  RefreshLocker();
  HideOptionIngame();
  HideOption();
  Show(stageList, true);
  if (stageList)
    if (auto* list = stageList->GetComponent<UI_stageList>()) list->Refresh();
}

void UIControl::HideStageList() {
  Entry e(*this, "HideStageList()");
  HideOption();
  HideOptionIngame();
  Show(stageList, false);
}

// Opens the stage list and starts no play; GameStart is called from Replay and StartInfiniteMode.
void UIControl::StartGame() {
  Entry e(*this, "StartGame()");
  ShowStageList();
  HideOptionIngame();
  HideOption();
}

// Changes only the HUD: unlike Replay it neither sets a stage nor calls GameStart.
void UIControl::NextGame() {
  Entry e(*this, "NextGame()");
  HideOptionIngame();
  HideGamestarter();
  HideOption();
}

void UIControl::Out() {
  Entry e(*this, "Out()");
  if (User().lastTryStage >= GameControl::kFirstAdStage)
    if (SocialControl* social = SocialControl::_instance) social->ShowInterstitial();
  ShowStageList();
  // Sets the last tried stage up again without GameStart, so it does not start from here.
  if (GameControl* gc = GameControl::_instance) gc->SetStage(User().lastTryStage);
}

void UIControl::Replay() {
  Entry e(*this, "Replay()");
  if (User().lastTryStage >= GameControl::kFirstAdStage)
    if (SocialControl* social = SocialControl::_instance) social->ShowInterstitial();
  GameControl* gc = GameControl::_instance;
  // The stage is set first, then the overlay gives way to the in-play GUI, and only then does play
  // start.
  if (gc) gc->SetStage(User().lastTryStage);
  HideGamestarter();
  if (gc) gc->GameStart();
}

void UIControl::ShowGamestarter() {
  Entry e(*this, "ShowGamestarter()");
  if (GameObject* list = stageListParent.Get()) {
    // Counting down keeps the remaining indices valid even if a child leaves the list at once. The
    // test before the decrement suits the unsigned index: three children give 2, 1, 0, and none
    // gives no pass.
    for (size_t i = list->childCount(); i-- > 0;) scene().Destroy(list->GetChild(i));
    if (stageListUIPrefab.build)
      for (int i = 0; i < StageCount(); ++i) {
        GameObject* entry = scene().Instantiate(stageListUIPrefab, list);
        entry->SetParent(list, false);
        if (auto* move = entry->GetComponent<UI_stageMove>()) move->SetStage(i);
      }
  }
  // The in-play GUI and the start overlay trade places; HideGamestarter makes the opposite swap.
  Show(ingameGUI, false);
  Show(gameStarter, true);
}

void UIControl::HideGamestarter() {
  Entry e(*this, "HideGamestarter()");
  Show(gameStarter, false);
  Show(ingameGUI, true);
}

// ---- endless mode -------------------------------------------------------------------------------

namespace {

// The stage, as the player counts them, from which endless mode opens.
int InfinityLevel() {
  ResourceControl* res = ResourceControl::_instance;
  return res ? res->INFINITY_MODE_ENTER_LEVEL : UIControl::kDefaultInfinityLevel;
}

}  // namespace

// lastTryStage counts from 0 and the level from 1: for level 20 the last tried stage must be 19 or
// more. It follows the last choice, not the best progress, so picking an earlier stage shuts the
// mode again.
bool UIControl::IsInfiniteModeOpen() const { return User().lastTryStage >= InfinityLevel() - 1; }

void UIControl::RefreshLocker() {
  Entry e(*this, "RefreshLocker()");
  const bool open = IsInfiniteModeOpen();
  if (infButton) infButton->sprite = open ? infAvailable : infUnavailable;
  if (infTitle) {
    infTitle->sprite = open ? infTitleAvailable : infTitleUnavailable;
    if (RectTransform* rt = infTitle->rectTransform())
      rt->SetAnchoredPosition(open ? infAvailableTextPos : infUnavailableTextPos);
  }
  Show(locker, !open);
  if (infinityRecord) {
    // Shut again after an earlier stage was chosen: "reach" would tell a player who has
    // reached it a condition already met.
    const bool reached = User().GetProgress(InfinityLevel() - 1) >= 0;
    const std::string level = std::to_string(InfinityLevel());
    // With level 20: open shows the record, such as "35.0m"; shut with progress on index 19 shows
    // "pick stage 20+"; shut without it shows "reach stage 20".
    infinityRecord->text = open      ? FormatF1(User().infinityRecord) + "m"
                           : reached ? "pick stage " + level + "+"
                                     : "reach stage " + level;
    infinityRecord->color = open ? ResourceControl::colorWhiteFull : infTextColorUnAvailable;
  }
}

void UIControl::StartInfiniteMode() {
  Entry e(*this, "StartInfiniteMode()");
  // The lock is checked here too, so a press on the shut button changes nothing.
  if (!IsInfiniteModeOpen()) return;
  GameControl* gc = GameControl::_instance;
  if (gc) gc->SetInfiniteStage();
  HideGamestarter();
  HideStageList();
  if (gc) gc->GameStart();
}

void UIControl::SetToInfiniteMode() {
  Entry e(*this, "SetToInfiniteMode()");
  for (auto& o : toggleUI) Show(o, false);
  Show(goldIngame, true);
  // The coin count is copied into the text at the switch; this line does not follow later changes.
  if (goldIngameText) goldIngameText->text = std::to_string(User().coins);
}

void UIControl::SetToNormalMode() {
  Entry e(*this, "SetToNormalMode()");
  for (auto& o : toggleUI) Show(o, true);
  // Cleared so that the text of an endless run does not carry over into a normal stage.
  infiniteModeHeight = "";
  Show(goldIngame, false);
}

// ---- result screens, collection, gift box ---------------------------------------------------------

GameObject* UIControl::OpenPopup(const Template& t) {
  // A template without a build function gives null, so callers that use the screen must test for
  // it.
  if (!t.build) return nullptr;
  return scene().Instantiate(t, popupParent.Get());
}

void UIControl::ShowNext(bool _isKeyEarned, bool _videoChance, int _starEarned, int _oldstar) {
  Entry e(*this, "ShowNext(" + Flag(_isKeyEarned) + "," + Flag(_videoChance) + "," + std::to_string(_starEarned) + "," +
                     std::to_string(_oldstar) + ")");
  GameObject* screen = OpenPopup(stageClear);
  SoundControl::PlayFxSound("win");
  UI_stageClear* clear = screen ? screen->GetComponent<UI_stageClear>() : nullptr;
  if (!clear) return;
  // An old star count of zero or less means the stage had no win yet; repeats get neither the
  // video chance nor the gold.
  if (_oldstar <= 0 && _videoChance) clear->SetVideoChance();
  clear->starEarned = _starEarned;
  if (_oldstar <= 0) clear->GiveGold();
  ResourceControl* res = ResourceControl::_instance;
  Cups* gift = res ? res->GetCup(kFirstClearGift) : nullptr;
  // HasSkin is compared as a count, not as yes or no: the gift is due only while that count is
  // below the cup's videocount.
  if (User().lastTryStage == 1 && gift && User().HasSkin(kFirstClearGift) < gift->videocount) {
    User().AddSkinViewCount(kFirstClearGift, gift->videocount);
    User().currentSkin = kFirstClearGift;
    clear->SetFreeGift(kFirstClearGift);
    // Leaving here keeps the free gift and the three-star cup from both being set on one screen.
    return;
  }
  // Three stars now and at most two before: going from 2 to 3 earns the cup, repeating a 3 does
  // not.
  if (_starEarned == 3 && _oldstar <= 2) clear->SetCupEarn();
}

void UIControl::ShowRestart() {
  Entry e(*this, "ShowRestart()");
  SoundControl::PlayFxSound("lose");
  OpenPopup(stageFailed);
}

void UIControl::OpenInfiniteResult(float _currentdist, bool _isNewRecord) {
  char buf[64];
  // The %g format drops trailing zeros: 12.5 gives "12.5", where std::to_string would give
  // "12.500000".
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(_currentdist));
  Entry e(*this, std::string("OpenInfiniteResult(") + buf + "," + Flag(_isNewRecord) + ")");
  GameObject* screen = OpenPopup(infinitePage);
  SoundControl::PlayFxSound(_isNewRecord ? "win" : "lose");
  if (!screen) return;
  screen->SetParent(popupParent.Get(), false);
  GameControl* gc = GameControl::_instance;
  // The second argument is true until the run has been revived, and also when there is no
  // GameControl.
  if (auto* result = screen->GetComponent<UI_endlessResult>())
    result->SetData(_currentdist, !(gc && gc->isRevived), _isNewRecord);
}

void UIControl::ShowCollection() {
  Entry e(*this, "ShowCollection()");
  OpenPopup(shop);
}

void UIControl::ShowGacha() {
  Entry e(*this, "ShowGacha()");
  OpenPopup(gachaPrefab);
}

// ---- back -----------------------------------------------------------------------------------------

bool UIControl::Back() {
  Entry e(*this, "Back()");
  if (isShown) {
    HideOptionIngame();
    return true;
  }
  if (isShown2) {
    HideOption();
    return true;
  }
  // Asks for activity in the hierarchy, so a screen under a hidden parent does not count as open.
  const bool onList = stageList && stageList->activeInHierarchy();
  const bool onTitle = gameStarter && gameStarter->activeInHierarchy();
  if (onList || onTitle) {
    AskQuit();
    return true;
  }
  Out();
  return true;
}

void UIControl::AskQuit() {
  Entry e(*this, "AskQuit()");
  OpenPopup(quitPrompt);
}

}  // namespace bf
