// The draw: a random cup of the focused page for gold. The frame flashes from cup to cup for
// three or four full rounds and stops on the drawn one; only then is the price taken and the
// cup given, so a screen closed mid-draw costs nothing.
#include <algorithm>

#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_tweens.h"
#include "ui/collection/collection.h"
#include "ui/collection/cup_button.h"
#include "ui/kit/art.h"

namespace bf {

namespace {

UserData& User() { return DataControl::USER_DATA; }

}  // namespace

const std::vector<Ref<UI_itemButton>>& UI_collections::PageButtons(int p) const {
  static const std::vector<Ref<UI_itemButton>> none;
  switch (p) {
    case 0: return tier1;
    case 1: return tier2;
    case 2: return tier3;
    case 3: return tier4;
    default: return none;
  }
}

std::vector<Ref<UI_itemButton>> UI_collections::DrawCandidates(int p) const {
  std::vector<Ref<UI_itemButton>> out;
  ResourceControl* res = ResourceControl::_instance;
  if (!res) return out;
  for (const Ref<UI_itemButton>& b : PageButtons(p)) {
    if (!b) continue;
    Cups* cup = res->GetCup(b->cupKey);
    if (cup && cup->videocount >= 0 && !b->IsOwned()) out.push_back(b);
  }
  return out;
}

bool UI_collections::DrawOffered(int p) const {
  if (p < 0 || p >= static_cast<int>(costs.size())) return false;
  return costs[static_cast<size_t>(p)] > 0 && !DrawCandidates(p).empty();
}

void UI_collections::RefreshDrawButton(int p) {
  const bool offered = DrawOffered(p);
  GameObject* b = gachaButton.Get();
  if (b) b->SetActive(offered);
  if (!offered) return;
  const int cost = costs[static_cast<size_t>(p)];
  if (gachaCost) gachaCost->text = std::to_string(cost);
  // Gold that is short shows on the button, as on the buy buttons; the tap checks it again.
  if (auto* face = b ? b->GetComponent<RoundedImage>() : nullptr) {
    const bool afford = User().coins >= cost;
    face->top = afford ? hudcolor::kPurpleTop : hudcolor::kGreyTop;
    face->bottom = afford ? hudcolor::kPurpleBottom : hudcolor::kGreyBottom;
  }
}

UI_collections::Draw UI_collections::PickDraw(int n) {
  if (drawPicker) {
    Draw d = drawPicker(n);
    d.target = std::clamp(d.target, 0, n - 1);
    d.cycles = std::max(1, d.cycles);
    return d;
  }
  Draw d;
  d.target = scene().random.Range(0, n);
  d.cycles = scene().random.Range(3, 5);
  return d;
}

void UI_collections::OnGachaButton() {
  if (drawing()) return;
  const int p = focusdPage;
  if (!DrawOffered(p)) return;
  const int cost = costs[static_cast<size_t>(p)];
  if (User().coins < cost) return;
  std::vector<Ref<UI_itemButton>> blinded;
  for (const Ref<UI_itemButton>& b : PageButtons(p))
    if (b) blinded.push_back(b);
  std::vector<Ref<UI_itemButton>> candidates = DrawCandidates(p);
  if (candidates.empty()) return;
  gacha_ = StartRoutine(RunGacha(std::move(candidates), std::move(blinded), cost));
}

Routine UI_collections::RunGacha(std::vector<Ref<UI_itemButton>> _gachalist, std::vector<Ref<UI_itemButton>> _blinded,
                                 int _cost) {
  const int n = static_cast<int>(_gachalist.size());
  if (n == 0) co_return;
  if (GameObject* lock = touchLock.Get()) lock->SetActive(true);
  if (UIImage* l = layer.Get()) TweenColor(l, l->color.WithAlpha(kLayerAlpha), 0.3f);
  int loopindex = 0;
  float blinkdelta = kFlashEvery;
  const Draw draw = PickDraw(n);
  const int target = draw.target;
  int loops = target + n * draw.cycles + 1;
  for (auto& b : _blinded)
    if (b) b->SetBlind();

  // One step a frame; the time past a flash is dropped, so flashes come every 0.15 s or a
  // frame more.
  while (loops > 0) {
    blinkdelta -= scene().time.deltaTime;
    if (blinkdelta <= 0) {
      blinkdelta = kFlashEvery;
      if (UI_itemButton* b = _gachalist[static_cast<size_t>(loopindex)].Get()) b->SelectFrameBlink();
      --loops;
      if (++loopindex > n - 1) loopindex = 0;
    }
    co_await NextFrame();
  }
  co_await WaitSeconds(kDrawSettle);

  // Settled: the price, then the cup with its whole count, which the animated refresh turns
  // into the owned, current cup.
  User().AddCoins(-_cost);
  UI_itemButton* won = _gachalist[static_cast<size_t>(target)].Get();
  if (won && won->cup) User().AddSkinViewCount(won->cupKey, won->cup->videocount);
  if (won) {
    won->Refresh(0.3f);
    won->RefreshKeysData();
  }
  if (DataControl* data = DataControl::_instance) data->WriteUserData();
  for (auto& b : _blinded)
    if (b) b->ReleaseBlind();
  if (UIImage* l = layer.Get()) TweenColor(l, ResourceControl::colorBlackZero, 0.3f);
  if (GameObject* lock = touchLock.Get()) lock->SetActive(false);
  RefreshContentsStatus();
  RefreshDrawButton(focusdPage);
}

}  // namespace bf
