// What the stage-clear and stage-failed screens share: the heading that names the played
// stage in its chapter's colour, the card they are built on, and their pieces of art.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "ui/kit/popup.h"

namespace bf {

class GameObject;

// The stage the player just played, as the stage list numbers it (1 for stage index 0):
// the running stage's name when it is a number, else lastTryStage + 1.
int PlayedStageNumber();

// Names the played stage ("stage 12") and gives the chapter's colour to its ribbons when
// the screen's first frame comes (the stage is known by then).
class ResultHeading : public Copyable<ResultHeading> {
 public:
  Ref<UIText> stageLabel;
  std::vector<Ref<UIImage>> chapterTinted;
  void OnStart() override;
  void RemapRefs(const RefRemap& m) override;
};

class RoundedImage;

// The common frame of a result screen, built into the screen's root: the dimmed full-screen
// backdrop (the root's own image, which also takes the taps meant for the stage), the card
// with its shadow, the ribbon with the title across the card's top, and the stage line
// under it, named by a ResultHeading on the root.
struct ResultCard {
  RoundedImage* card = nullptr;
  GameObject* content = nullptr;  // where the card's contents go (the card, or its clip)
  RoundedImage* ribbon = nullptr;
  UIText* title = nullptr;  // the words on the ribbon
  ResultHeading* heading = nullptr;
};
struct ResultCardLook {
  Color dim;
  Vec2 position, size;
  Color cardBottom;
  std::string title;
  Color ribbonTop, ribbonBottom;
  float ribbonY = 0;  // below the card's top edge
  Color stageInk;
  // Contents clipped to the card (for a card that grows open); the card's shadow stays.
  bool clipContent = false;
};
ResultCard BuildResultCard(GameObject& root, const ResultCardLook& look);

// Keeps the native ad views off the card where it comes to rest (centre and size in canvas
// units of the screen's root), so Retry, Next and Home are never under an ad.
void KeepAdsClear(GameObject& root, Vec2 centre, Vec2 size);

// The player's gold total in a pill at the top edge of a result screen (by default in the
// middle, over the HUD's stage title); returns its number.
UIText* BuildGoldTotal(GameObject& root, Vec2 anchor = {0.5f, 1}, Vec2 at = {0, -108});

namespace resultart {

// A confetti piece: shape 0 a ribbon strip, 1 a dot, 2 a small star; in colour `tone` of
// the palette (taken modulo its size).
Sprite Confetti(int shape, int tone);
// The greyed button look, as a pill of that size in canvas units.
Sprite DisabledPill(int width, int height);

}  // namespace resultart

}  // namespace bf
