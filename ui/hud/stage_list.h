// The stage list: one button per stage on chapter pages of 20 in the carousel, the star and
// gold totals, page dots, chapter backgrounds riding with their pages, and the free-gold
// video. Also the stage-jump entries of the start overlay, which start any stage by index.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "ui/kit/circular_slide.h"

namespace bf {

class UI_stageButton;

class UI_stageList : public Copyable<UI_stageList> {
 public:
  static constexpr int kChapterSize = 20;
  static constexpr int kFreeGold = 300;  // what the free-gold video pays

  // Authored.
  std::vector<Ref<GameObject>> stageListgrid;  // one grid per chapter; grid 0's first child is the template
  Ref<UI_circularSlide> slide;
  Ref<UIText> starcount;
  Ref<UIText> goldcount;
  Ref<GameObject> pageParent;
  std::vector<Ref<UIImage>> pages;
  Sprite pageOff, pageOn;
  std::vector<Ref<UIImage>> stageBgs;

  void Init();
  void Refresh();
  void SetPage(int _page);
  void Get100Gold();

  void OnCreate() override;
  void OnStart() override;
  void Update() override;
  void RemapRefs(const RefRemap& m) override;

  const std::vector<Ref<UI_stageButton>>& buttons() const { return buttonList; }

 private:
  std::vector<Ref<UI_stageButton>> buttonList;
};

class UI_stageButton : public Copyable<UI_stageButton> {
 public:
  static inline Ref<UI_stageButton> lastSelected;

  // Authored.
  Color numberNormalColor = Color::White();
  Ref<UI_stageList> parent;

  UI_stageButton() = default;
  // A copy keeps the authored look and starts unset (the list sets each copy up itself).
  UI_stageButton(const UI_stageButton& o);

  UI_stageButton* SetStageIndex(int _stage, UI_stageList* _parent, int _themecode);
  void Init();
  int CheckState();
  void OnSelect();
  void SetToLockstate();
  void SetToSelectedState();
  void SetToPlayableState();
  void RefreshStars(int _stars);

  void RemapRefs(const RefRemap& m) override;

  // Read-outs for the screens and tests.
  int stageIndex() const { return stage; }
  int themeIndex() const { return themecode; }
  bool selected() const { return isSelected; }
  int progress() const { return currentstageprogress; }
  UIImage* buttonImage() const { return button.Get(); }
  UIImage* selectFrame() const { return selectframe.Get(); }
  UIImage* lockImage() const { return locker.Get(); }
  UIText* number() const { return numberText.Get(); }
  UIImage* starImage(int i) const;

 private:
  const struct StageThemeColor* Theme() const;
  std::vector<Ref<UIImage>> star;
  Ref<UIImage> selectframe;
  Ref<UIImage> locker;
  Ref<UIText> numberText;
  Ref<UIImage> button;
  int stage = 0;
  bool isSelected = false;
  int currentstageprogress = -1;
  int themecode = 0;
  bool isInit = false;
};

// One entry of the start overlay's stage-jump list.
class UI_stageMove : public Copyable<UI_stageMove> {
 public:
  Ref<UIText> text;
  void SetStage(int _StageNumber);
  void OnPush();
  void RemapRefs(const RefRemap& m) override { text.Remap(m); }
  int stage() const { return stageid; }

 private:
  int stageid = 0;
};

// The title of stage `index` as its template's StageControl carries it ("" when there is no
// such stage). Each template is built once, switched off, to read it.
std::string StageTemplateName(int index);

}  // namespace bf
