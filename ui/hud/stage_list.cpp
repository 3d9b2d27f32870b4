/*
 * Builds the stage list out of one authored button, shows progress, stars and coins from the
 * player's record, and starts the stage that is tapped. Init clones the button across the chapter
 * grids, then Refresh has the buttons read their state. A press goes through the input relay to
 * the circular slide, which tells a drag from a tap; a tap writes lastTryStage, repaints the
 * button and starts the game. The stage-jump entry takes the same way into the game from a plain
 * stage number.
 */
#include "ui/hud/stage_list.h"

#include <algorithm>
#include <unordered_map>

#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "ui/hud/ui_control.h"
#include "ui/hud/screen_fit.h"
#include "ui/kit/free_gold.h"

namespace bf {


namespace {

UserData& Record() { return DataControl::USER_DATA; }

// Names read from the stage templates, once per scene.
class StageNameCache : public Service {
 public:
  explicit StageNameCache(Scene& scene) : scene_(scene) {}
  std::string Get(int index) {
    if (auto it = names_.find(index); it != names_.end()) return it->second;
    ResourceControl* res = ResourceControl::_instance;
    // This empty answer isn't stored, so a call made before the stages are loaded doesn't spoil a
    // later one.
    if (!res || index < 0 || index >= static_cast<int>(res->stageList.size())) return "";
    // Built under a switched-off holder: no creation hooks, no bodies, gone at the frame's end.
    GameObject* holder = scene_.CreateObject("StageNameProbe");
    // Must come before Instantiate, or the built stage would come alive under an active parent.
    holder->SetActive(false);
    GameObject* built = scene_.Instantiate(res->stageList[index], holder);
    std::string name;
    if (StageControl* sc = built->GetComponent<StageControl>()) name = sc->stageName;
    scene_.Destroy(holder);
    // A template without a StageControl is stored with an empty name, so it isn't built again on
    // the next call.
    names_[index] = name;
    return name;
  }

