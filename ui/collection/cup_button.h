// One cup on a grade page of the collection: its picture or silhouette, its count "v / n",
// the frame on the current cup, and the tap rule (owned: choose it; in progress: its buy
// popup; locked: a one-second look at it). Its touches go to the page carousel first, so a
// drag across it turns the pages and only a tap counts. Top-grade cups carry their special
// effect while owned. It also gives the draw its three looks (dimmed, flashed, released).
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

struct Cups;
class UI_collections;
class UI_customInputHandle;

class UI_itemButton : public Copyable<UI_itemButton> {
 public:
  // Template values (children "Button", "Text"; "Shade" and the locker go at creation).
  Ref<UI_customInputHandle> inputHandle;
  std::string cupKey;
  Ref<UIImage> button;
  Ref<UIImage> selector;
  Ref<UIImage> cupIcon;
  Ref<UIImage> locker;
  Ref<UIImage> blind;
  bool isAvailable = false;
  Vec2 dPos{-101, 4.6f};  // the count icon beside the count
  Vec2 dSize{40, 39};
  Ref<UI_collections> parent;  // set by the screen before the button is created
  Ref<GameObject> effect;      // the top-grade effect, when the cup has one
  Ref<UIText> keysdata;
  Cups* cup = nullptr;         // the catalogue outlives every screen
  RoutineHandle showsec;

  static constexpr float kPreviewTime = 1.0f;
  static constexpr float kPopScale = 1.3f;
  static constexpr Vec2 kCountPos{38, -97};
  static constexpr float kCountFont = 40;
  static constexpr float kLockedLift = 18;  // the silhouette sits higher, over its count

  // Re-derives ownership and redraws; an animated refresh of a cup that just turned owned
  // makes it the current cup with a pop.
  void Refresh(float _animTime);
  // The count and the picture after the view count changed.
  void RefreshKeysData();
  // The tap.
  void OnSelect();
  // The draw's looks.
  void SetBlind();
  void SelectFrameBlink();
  void ReleaseBlind();

  // The record's view count and the count the cup needs (0 / 0 without a catalogue entry).
  int ViewCount() const;
  int NeededCount() const;
  bool IsOwned() const;
  bool IsCurrent() const;
  // Flashes shown by the draw since the screen opened (what the player saw).
  int flashes() const { return flashes_; }
  bool previewing() const { return showsec.IsRunning(); }

  void OnCreate() override;
  void OnStart() override;
  void RemapRefs(const RefRemap& m) override;

 private:
  Routine StartSteps();
  Routine ShowFor1Sec();
  void ShowEffect(bool on);
  void PaintButton();
  Vec2 iconHome_;
  int flashes_ = 0;
};

}  // namespace bf
