/*
 * Runs the gift box, where the player spends keys to open gifts holding gold or a cup. A tap goes
 * from UI_giftButton::OnSelect to UI_giftBox::OnGacha, which checks it, takes the key, draws and
 * books the prize and saves; the button then just shows the returned reward. Keys and coins live
 * in the shared user data, and RefreshKeys brings the screen in line with the key count. When the
 * keys run out, the player can refill them by a rewarded video if one is offered, go on to the
 * last tried stage, or leave for the stage list.
 */
#include "ui/results/gift_box.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/camera_control.h"
#include "game/stage_play.h"
#include "services/social_control.h"
#include "ui/hud/ui_control.h"
#include "ui/kit/popup.h"

namespace bf {

namespace {

UserData& User() { return DataControl::USER_DATA; }

void Save() {
  if (DataControl* data = DataControl::_instance) data->WriteUserData();
}

// Running tweens are stopped first, or they would overwrite the new scale on their next step.
void ScaleNow(RectTransform* rt, float s) {
  if (!rt) return;
  KillTweens(&rt->gameObject());
  rt->gameObject().transform.localScale = {s, s};
}

}  // namespace

void UI_giftBox::RemapRefs(const RefRemap& m) {
  for (auto& b : buttonList) b.Remap(m);
  for (auto& k : keyList) k.Remap(m);
  keys.Remap(m);
  getToken.Remap(m);
  nextButton.Remap(m);
  outButton.Remap(m);
  gachaText.Remap(m);
  userGold.Remap(m);
  userGoldOverStage.Remap(m);
}

void UI_giftButton::RemapRefs(const RefRemap& m) {
  parent.Remap(m);
  openAnim.Remap(m);
  targetImage.Remap(m);
  golds.Remap(m);
}

// ---- opening --------------------------------------------------------------------------------

void UI_giftBox::OnCreate() {
  AttachToPopupLayer(gameObject());
  // The keys are the player's own: three to open the box, never made up here.
  waiting_ = User().keys < kKeysToOpen;
  // The refill and next buttons both start at scale 0; RefreshKeys later grows one of them once
  // the keys are gone.
  if (GameObject* t = getToken ? &getToken->gameObject() : nullptr) {
    t->transform.localScale = {0, 0};
    if (!CameraControl::isLongScreen) getToken->SetAnchoredY(kGetTokenY);
  }
  if (nextButton) nextButton->gameObject().transform.localScale = {0, 0};
  // Must come before the total is written, because it may point userGold at the other text.
  PlaceGold();
  if (userGold) userGold->text = std::to_string(User().coins);
  for (size_t i = 0; i < buttonList.size(); ++i)
    if (UI_giftButton* b = buttonList[i].Get()) b->SetUp(this, static_cast<int>(i));
  if (gachaText) gachaText->text = waiting_ ? kWaitingHint : kOpenHint;
  // A box opened with too few keys can be left right away. Otherwise the way out appears when the
  // last key is spent.
  if (outButton) outButton->SetActive(waiting_);
  // Comes after waiting_ is set, since that decides which state is shown.
  RefreshKeys(false);
}

void UI_giftBox::PlaceGold() {
  // The gold covers the gold of the stage list beneath, or else the title of the stage.
  UIControl* ui = UIControl::_instance;
  const bool overList = ui && ui->stageList && ui->stageList->activeInHierarchy();
  // The text that will not be used. Over the stage list that is userGoldOverStage, otherwise
  // userGold.
  Ref<UIText>& hidden = overList ? userGoldOverStage : userGold;
  if (!hidden || !userGold || !userGoldOverStage) return;
  if (GameObject* pill = hidden->gameObject().parent()) pill->SetActive(false);
  // `hidden` is an alias of userGold in this case, so its pill has to be switched off before this
  // line; afterwards the alias would name the text that should stay. From here on userGold is the
  // visible total in both cases.
  if (!overList) userGold = userGoldOverStage;
}

void UI_giftBox::Update() {
  if (buttonLock > 0) buttonLock -= scene().time.deltaTime;
}

bool UI_giftBox::RefillOffered() const {
  // Refills are for a box whose keys ran out in it, not for one opened without keys.
  return gachaChances >= 1 && currentGachaTurn > 0 && SocialControl::isRewardedVideoAvailable;
}

void UI_giftBox::RefreshKeys(bool withAnim) {
  // While the out-of-keys animation runs, further calls change nothing, so its delayed tweens are
  // not crossed by opposite ones.
  if (animLocker) return;
  const int have = User().keys;
  // A waiting box keeps its hint and key row even with 0 keys; it never moves on to the refill
  // offer.
  if (have != 0 || waiting_) {
    if (gachaText) gachaText->gameObject().SetActive(true);
    if (withAnim) {
      if (getToken) TweenScale(&getToken->gameObject(), 0.0f, 0.3f).SetEase(Ease::OutExpo);
      if (keys) TweenAnchoredPosition(keys.Get(), keyShowPos, 0.3f).SetEase(Ease::OutExpo);
    } else {
      ScaleNow(getToken.Get(), 0);
      if (keys) keys->SetAnchoredPosition(keyShowPos);
    }
  } else {
    if (gachaText) gachaText->gameObject().SetActive(false);
    if (withAnim) {
      animLocker = true;
      // The unlock fires after a delay, when the box may already be destroyed, so it holds a
      // checked reference instead of `this`.
      Ref<UI_giftBox> self(this);
      auto unlock = [self] {
        if (self) self->animLocker = false;
      };
      // One button takes the place of the keys: the refill when it is offered, otherwise the way
      // to the next stage.
      RectTransform* grow = RefillOffered() ? getToken.Get() : nextButton.Get();
      if (grow)
        TweenScale(&grow->gameObject(), 1.0f, 0.3f).SetEase(Ease::OutExpo).SetDelay(kOutOfKeysDelay).OnComplete(unlock);
      else
        DelayedCall(scene(), kOutOfKeysDelay + 0.3f, unlock);
      if (keys) TweenAnchoredPosition(keys.Get(), keyHidePos, 0.3f).SetEase(Ease::OutExpo).SetDelay(kOutOfKeysDelay);
    } else {
      ScaleNow(RefillOffered() ? getToken.Get() : nextButton.Get(), 1);
      if (keys) keys->SetAnchoredPosition(keyHidePos);
    }
  }
  for (size_t i = 0; i < keyList.size(); ++i) {
    UIImage* k = keyList[i].Get();
    if (!k) continue;
    // With 2 keys, icons 0 and 1 are lit, while icon 2 fades out and swells to 1.5.
    const bool lit = static_cast<int>(i) < have;
    TweenColor(k, lit ? ResourceControl::colorWhiteFull : ResourceControl::colorWhiteZero, 0.3f);
    TweenScale(k, lit ? 1.0f : 1.5f, 0.3f).SetEase(Ease::OutExpo);
  }
}

// ---- one gift ---------------------------------------------------------------------------------

std::optional<UI_giftBox::Reward> UI_giftBox::OnGacha(int index) {
  if (buttonLock > 0) return std::nullopt;
  // Set before the remaining checks, so a refused tap also starts the pause.
  buttonLock = kTapLock;
  if (waiting_) return std::nullopt;
  if (User().keys > 0 && outButton) outButton->SetActive(false);
  if (User().keys <= 0) return std::nullopt;
  if (index < 0 || index >= static_cast<int>(buttonList.size())) return std::nullopt;
  // The last check before the key is taken: tapping an opened gift costs nothing.
  if (UI_giftButton* b = buttonList[static_cast<size_t>(index)].Get(); !b || b->isOpened) return std::nullopt;

  User().keys -= 1;
  RefreshKeys(true);
  // Spending the last key brings the way out back. It was hidden above while there were keys to
  // use.
  if (User().keys == 0 && outButton) outButton->SetActive(true);

  Reward reward(false, 1, "");
  // `roll` can replace the random draw. The draw stops at 99.9, so the odds read as percentages: a
  // chance of 100 is met by every draw, and a chance of 0 by none, since 0 < 0 is false.
  const float t = roll ? roll() : scene().random.Range(0.0f, 99.9f);
  ResourceControl* res = ResourceControl::_instance;
  const std::vector<float> odds = res ? res->GACHA_PROBABLITY_ON_TRY : std::vector<float>{};
  // An opening past the list's end has no chance of a cup.
  const float chance = currentGachaTurn < static_cast<int>(odds.size()) ? odds[static_cast<size_t>(currentGachaTurn)] : 0;
  // One cup per box at most: once isCupGiven is set, later openings pay gold whatever the draw.
  if (t < chance && res && !isCupGiven) {
    std::vector<Cups*> cups = res->GetCupsByGrade(3, true);
    // With no cup to give, the reward stays a gold one and is filled in below.
    if (!cups.empty()) {
      // Relies on the integer Range leaving out its upper end: with 4 cups the index has to stay
      // within 0 to 3.
      Cups* cup = cups[static_cast<size_t>(scene().random.Range(0, static_cast<int>(cups.size())))];
      isCupGiven = true;
      reward = Reward(true, 1, cup->cupKey);
      // The cup is the player's at once, with its whole count.
      User().AddSkinViewCount(cup->cupKey, std::max(1, cup->videocount));
    }
  }
  if (!reward.isSkin) {
    // An empty gold list pays 0, as there is no entry to pick.
    reward.amount = rewardGoldList.empty()
                        ? 0
                        : rewardGoldList[static_cast<size_t>(scene().random.Range(0, static_cast<int>(rewardGoldList.size())))];
    User().AddCoins(reward.amount);
    // The coins are booked already; only the displayed total waits 1.3 s, so the text lags behind
    // the data for that time.
    if (userGold) TweenText(userGold.Get(), std::to_string(User().coins), 0.3f).SetDelay(1.3f);
  }
  // Logged before the turn goes up, so the first opening is turn 0, the same number that picked
  // its odds.
  Log(currentGachaTurn, t, reward);
  currentGachaTurn += 1;
  // Saved after both changes, so this write carries the spent key together with its prize.
  Save();
  return reward;
}

void UI_giftBox::Log(int turn, float t, const Reward& r) const {
  char roll_[32];
  // %g gives at most six significant digits, so any float fits the 32 bytes.
  std::snprintf(roll_, sizeof roll_, "%g", static_cast<double>(t));
  const std::string line = std::string("Gacha Turn :") + std::to_string(turn) + " , rtp : " + roll_ +
                           " , isskin : " + (r.isSkin ? "True" : "False") + " , skinkey : " + r.skinKey;
  if (debugLog)
    debugLog(line);
  else
    std::cerr << line << "\n";
}

void UI_giftButton::SetUp(UI_giftBox* _parent, int _index) {
  parent = _parent;
  myIndex = _index;
}

// The box decides and pays; this method just shows the result. An empty answer means the tap was
// refused, and the gift stays closed.
void UI_giftButton::OnSelect() {
  UI_giftBox* box = parent.Get();
  if (!box) return;
  std::optional<UI_giftBox::Reward> got = box->OnGacha(myIndex);
  if (!got) return;
  reward = *got;
  // OnGacha reads this flag to refuse a second opening of the same gift.
  isOpened = true;
  if (openAnim) openAnim->Play("GiftBoxOpen");
  UIImage* target = targetImage.Get();
  if (reward.isSkin) {
    ResourceControl* res = ResourceControl::_instance;
    if (Cups* cup = res ? res->GetCup(reward.skinKey) : nullptr)
      if (target) target->sprite = cup->cupImage;
    if (UIText* g = golds.Get()) {
      g->text = kNewCup;
      g->fontSize = 40;
      g->rectTransform()->SetAnchoredY(-100);
    }
    return;
  }
  if (target) {
    target->sprite = box->goldSprite;
    target->rectTransform()->sizeDelta.y = 100;
    TweenAnchoredY(target->rectTransform(), 64, 0.4f).SetEase(Ease::OutQuad).SetDelay(kRevealDelay);
  }
  if (UIText* g = golds.Get()) {
    g->rectTransform()->SetAnchoredY(-76);
    // When the count starts the animation lets go of the gift, so the picture can rise.
    TweenText(g, std::to_string(reward.amount), 0.4f)
        .SetDelay(kRevealDelay)
        .OnStart([anim = openAnim] {
          // Destroys the Animation component, not the gift's object.
          if (Animation* a = anim.Get()) a->scene().Destroy(a);
        });
  }
}

// ---- more keys, and the ways out ----------------------------------------------------------------

void UI_giftBox::OnGetGachaChance() {
  SocialControl* social = SocialControl::_instance;
  if (!social || gachaChances < 1 || User().keys > 0 || waiting_) return;
  social->ShowRewarded([self = Ref<UI_giftBox>(this)](bool rewarded) {
    // Checked again because the answer arrives later: the box may be gone, or another answer may
    // have used the last refill.
    if (!rewarded || !self || self->gachaChances < 1) return;
    UI_giftBox& box = *self;
    User().keys = kKeysToOpen;
    box.gachaChances -= 1;
    // Keys to spend again: the way out waits for them, so the box's refills stay its own.
    if (box.outButton) box.outButton->SetActive(false);
    // The count has already gone down: starting from 2 chances, the first refill leaves 1 and logs
    // "Morekeys1", the second leaves 0 and logs "Morekeys2".
    if (SocialControl* s = SocialControl::_instance)
      s->LogAttribution("ShowAD", "RewardAds", box.gachaChances == 1 ? "Morekeys1" : "Morekeys2");
    Save();
    box.RefreshKeys(true);
  });
}

void UI_giftBox::NextButton() {
  PlayLastTriedStage();
  Save();
  scene().Destroy(&gameObject());
}

// Needs no save of its own, because openings and refills are saved as they happen.
void UI_giftBox::Leave() {
  if (UIControl* ui = UIControl::_instance) ui->ShowStageList();
  scene().Destroy(&gameObject());
}

// Back follows the out button: while that is hidden, with keys still to spend, Back does nothing.
void UI_giftBox::Back() {
  if (outButton && outButton->activeSelf()) Leave();
}

}  // namespace bf
