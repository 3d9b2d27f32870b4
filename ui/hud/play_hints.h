// How the game teaches itself while a stage plays, on the in-play HUD:
// - stage 1, until it is first won: a hand over the piece to tap, once taps count;
// - the first stage that brings a new kind of piece (metal that stays, a floating platform,
//   a rope or pendulum, a balloon, a piece that falls up; not a piece hidden inside the
//   goal): one short line saying what it does, once per record (remembered in the store
//   under kIntrosKey), on a card moved down from under the tap lock's bar to where it
//   covers nothing of the stage (else least of it) nor where things will pass (a ferry's
//   way, a pendulum's sweep), gone after kIntroTime or once a tap has broken a piece;
// - the first second's tap lock: a "get ready" bar that fills and says "go!", and answers a
//   tap that came too early;
// - a cup asleep for kStuckTime with no result (nothing left to break, or a break did not
//   free it): the replay button pulses;
// - a goal off the screen at the start: an arrow at the screen's edge points at it until it
//   comes into view.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

class StageControl;

class UI_playHints : public Copyable<UI_playHints> {
 public:
  static constexpr float kStuckTime = 3.0f;
  static constexpr float kIntroTime = 5.0f;
  static constexpr const char* kIntrosKey = "intros_seen";

  // Authored.
  Ref<RectTransform> hand;
  Ref<GameObject> intro;
  Ref<UIText> introText;
  Ref<GameObject> ready;
  Ref<UIImage> readyFill;
  Ref<UIText> readyText;
  Ref<GameObject> replayButton;
  Ref<RectTransform> goalArrow;

  // The kinds of piece a stage brings, by the names the store keeps, and each one's line.
  static std::vector<std::string> KindsIn(const GameObject& stage);
  static std::string IntroLine(const std::string& kind);

  // Read-outs for tests and pictures.
  bool handShown() const;
  bool introShown() const;
  bool stuckPulse() const { return stuck_ >= kStuckTime; }
  bool arrowShown() const;
  // Whether the new-piece line's card lies over part of this screen rectangle.
  bool introCovers(const Rect& screen) const;

  void Update() override;
  void RemapRefs(const RefRemap& m) override;

 private:
  void OnPlayStart(StageControl& stage);
  void PlaceIntro(GameObject& stage);
  void UpdateReady(float dt);
  void UpdateHand(float t);
  void UpdateStuck(float dt, float t);
  void UpdateArrow();
  std::vector<std::string> Seen() const;
  void Remember(const std::vector<std::string>& kinds);

  Ref<StageControl> stage_;
  bool playing_ = false;
  Ref<GameObject> handTarget_;
  float introLeft_ = 0;
  std::optional<Vec2> introSlot_;  // where the card was laid out
  float readyAfter_ = 0;  // seconds the "go!" still shows
  float punch_ = 0;
  int earlySeen_ = 0, breaksAtStart_ = 0;
  float stuck_ = 0;
  bool pulsing_ = false;
  bool goalSeen_ = true;
  float time_ = 0;
};

}  // namespace bf
