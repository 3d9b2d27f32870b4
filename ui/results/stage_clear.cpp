/*
 * Carries the stage-clear screen from creation to its own destruction. OnCreate records the
 * authored sizes and colours, then collapses and hides the blocks; the creator's set-up calls only
 * leave flags behind, and OnStart turns those into wording and into the Opening routine, which
 * grows things back to the recorded values. For that reason the set-up calls must come between
 * creation and the first frame. isTouchBlock holds off leaving and the gold video until the
 * opening is over, and isGoldRewarded lets either the plain award or the video award be paid, not
 * both. Both ways out pass through LeaveBy, which settles the gold, and FinishLeave, which picks
 * the destination.
 */
#include "ui/results/stage_clear.h"

#include <cmath>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/game_control.h"
#include "game/sound_control.h"
#include "services/social_control.h"
#include "ui/hud/ui_control.h"
#include "ui/results/gift_box.h"
#include "ui/results/stage_clear_look.h"

namespace bf {

namespace {

UserData& User() { return DataControl::USER_DATA; }

constexpr Color kPaidColor = Color::Bytes(40, 170, 90);
constexpr float kPaidFontSize = 58;

// Without a ResourceControl instance the amount comes from a default-constructed one, so the label
// and the payment still agree.
int GoldPerStage() {
  ResourceControl* res = ResourceControl::_instance;
  return res ? res->GOLD_PER_STAGE : ResourceControl().GOLD_PER_STAGE;
}

void Save() {
  if (DataControl* data = DataControl::_instance) data->WriteUserData();
}

RectTransform* RectOf(const Ref<GameObject>& o) { return o ? o->GetComponent<RectTransform>() : nullptr; }

// Grows a block to full scale and its authored size.
void Grow(RectTransform* rt, Vec2 size, float time) {
  // Scale and size are both animated because OnCreate set both to zero; restoring one alone would
  // leave the block invisible.
  if (!rt) return;
  TweenScale(&rt->gameObject(), 1.0f, time).SetEase(Ease::OutExpo);
  TweenSize(rt, size, time).SetEase(Ease::OutExpo);
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------

void UI_stageClear::OnCreate() {
  isTouchBlock = true;
  if (UI_rewardPanel* r = reward.Get()) {
    r->warngroup = warngroup;
    r->myGold = myGold;
    // The panel shares this screen's lock, and a screen that is gone counts as blocked.
    r->touchBlocked = [self = Ref<UI_stageClear>(this)] { return !self || self->isTouchBlock; };
  }
  cupRect = RectOf(cupGroup);
  goldRect = RectOf(goldgroup);
  transitionRect = RectOf(transitiongroup);
  AttachToPopupLayer(gameObject());

  bg = gameObject().GetComponent<UIImage>();
  if (UIImage* b = bg.Get()) {
    // The authored colour has to be read before its alpha is cleared, since Opening fades back to
    // it.
    initBgColor = b->color;
    b->color.a = 0;
  }
  if (RectTransform* f = frame.Get()) f->SetAnchoredPosition({0, kSlideFrom});
  if (UIText* t = goldText.Get()) t->text = "+" + std::to_string(GoldPerStage());
  if (UIText* t = myGold.Get()) t->text = std::to_string(User().coins);

  // Stores the authored size before zeroing it, as Grow needs it later. A block that Opening
  // doesn't grow simply stays collapsed, such as the gold block on a replay.
  auto shrink = [](RectTransform* rt, Vec2& initSize) {
    if (!rt) return;
    initSize = rt->sizeDelta;
    rt->gameObject().transform.localScale = {0, 0};
    rt->sizeDelta = {0, 0};
  };
  shrink(cupRect.Get(), cupRectInitsize);
  shrink(goldRect.Get(), goldRectInitsize);
  shrink(transitionRect.Get(), transitionRectInitsize);

  for (auto& s : stars)
    if (UIImage* star = s.Get()) {
      star->color = ResourceControl::colorWhiteZero;
      star->gameObject().transform.localScale = {kStarScaleFrom, kStarScaleFrom};
    }
  if (!starConfetti.empty() && starConfetti.front()) {
    // Read before the loop below turns the pieces white. It is the first piece's colour with alpha
    // 0, and RevealStar fades all pieces towards it.
    confcolor = starConfetti.front()->color;
    confcolor.a = 0;
  }
  for (auto& c : starConfetti)
    if (UIImage* piece = c.Get()) piece->color = ResourceControl::colorWhiteZero;
}

// The opening starts on the first frame, after every set-up call of the creator.
void UI_stageClear::OnStart() {
  // Reads the flags of the set-up calls, so it can't move into OnCreate.
  TellWhatHappened();
  StartRoutine(Opening());
}

// The card says what this clear brought, never a promise it cannot keep.
void UI_stageClear::TellWhatHappened() {
  auto say = [this](const std::string& title, const std::string& line) {
    if (UIText* t = hintTitle.Get()) t->text = title;
    if (UIText* t = hintLine.Get()) t->text = line;
  };
  ResourceControl* res = ResourceControl::_instance;
  // The first matching case wins: a gift outranks the offer, and an offer that was asked for but
  // found nothing outranks the plain three-star line. With one or two stars, or with an item on
  // offer, the authored words stay.
  if (isFreeGift != 0) {
    // The gift is already the player's: show it, not the mystery of three stars.
    say("A gift for you!", "a new cup for your first clear");
    if (Cups* cup = res && freeGift ? res->GetCup(freeGift->freegiftCode) : nullptr)
      if (UIImage* p = hintPicture.Get()) {
        p->sprite = cup->cupImage;
        p->color = Color::White();
      }
    // Hidden even when the gift's cup can't be looked up.
    if (hintMystery) hintMystery->SetActive(false);
  } else if (offerTried_ && !isCupEarn) {
    say("Three stars!", "every cup and face is yours already");
    if (warngroup) warngroup->SetActive(true);
  } else if (!isCupEarn && starEarned >= 3) {
    say("Three stars again!", "a first three-star clear wins a prize");
  }
  if (replayNote) replayNote->SetActive(!isGoldGiven);

  const int stages = res ? static_cast<int>(res->stageList.size()) : 0;
  // An empty stage list never counts as finished. With 10 stages, the played number must have
  // reached 10 and lastTryStage, compared as an index from 0, must be at least 9.
  chaptersDone_ = stages > 0 && PlayedStageNumber() >= stages && User().lastTryStage >= stages - 1;
  if (chaptersDone_) {
    if (UIText* t = nextLabel.Get()) t->text = "ENDLESS";
    if (UIText* t = stageLine.Get()) t->text = "every chapter cleared!";
  }
}

// Passes each Ref field of the class through the map, including those filled in OnCreate. A new
// Ref field needs its own line here.
void UI_stageClear::RemapRefs(const RefRemap& m) {
  frame.Remap(m);
  for (auto& s : stars) s.Remap(m);
  for (auto& c : starConfetti) c.Remap(m);
  goldText.Remap(m);
  myGold.Remap(m);
  for (auto& g : goldIcons) g.Remap(m);
  videoButton.Remap(m);
  nextButton.Remap(m);
  backButton.Remap(m);
  cupGroup.Remap(m);
  goldgroup.Remap(m);
  transitiongroup.Remap(m);
  warngroup.Remap(m);
  hintTitle.Remap(m);
  hintLine.Remap(m);
  hintPicture.Remap(m);
  hintMystery.Remap(m);
  replayNote.Remap(m);
  nextLabel.Remap(m);
  stageLine.Remap(m);
  bg.Remap(m);
  cupRect.Remap(m);
  goldRect.Remap(m);
  transitionRect.Remap(m);
  reward.Remap(m);
  freeGift.Remap(m);
}

// ---- set-up --------------------------------------------------------------------------------

void UI_stageClear::SetVideoChance() { isVideoChance = true; }
void UI_stageClear::SetStarEarned(int _stars) { starEarned = _stars; }
// Pays nothing yet: the coins are added when the player leaves or when the gold video is rewarded.
void UI_stageClear::GiveGold() { isGoldGiven = true; }
void UI_stageClear::SetFreeGift(const std::string& _key) {
  if (UI_freeGift* g = freeGift.Get()) {
    g->SetFreeGift(_key);
    isFreeGift = g->isFreeGift;
  }
}
void UI_stageClear::SetCupEarn() {
  // Lets TellWhatHappened tell an offer that found nothing from one that was never requested.
  offerTried_ = true;
  if (UI_rewardPanel* r = reward.Get()) {
    r->SetCupEarn();
    isCupEarn = r->isCupEarn;
  }
}
void UI_stageClear::RefreshCupData() {
  if (UI_rewardPanel* r = reward.Get()) r->RefreshCupData();
}
void UI_stageClear::WatchVideoForCup() {
  if (UI_rewardPanel* r = reward.Get()) r->WatchVideoForCup();
}
void UI_stageClear::GetCupWithGold() {
  if (UI_rewardPanel* r = reward.Get()) r->GetCupWithGold();
}
void UI_stageClear::CloseFreeGift() {
  if (UI_freeGift* g = freeGift.Get()) g->CloseFreeGift();
}

// ---- opening -------------------------------------------------------------------------------

Routine UI_stageClear::Opening() {
  // These motions start together and share one wait of 0.3 s, so the 0.4 s background fade is
  // still finishing when the first star appears.
  if (UIImage* b = bg.Get()) TweenColor(b, initBgColor, kFadeTime);
  if (RectTransform* f = frame.Get()) TweenAnchoredY(f, 0, kSlideTime).SetEase(Ease::OutExpo);
  if (isGoldGiven) Grow(goldRect.Get(), goldRectInitsize, kGrowTime);
  Grow(transitionRect.Get(), transitionRectInitsize, kGrowTime);
  if (isCupEarn) Grow(cupRect.Get(), cupRectInitsize, kGrowTime);
  co_await WaitSeconds(kGrowTime);

  // Stars overlap: each takes 0.6 s to grow but the next follows after 0.2 s. Three stars start at
  // about 0.3, 0.5 and 0.7 s, and the routine moves on at about 1.3 s.
  for (int i = 0; i < starEarned; ++i) {
    RevealStar(i);
    co_await WaitSeconds(kStarInterval);
  }
  co_await WaitSeconds(kAfterStars);

  // Awaited, so the buttons stay blocked until the reel has stopped and the item is revealed. The
  // gift popup below is started without waiting for it.
  if (isCupEarn)
    if (UI_rewardPanel* r = reward.Get()) co_await r->OfferSteps();
  if (isFreeGift != 0)
    if (UI_freeGift* g = freeGift.Get()) g->PopupStep();

  co_await GameControl::wfInstance;
  isTouchBlock = false;
  opened_ = true;
}

// Star i grows in from ten times its size while its six confetti pieces burst out of it.
void UI_stageClear::RevealStar(int i) {
  // A star count beyond the authored images is skipped here rather than indexed.
  UIImage* star = i < static_cast<int>(stars.size()) ? stars[i].Get() : nullptr;
  if (!star) return;
  TweenScale(star, 1.0f, kStarGrowTime).SetEase(Ease::OutBack);
  TweenColor(star, ResourceControl::colorWhiteFull, kStarFadeTime);
  SoundControl::PlayFxSound("star" + std::to_string(i + 1));  // each star a step higher

  Random& random = scene().random;
  const Vec2 at = star->gameObject().transform.position();
  // Star 1 owns pieces 6 to 11. Indices past the end of the list give null and are passed over.
  for (int k = kConfettiPerStar * i; k < kConfettiPerStar * (i + 1); ++k) {
    UIImage* piece = k < static_cast<int>(starConfetti.size()) ? starConfetti[k].Get() : nullptr;
    RectTransform* rt = piece ? piece->rectTransform() : nullptr;
    if (!rt) continue;
    // Moved onto the star first, so that the anchored position read next is the star's place in
    // the piece's own coordinates.
    piece->gameObject().transform.SetPosition(at);
    const Vec2 p = rt->anchoredPosition();
    Vec2 d{random.Range(-5.0f, 5.0f), random.Range(-5.0f, 5.0f)};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Scales the random direction to length 1; a draw too close to zero would divide by almost
    // nothing, so it becomes (0, 1).
    d = len > 1e-6f ? d / len : Vec2{0, 1};
    rt->SetAnchoredPosition(p + d * 2.0f);
    const float reach = static_cast<float>(random.Range(30, 200));
    const float time = random.Range(0.1f, 0.7f);
    // The piece waits 0.4 s unseen, 2 units from the centre, and turns white as it sets off. Its
    // fade begins at 0.6 s and ends at 1.0 s, whatever its flight time.
    TweenAnchoredPosition(rt, p + d * reach, time)
        .SetEase(Ease::OutExpo)
        .SetDelay(0.4f)
        .OnStart([c = Ref<UIImage>(piece)] {
          if (c) c->color = ResourceControl::colorWhiteFull;
        });
    TweenColor(piece, confcolor, 0.4f).SetDelay(0.6f);
  }
}

// ---- leaving -------------------------------------------------------------------------------

void UI_stageClear::ToNextStage() { LeaveBy(Leave::Next); }
void UI_stageClear::ToTitle() { LeaveBy(Leave::Title); }

void UI_stageClear::LeaveBy(Leave way) {
  if (isTouchBlock) return;
  // Not released again: from here the screen is on its way out, and a second tap must not pay or
  // leave twice.
  isTouchBlock = true;
  // Nothing is left to pay, either because the video already paid or because this is a replay, so
  // it leaves at once.
  if (isGoldRewarded || !isGoldGiven) {
    FinishLeave(way);
    return;
  }
  // The plain award, saved before the count starts.
  User().AddCoins(GoldPerStage());
  Save();
  // The new coins may change what the player can afford on the offer.
  RefreshCupData();
  videoAvailabel = false;
  isGoldRewarded = true;
  HideVideos();
  if (UIText* t = myGold.Get()) TweenText(t, std::to_string(User().coins), kCountTime).SetDelay(0.5f);
  Ref<UI_stageClear> self(this);
  auto finish = [self, way] {
    if (self) self->FinishLeave(way);
  };
  // Leaving hangs on the end of this count, 0.5 s from now. Without the label a plain delay of the
  // same length takes its place, so the player still gets out.
  if (UIText* t = goldText.Get())
    TweenText(t, "+0", kCountTime).SetDelay(0.1f).OnComplete(finish);
  else
    DelayedCall(scene(), 0.1f + kCountTime, finish);
  GoldAnim();
}

void UI_stageClear::FinishLeave(Leave way) {
  // Held in locals so that the calls made after Destroy don't read this object's members.
  GameControl* gc = GameControl::_instance;
  UIControl* ui = UIControl::_instance;
  SocialControl* social = SocialControl::_instance;
  if (way == Leave::Next && chaptersDone_ && ui && ui->IsInfiniteModeOpen()) {
    // No stage after the last one: Next is the way into endless mode.
    if (social) social->HideMixView();
    scene().Destroy(&gameObject());
    ui->StartInfiniteMode();
    return;
  }
  // Loads the stage for both ways out, and has to come before GameStart below.
  if (gc) gc->SetStage(User().lastTryStage);
  // Reached with the last stage cleared only if endless mode could not start above. Turning Next
  // into Title also skips the gift box check.
  if (way == Leave::Next && chaptersDone_) way = Leave::Title;  // endless still locked
  // Three keys: the gift box comes first, and its Next plays on.
  if (way == Leave::Next && ui && ui->gachaPrefab.build && User().keys >= UI_giftBox::kKeysToOpen) {
    ui->ShowGacha();
    if (social) social->HideMixView();
    scene().Destroy(&gameObject());
    return;
  }
  if (way == Leave::Next) {
    if (ui) ui->HideGamestarter();
    if (gc) gc->GameStart();
    if (social) social->HideMixView();
    scene().Destroy(&gameObject());
  } else {
    if (ui) ui->ShowStageList();
    scene().Destroy(&gameObject());
    if (social) social->HideMixView();
  }
}

// ---- gold video ----------------------------------------------------------------------------

void UI_stageClear::WatchVideo() {
  // The lock is not taken while the video runs, so the player can still leave before the answer
  // arrives.
  if (isTouchBlock || !videoAvailabel) return;
  SocialControl* social = SocialControl::_instance;
  if (!social) return;
  // The answer may come after the screen is gone, hence the Ref. An unrewarded view returns before
  // the flags change, so the video can be tried again.
  social->ShowRewarded([self = Ref<UI_stageClear>(this)](bool rewarded) {
    // A second answer (two videos asked for, or one that lands after a leave tap already
    // paid) finds the gold taken and pays nothing.
    if (!self || !rewarded || !self->videoAvailabel || self->isGoldRewarded) return;
    UI_stageClear& s = *self;
    s.videoAvailabel = false;
    s.isGoldRewarded = true;
    if (SocialControl* sc = SocialControl::_instance) {
      sc->LogAttribution("ShowAD", "RewardAds", "Freecoins_StageClear");
      sc->LogAnalytics("ShowAD", "RewardAds", "Freecoins_StageClear", true);
    }
    // Replaces the plain award instead of adding to it: with 30 per stage the video pays 150, and
    // LeaveBy then skips the 30.
    const int gold = kVideoMultiplier * GoldPerStage();
    User().AddCoins(gold);
    Save();
    s.RefreshCupData();
    UIText* award = s.goldText.Get();
    if (!award) return;
    // The coins are already added and saved, so the rest is display. Each later step checks self
    // again because the player may leave during the count.
    TweenText(award, "+" + std::to_string(gold), kCountTime).SetDelay(0.5f).OnComplete([self] {
      if (!self) return;
      UI_stageClear& s = *self;
      s.HideVideos();
      s.ShowNextButton();
      // Starts 0.5 s after GoldAnim is launched, about when the first coin lands: 0.1 s until it
      // sets off plus 0.4 s of flight.
      if (UIText* t = s.myGold.Get())
        TweenText(t, std::to_string(User().coins), kCountTime).SetDelay(0.5f).OnComplete([self] {
          if (self) self->ShowNextButton();
        });
      // The award keeps what was paid, ticked, instead of going blank.
      if (UIText* t = s.goldText.Get()) {
        t->text = "+" + std::to_string(kVideoMultiplier * GoldPerStage()) + " \xE2\x9C\x93";
        t->color = kPaidColor;
        t->fontSize = kPaidFontSize;  // the tick must stay inside the award's pill
      }
      s.GoldAnim();
    });
  });
}

void UI_stageClear::HideVideos() {
  videoAvailabel = false;
  // The button stays in place with its disabled picture; the flag above is what makes WatchVideo
  // ignore taps.
  if (UIImage* v = videoButton.Get()) v->sprite = disableBtnSpr;
}

void UI_stageClear::ShowNextButton() {
  if (UIImage* b = nextButton.Get()) TweenScale(b, 1.0f, 0.4f).SetEase(Ease::OutExpo);
  if (UIImage* b = backButton.Get()) TweenScale(b, 1.0f, 0.4f).SetEase(Ease::OutExpo);
}

// ---- gold flight ---------------------------------------------------------------------------

void UI_stageClear::GoldAnim() { StartRoutine(RunGold()); }

Routine UI_stageClear::RunGold() {
  size_t index = 0;
  float elapsed = 0;
  while (index < goldIcons.size()) {
    elapsed += scene().time.deltaTime;
    // Launches at most one icon per frame and drops the surplus time. With frames of 0.04 s, one
    // leaves every third frame, 0.12 s apart.
    if (elapsed > kGoldIconInterval) {
      elapsed = 0;
      UIImage* icon = goldIcons[index].Get();
      UIText* from = goldText.Get();
      UIText* to = myGold.Get();
      // The flight starts from the award label's first child, so a label without children launches
      // nothing.
      if (icon && from && to && from->gameObject().childCount() > 0) {
        icon->gameObject().transform.SetPosition(from->gameObject().GetChild(0)->transform.position());
        TweenPosition(icon, to->gameObject().transform.position(), kGoldIconFlight)
            .SetEase(Ease::OutQuad)
            .OnComplete([c = Ref<UIImage>(icon)] {
              if (c) c->color = ResourceControl::colorWhiteZero;
              SoundControl::PlayFxSound("coin");  // as each coin lands in the total
            });
      }
      // Advances even when the icon was skipped, otherwise the loop would never end.
      ++index;
    }
    co_await GameControl::wfInstance;
  }
}

}  // namespace bf
