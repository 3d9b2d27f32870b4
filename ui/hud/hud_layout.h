// The HUD canvas as the game authors it, laid out for the 1080 x 1920 reference and fitted to
// every phone aspect and to tablets: the in-play HUD, the stage list with its chapter
// carousel, the start overlay with its stage-jump list, the popup layer, the permission
// prompt, and the UIControl that drives them.
//
// Call AddHud from inside the main scene's template builder, beside the other controllers
// (so every creation hook runs after the whole scene is built):
//
//   scene.Instantiate({"Main", [&](GameObject& root) {
//     ... DataControl, ResourceControl (filled) ...
//     AddHud(scene, &root);
//     AddStagePlay(root);
//     ... SocialControl ...
//   }});
#pragma once
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"

namespace bf {

class UI_circularSlide;
class UI_stageList;
class UIControl;

struct Hud {
  UIControl* control = nullptr;
  GameObject* canvas = nullptr;       // "HUD": canvas, scaler, canvas fit, UIControl
  GameObject* popupParent = nullptr;  // "HUD/Popups": where result screens and popups go
  UI_stageList* stageList = nullptr;
  UI_circularSlide* carousel = nullptr;
};

// Adds "HUD" under parent (the scene root when parent is null).
Hud AddHud(Scene& scene, GameObject* parent);

// The parts, for tools and tests that want one screen alone.
Template MakeStageJumpEntryTemplate();  // one entry of the start overlay's stage-jump list

// Layout facts the tests and tools check against.
namespace hudlayout {
inline constexpr float kCarouselSpacing = 1500;  // canvas units between chapter pages
inline constexpr float kGaugeWidth = 520;
inline constexpr float kGaugeHeight = 40;
inline constexpr int kChapterPages = 5;
}  // namespace hudlayout

}  // namespace bf
