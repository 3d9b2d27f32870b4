/*
 * Offers the player a cup or a face: chooses it, spins a reel onto it, and lets them earn it with
 * videos or gold. SetCupEarn picks the offer and fills the reel, so it has to run before
 * OfferSteps, which plays the spin, the reveal and the arrival of the buttons in turn. Ownership
 * is a count of views: a video adds one, a purchase adds the full number, and both then save and
 * call RefreshCupData, which swaps the buttons for the stamp once the count is reached. When
 * isCupEarn is false there is no offer, and the steps and buttons do nothing.
 */
#include "ui/results/reward_panel.h"

#include <string>
#include <vector>

#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "services/social_control.h"

namespace bf {

using namespace reward;

namespace {

UserData& User() { return DataControl::USER_DATA; }

// The list must have at least one entry. The size is passed as the upper bound, which relies on
// the integer Range leaving that bound out.
template <class T>
T* Pick(const std::vector<T*>& list, Random& random) {
  return list[static_cast<size_t>(random.Range(0, static_cast<int>(list.size())))];
}

// True with a chance of one minus the threshold: 0.7 gives about three in ten.
bool Over(Random& random, float threshold) { return random.Range(0.0f, 1.0f) > threshold; }

// Without a DataControl the change stays in memory only.
void Save() {
  if (DataControl* data = DataControl::_instance) data->WriteUserData();
}

}  // namespace

// A face without basic frames gives an empty sprite, so callers need no check of their own.
Sprite FaceIcon(const Faces& face) {
  const std::vector<Sprite>& frames = face.GetSprites("cupFaceBasic");
  return frames.empty() ? Sprite{} : frames.front();
}

void UI_rewardPanel::OnCreate() {
  // The buttons grow in only once the item is revealed.
  if (cupGetVideobtn) cupGetVideobtn->transform.localScale = {0, 0};
  if (cupGetGoldBtn) cupGetGoldBtn->transform.localScale = {0, 0};
  if (cupGetStamp) cupGetStamp->SetActive(false);
}

// A copied panel must point at its own children. A Ref field added to the class needs a line here,
// or the copy would go on driving the original's object.
void UI_rewardPanel::RemapRefs(const RefRemap& m) {
  slotParent.Remap(m);
  slotGroup.Remap(m);
  for (auto& d : reelDressing) d.Remap(m);
  cupImage.Remap(m);
  cupImageShade.Remap(m);
  cupCostGold.Remap(m);
  cupVideoCount.Remap(m);
  cupGetVideobtn.Remap(m);
  cupGetGoldBtn.Remap(m);
  buyCupByGoldbtn.Remap(m);
  cupGetStamp.Remap(m);
  itemGlow.Remap(m);
  faceMedal.Remap(m);
  ownedBurst.Remap(m);
  warngroup.Remap(m);
  myGold.Remap(m);
}

// ---- the offered item ---------------------------------------------------------------------

std::string UI_rewardPanel::ItemKey() const {
  if (!isCupEarn) return {};
  if (isFace) return pickedFace ? pickedFace->faceId : std::string();
  return pickedCup ? pickedCup->cupKey : std::string();
}

int UI_rewardPanel::ViewCount() const {
  if (!isCupEarn) return 0;
  // Despite their names, HasFace and HasSkin are used here as the number of views so far, not as a
  // yes or no.
  return isFace ? User().HasFace(ItemKey()) : User().HasSkin(ItemKey());
}

int UI_rewardPanel::VideoCount() const {
  if (!isCupEarn) return 0;
  if (isFace) return pickedFace ? pickedFace->videocount : 0;
  return pickedCup ? pickedCup->videocount : 0;
}

int UI_rewardPanel::GoldCost() const {
  if (!isCupEarn) return 0;
  if (isFace) return pickedFace ? pickedFace->goldCost : 0;
  return pickedCup ? pickedCup->goldCost : 0;
}

// At least, not exactly: buying after 2 of 5 videos leaves a count of 7. An item that asks for no
// videos is owned from the start.
bool UI_rewardPanel::IsOwned() const { return isCupEarn && ViewCount() >= VideoCount(); }

// ---- choosing the offer -------------------------------------------------------------------

void UI_rewardPanel::SetCupEarn() {
  if (warngroup) warngroup->SetActive(false);
  isCupEarn = true;
  ResourceControl* res = ResourceControl::_instance;
  if (!res) {
    isCupEarn = false;  // no catalogue, nothing to offer
    return;
  }
  Random& random = scene().random;
  // Mostly grade 1; above 0.5 grade 2, above 0.7 grade 3; an exhausted grade falls upwards.
  std::vector<Cups*> cups = res->GetCupsByGrade(1, true);
  // One roll serves both tests: 0.6 stops at grade 2, while 0.8 passes the first and then replaces
  // that list with grade 3.
  const float r = random.Range(0.0f, 1.0f);
  if (r > 0.5f || cups.empty()) cups = res->GetCupsByGrade(2, true);
  if (r > 0.7f || cups.empty()) cups = res->GetCupsByGrade(3, true);
  const std::vector<Faces*> faces = res->GetFaces(true);
  if (!cups.empty()) pickedCup = Pick(cups, random);
  if (cups.empty() && faces.empty()) {
    isCupEarn = false;  // the player owns everything there is
    return;
  }
  if (!faces.empty()) {
    pickedFace = Pick(faces, random);
    // With cups in the list a face wins about three times in ten; with none it wins every time.
    // pickedCup may be set as well, so isFace is what tells which of the two is on offer.
    isFace = Over(random, 0.7f) || cups.empty();
  }
  // The reel shows the picks and the refresh reads their price, so both wait until isFace is
  // settled.
  BuildReel(cups, faces);
  RefreshCupData();
}

void UI_rewardPanel::BuildReel(const std::vector<Cups*>& cups, const std::vector<Faces*>& faces) {
  RectTransform* strip = slotParent.Get();
  if (!strip || strip->gameObject().childCount() == 0) return;
  GameObject& stripObj = strip->gameObject();
  // The strip's first child is both the top slot and the model for the copies; copy i hangs i + 1
  // pitches below it.
  GameObject& slot = *stripObj.GetChild(0);
  Random& random = scene().random;
  auto cupShape = [&] { return Pick(cups, random)->cupSiluette; };
  auto faceShape = [&] { return FaceIcon(*Pick(faces, random)); };

  if (auto* img = slot.GetComponent<UIImage>()) {
    // When isFace is false cups has an entry, because SetCupEarn turns it true once cups run out.
    // So cupShape has something to pick from.
    if (!isFace)
      img->sprite = cupShape();
    else
      img->sprite = ((!faces.empty() && Over(random, 0.7f)) || cups.empty()) ? faceShape() : cupShape();
  }
  for (int i = 0; i < kReelCopies; ++i) {
    GameObject* copy = scene().Clone(slot, &stripObj);
    copy->name = "Slot" + std::to_string(i);
    // Reset for each copy, so that only slots showing a face end up with the face scale.
    copy->transform.localScale = {1, 1};
    if (auto* rt = copy->GetComponent<RectTransform>()) rt->SetAnchoredY(-(kSlotTopPad + (i + 1) * kSlotPitch));
    auto* img = copy->GetComponent<UIImage>();
    if (!img) continue;
    bool face;
    // Only this copy shows the real offer; the rest are random dressing. It has to be the one in
    // the window when the strip rests at kReelStopY.
    if (i == kOfferedCopy) {
      face = isFace;
      img->sprite = isFace ? FaceIcon(*pickedFace) : pickedCup->cupSiluette;
    } else {
      // About three in ten of the other copies show a face while faces remain, and all of them do
      // when there are no cups to draw.
      face = (!faces.empty() && Over(random, 0.7f)) || (isFace && cups.empty());
      img->sprite = face ? faceShape() : cupShape();
    }
    if (face) copy->transform.localScale = {kFaceSlotScale, kFaceSlotScale};
  }
}

// ---- price, progress, ownership -----------------------------------------------------------

void UI_rewardPanel::RefreshCupData() {
  if (!isCupEarn) return;
  const int cost = GoldCost();
  // Greyed when gold is short; the tap itself checks the gold, so it never needs to turn back.
  if (User().coins < cost && buyCupByGoldbtn)
    if (ResourceControl* res = ResourceControl::_instance) buyCupByGoldbtn->sprite = res->disableBtnSpr;
  if (cupCostGold) cupCostGold->text = std::to_string(cost);
  if (cupVideoCount) cupVideoCount->text = std::to_string(ViewCount()) + " / " + std::to_string(VideoCount());
  if (!IsOwned()) return;
  if (cupGetVideobtn) cupGetVideobtn->SetActive(false);
  if (cupGetGoldBtn) cupGetGoldBtn->SetActive(false);
  // ControlsStep moved the item and its glow aside to make room for the buttons; with those
  // hidden, both return to the middle.
  if (cupImage) cupImage->rectTransform()->SetAnchoredPosition({0, 0});
  if (itemGlow) itemGlow->SetAnchoredPosition({0, 0});
  if (GameObject* stamp = cupGetStamp.Get()) {
    stamp->SetActive(true);
    // The flag also protects the stamp's size: a second refresh during the tween would read a
    // scale still on its way down from 1.8 times and take it for the resting one.
    if (!stampShown_) {
      stampShown_ = true;
      // The stamp lands with a thump and a few sparkles, once.
      const Vec2 rest = stamp->transform.localScale;
      stamp->transform.localScale = rest * 1.8f;
      TweenScale(stamp, rest, 0.25f).SetEase(Ease::OutBack);
      if (ownedBurst) ownedBurst->Play();
    }
  }
}

// ---- buttons ------------------------------------------------------------------------------

void UI_rewardPanel::WatchVideoForCup() {
  if (Blocked() || !isCupEarn || IsOwned()) return;
  SocialControl* social = SocialControl::_instance;
  if (!social) return;
  // The answer may come after this screen is gone: the view is the player's either way.
  const bool face = isFace;
  // Kind and key are copied now because the callback may not find a panel to read them from; only
  // the refresh at its end needs self.
  const std::string key = ItemKey();
  Ref<UI_rewardPanel> self(this);
  social->ShowRewarded([self, face, key](bool rewarded) {
    if (!rewarded) return;
    if (face)
      User().AddFaceViewCount(key, 1);
    else
      User().AddSkinViewCount(key, 1);
    Save();
    if (self) self->RefreshCupData();
  });
}

void UI_rewardPanel::GetCupWithGold() {
  // An owned item is never paid for (the hidden button is not the only way here).
  if (Blocked() || !isCupEarn || IsOwned()) return;
  const int cost = GoldCost();
  // Having exactly the price is enough: 300 coins buy an item that costs 300 and leave 0, while
  // 299 change nothing.
  if (User().coins < cost) return;
  // The full count on top of what was watched: owned whatever the views were.
  if (isFace)
    User().AddFaceViewCount(ItemKey(), VideoCount());
  else
    User().AddSkinViewCount(ItemKey(), VideoCount());
  User().coins -= cost;
  // Saved once, after both the views and the coins have changed, so the item and its payment are
  // written together.
  Save();
  if (myGold) TweenText(myGold.Get(), std::to_string(User().coins), 0.4f).SetDelay(0.5f);
  RefreshCupData();
}

// ---- the opening steps --------------------------------------------------------------------

Routine UI_rewardPanel::ReelStep() {
  if (RectTransform* strip = slotParent.Get()) {
    strip->SetAnchoredPosition({0, kReelStartY});
    TweenAnchoredY(strip, kReelStopY, kReelSpin).SetEase(Ease::InOutBack);
  }
  // The step ends on this wait, not on the tween. If kReelWait were shorter than kReelSpin,
  // RevealStep would destroy the strip while it still moved.
  co_await WaitSeconds(kReelWait);
}

Routine UI_rewardPanel::RevealStep() {
  Sprite item, shade;
  if (isFace && pickedFace) {
    // A face has no silhouette of its own, so its icon serves as both picture and shade.
    item = shade = FaceIcon(*pickedFace);
  } else if (pickedCup) {
    item = pickedCup->cupImage;
    shade = pickedCup->cupSiluette;
  }
  if (cupImage) cupImage->sprite = item;
  if (cupImageShade) cupImageShade->sprite = shade;
  if (faceMedal) faceMedal->SetActive(isFace);
  // The pane is found as the window's first child, the order in which BuildRewardPanel adds it;
  // anything put before it would be faded instead.
  if (GameObject* window = slotGroup.Get(); window && window->childCount() > 0)
    if (auto* pane = window->GetChild(0)->GetComponent<UIGraphic>()) TweenFade(pane, 0, 0.3f);
  for (const Ref<UIGraphic>& d : reelDressing)
    if (d) TweenFade(d.Get(), 0, 0.3f);
  // The strip goes at once while the pane and the dressing fade, so a panel can spin its reel only
  // once.
  if (RectTransform* strip = slotParent.Get()) scene().Destroy(&strip->gameObject());
  co_await WaitSeconds(0.3f);
}

Routine UI_rewardPanel::ControlsStep() {
  // The silhouette lies over the picture, so fading it out is what uncovers the item.
  if (cupImageShade) TweenColor(cupImageShade.Get(), ResourceControl::colorWhiteZero, 0.3f);
  if (UIImage* item = cupImage.Get()) {
    // The punch lasts 0.4 s and the step 0.3 s, so it is still settling when OfferSteps ends.
    PunchScale(item, Vec3{1.15f, 1.15f, 1.15f}, 0.4f, 1, 1);
    TweenAnchoredX(item->rectTransform(), kItemAsideX, 0.3f);
  }
  if (itemGlow) TweenAnchoredX(itemGlow.Get(), kItemAsideX, 0.3f);
  // Both buttons grow from the zero scale that OnCreate gave them.
  if (cupGetVideobtn) TweenScale(cupGetVideobtn.Get(), 1.0f, 0.3f);
  if (cupGetGoldBtn) TweenScale(cupGetGoldBtn.Get(), 1.0f, 0.3f);
  co_await WaitSeconds(0.3f);
}

Routine UI_rewardPanel::OfferSteps() {
  if (!isCupEarn) co_return;
  co_await ReelStep();
  co_await RevealStep();
  co_await ControlsStep();
}

}  // namespace bf