 private:
  Scene& scene_;
  std::unordered_map<int, std::string> names_;
};

}  // namespace

std::string StageTemplateName(int index) {
  // The cache is a service of the current scene, so without a scene there is nowhere to look and
  // the name is empty.
  if (!Scene::HasCurrent()) return "";
  return Scene::Current().GetService<StageNameCache>().Get(index);
}

// ---- the list -----------------------------------------------------------------------------

void UI_stageList::RemapRefs(const RefRemap& m) {
  for (auto& g : stageListgrid) g.Remap(m);
  slide.Remap(m);
  starcount.Remap(m);
  goldcount.Remap(m);
  pageParent.Remap(m);
  for (auto& p : pages) p.Remap(m);
  for (auto& b : stageBgs) b.Remap(m);
  for (auto& b : buttonList) b.Remap(m);
}

void UI_stageList::OnCreate() {
  // The slide keeps this callback, so it holds a Ref and does nothing once the list is gone.
  if (UI_circularSlide* s = slide.Get()) s->OnPageFocused = [self = Ref<UI_stageList>(this)](int page) {
    if (self) self->SetPage(page);
  };
}

void UI_stageList::OnStart() { Init(); }

void UI_stageList::Init() {
  ResourceControl* res = ResourceControl::_instance;
  const int N = res ? static_cast<int>(res->stageList.size()) : 0;
  buttonList.clear();
  GameObject* grid0 = stageListgrid.empty() ? nullptr : stageListgrid[0].Get();
  // Everything is copied from the first child of the first grid; without it, or without a stage
  // button on it, Init stops before Refresh.
  if (!grid0 || grid0->childCount() == 0) return;
  GameObject* templ = grid0->GetChild(0);
  auto* first = templ->GetComponent<UI_stageButton>();
  if (!first) return;
  // The authored button itself becomes stage 0 and is the source for the clones below.
  if (N > 0) buttonList.emplace_back(first->SetStageIndex(0, this, 0));
  for (int s = 1; s < N; ++s) {
    // Integer division picks the grid: stages 0 to kChapterSize - 1 go on the first, stage
    // kChapterSize opens the second.
    const int chapter = s / kChapterSize;
    GameObject* grid = chapter < static_cast<int>(stageListgrid.size()) ? stageListgrid[chapter].Get() : nullptr;
    if (!grid) break;  // no page for this chapter in the layout
    GameObject* copy = scene().Clone(*templ, grid);
    copy->SetParent(grid, false);
    if (auto* b = copy->GetComponent<UI_stageButton>()) buttonList.emplace_back(b->SetStageIndex(s, this, chapter));
  }
  const int C = N / kChapterSize;
  if (C >= 2 && !pages.empty() && pages[0] && pageParent) {
    // The authored dot stands for the first chapter, so C = 3 adds two clones.
    for (int i = 0; i < C - 1; ++i) {
      GameObject* dot = scene().Clone(pages[0]->gameObject(), pageParent.Get());
      dot->SetParent(pageParent.Get(), true);
      // Set after the reparenting, so it overwrites whatever scale that left.
      dot->transform.localScale = {1, 1};
      pages.emplace_back(dot->GetComponent<UIImage>());
    }
  }
  // Runs last, since it needs the finished buttonList to paint the states and add up the stars.
  Refresh();
}

void UI_stageList::Refresh() {
  int sum = 0;
  for (auto& b : buttonList)
    if (UI_stageButton* btn = b.Get()) {
      int p = btn->CheckState();
      // Locked stages report a negative progress and add nothing: -1, 2 and 5 add up to 0 + 2 + 3
      // = 5.
      if (p > 0) sum += std::min(p, 3);  // a stage gives at most three, whatever the record says
    }
  if (UI_circularSlide* s = slide.Get()) s->ForceToChapter((Record().lastTryStage + 1) / kChapterSize);
  if (starcount) starcount->text = std::to_string(sum);
  if (goldcount) goldcount->text = std::to_string(Record().coins);
}

void UI_stageList::SetPage(int _page) {
  if (pages.empty()) return;
  // A page beyond the dots lights the nearest one: with three dots, page -1 lights the first and
  // page 7 the last.
  const int k = std::clamp(_page, 0, static_cast<int>(pages.size()) - 1);
  for (int i = 0; i < static_cast<int>(pages.size()); ++i)
    if (UIImage* dot = pages[i].Get()) dot->sprite = i == k ? pageOn : pageOff;
}

void UI_stageList::Update() {
  UI_circularSlide* s = slide.Get();
  if (!s) return;
  for (int i = 0; i < static_cast<int>(stageBgs.size()); ++i) {
    RectTransform* page = s->GetObject(i);
    UIImage* bg = stageBgs[i].Get();
    if (!page || !bg) continue;
    // Backgrounds are separate objects from the pages, so their position is copied every frame to
    // keep them together while the slide moves. A background without a matching page stays where
    // it is.
    if (RectTransform* rt = bg->rectTransform()) rt->SetAnchoredPosition(page->anchoredPosition());
  }
}

void UI_stageList::Get100Gold() {
  ShowFreeGoldVideo("Freecoins_StageList", kFreeGold, [self = Ref<UI_stageList>(this)] {
    // The label is read afresh from the record, with no adding up here. The list may be gone by
    // the time this runs, hence the Ref.
    if (self && self->goldcount) self->goldcount->text = std::to_string(Record().coins);
  });
}

// ---- one stage button -----------------------------------------------------------------------

UI_stageButton::UI_stageButton(const UI_stageButton& o)
    : Copyable<UI_stageButton>(o), numberNormalColor(o.numberNormalColor), parent(o.parent) {}

void UI_stageButton::RemapRefs(const RefRemap& m) {
  parent.Remap(m);
  for (auto& s : star) s.Remap(m);
  selectframe.Remap(m);
  locker.Remap(m);
  numberText.Remap(m);
  button.Remap(m);
}

UI_stageButton* UI_stageButton::SetStageIndex(int _stage, UI_stageList* _parent, int _themecode) {
  stage = _stage;
  parent = _parent;
  themecode = _themecode;
  // Init comes after the fields are set, because it reads the stage for the number and the theme
  // code for the lock picture.
  Init();
  return this;
}

const StageThemeColor* UI_stageButton::Theme() const {
  ResourceControl* res = ResourceControl::_instance;
  // A chapter without a theme gives null, and the callers then leave the theme colours as they
  // are.
  if (!res || themecode < 0 || themecode >= static_cast<int>(res->themecolors.size())) return nullptr;
  return &res->themecolors[themecode];
}

void UI_stageButton::Init() {
  // The copy constructor hands on neither this flag nor the child references, so a clone runs Init
  // in full and finds its own children.
  if (isInit) return;
  isInit = true;
  GameObject& self = gameObject();
  button = self.GetComponent<UIImage>();
  auto childGraphic = [&](const char* name) -> GameObject* { return self.Find(name); };
  if (GameObject* t = childGraphic("Text")) numberText = t->GetComponent<UIText>();
  if (GameObject* s = childGraphic("Select")) selectframe = s->GetComponent<UIImage>();
  if (GameObject* l = childGraphic("Lock")) locker = l->GetComponent<UIImage>();
  if (const StageThemeColor* T = Theme(); T && locker) locker->sprite = T->lockerImage;
  star.clear();
  if (GameObject* stars = childGraphic("Stars"))
    for (size_t i = 0; i < 3 && i < stars->childCount(); ++i) star.emplace_back(stars->GetChild(i)->GetComponent<UIImage>());

  auto* relay = self.GetComponent<UI_customInputHandle>();
  // A clone can bring a relay along from the authored button. Both actions are overwritten below,
  // so that they act on this button and not on the one it was copied from.
  if (!relay) relay = self.AddComponent<UI_customInputHandle>();
  Ref<UI_stageButton> me(this);
  relay->onButtonDown = [me] {
    if (!me || !me->parent || !me->parent->slide) return;
    // The slide hears of the press as well, so a drag can begin on top of a button.
    me->parent->slide->OnPointerDownHandle();
  };
  relay->onButtonUp = [me] {
    if (!me) return;
    UI_circularSlide* slide = me->parent && me->parent->slide ? me->parent->slide.Get() : nullptr;
    // The slide says whether the pointer was dragged; without a slide, every release counts as a
    // tap.
    bool dragged = slide ? slide->OnPointerUpHandle(true) : false;
    // The button is checked once more in case the slide's handling removed it.
    if (!dragged && me) me->OnSelect();
  };
  // Stages count from 0 inside and from 1 on screen: stage 0 shows "1".
  if (numberText) numberText->text = std::to_string(stage + 1);
}

UIImage* UI_stageButton::starImage(int i) const {
  return i >= 0 && i < static_cast<int>(star.size()) ? star[i].Get() : nullptr;
}

int UI_stageButton::CheckState() {
  const int p = Record().GetProgress(stage);
  // Stored before the state is set, because the playable and selected states read it to paint the
  // stars.
  currentstageprogress = p;
  if (p < 0) {
    SetToLockstate();
  } else {
    // Progress of 0 or more means the stage is open; the one tried last is shown as selected.
    if (Record().lastTryStage == stage)
      SetToSelectedState();
    else
      SetToPlayableState();
    RefreshStars(p);
  }
  return p;
}

void UI_stageButton::SetToLockstate() {
  const StageThemeColor* T = Theme();
  if (button && T) button->color = T->buttonLockColor;
  // Parts are hidden by colour and their objects stay active, so the other states bring them back
  // by setting a colour.
  if (selectframe) selectframe->color = ResourceControl::colorWhiteZero;
  if (locker && T) locker->color = T->lockerColor;
  if (numberText) numberText->color = ResourceControl::colorWhiteZero;
  for (auto& s : star)
    if (s) s->color = ResourceControl::colorWhiteZero;
  isSelected = false;
}

void UI_stageButton::SetToPlayableState() {
  const StageThemeColor* T = Theme();
  if (button && T) button->color = T->buttonNormalColor;
  if (selectframe) selectframe->color = ResourceControl::colorWhiteZero;
  if (locker) locker->color = ResourceControl::colorWhiteZero;
  if (numberText) numberText->color = numberNormalColor;
  // Must be set before RefreshStars, which picks the colour of unearned stars by it.
  isSelected = false;
  RefreshStars(currentstageprogress);
}

void UI_stageButton::SetToSelectedState() {
  // The button selected before goes back to playable first, so a tap needs to repaint just these
  // two and not the whole list. Selecting the same button again skips this.
  if (UI_stageButton* prev = lastSelected.Get(); prev && prev != this) prev->SetToPlayableState();
  const StageThemeColor* T = Theme();
  if (button && T) button->color = T->buttonSelectedColor;
  if (selectframe && T) selectframe->color = T->selectorColor;
  if (locker) locker->color = ResourceControl::colorWhiteZero;
  if (numberText && T) numberText->color = T->numberSelectedColor;
  isSelected = true;
  lastSelected = this;
  if (parent && parent->slide) parent->slide->ForceToChapter((stage + 1) / UI_stageList::kChapterSize - 1);
  RefreshStars(currentstageprogress);
}

void UI_stageButton::RefreshStars(int _stars) {
  const StageThemeColor* T = Theme();
  if (!T) return;
  for (int i = 0; i < static_cast<int>(star.size()); ++i) {
    UIImage* s = star[i].Get();
    if (!s) continue;
    // With _stars = 2, stars 0 and 1 are lit and star 2 gets the off colour that suits the
    // selection.
    s->color = i < _stars ? T->starOnColor : (isSelected ? T->starOffSelectedColor : T->starOffColor);
  }
}

void UI_stageButton::OnSelect() {
  // A locked stage ignores the tap. This relies on the progress stored by the last CheckState.
  if (currentstageprogress < 0) return;
  // Written before CheckState, which compares it with this stage to choose the selected look.
  Record().lastTryStage = stage;
  CheckState();
  GameControl* gc = GameControl::_instance;
  if (gc) gc->SetStage(Record().lastTryStage);
  if (UIControl* ui = UIControl::_instance) {
    ui->HideGamestarter();
    ui->HideStageList();
  }
  // Comes last: the stage is already set and the menus are hidden when play begins.
  if (gc) gc->GameStart();
}

// ---- stage-jump entry -------------------------------------------------------------------------

void UI_stageMove::SetStage(int _StageNumber) {
  stageid = _StageNumber;
  // Shows the name and the number counted from 0, as "Name (4)"; a number outside the list leaves
  // the name empty.
  if (text) text->text = StageTemplateName(_StageNumber) + " (" + std::to_string(_StageNumber) + ")";
}

void UI_stageMove::OnPush() {
  // Takes the stage as given and doesn't look at its progress, unlike a tap in the list.
  Record().lastTryStage = stageid;
  GameControl* gc = GameControl::_instance;
  if (gc) gc->SetStage(Record().lastTryStage);
  if (UIControl* ui = UIControl::_instance) {
    ui->HideGamestarter();
    // The start overlay lies over the stage list: the stage would start hidden behind it.
    ui->HideStageList();
  }
  if (gc) gc->GameStart();
}

}  // namespace bf
