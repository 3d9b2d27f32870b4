// The stage-play part of the main scene, for the program and for tests that need the same
// scene: the game controller with its stage parent and background, the camera rig with its
// child camera (which carries the liquid renderer), and the sound controller with its two
// effect channels and the "break" and "bottom" sounds.
//
// Call AddStagePlay from inside the main scene's template builder (so every creation hook
// runs after the whole scene is built), after the data and catalogue controllers and
// before or after the HUD; then FillStagePlayCatalogue on the catalogue before it is
// created (it fills the touch effect and each cup's in-game template; the stages, meter
// marker and iron bar come from FillStageCatalogue of game/stage_builder.h).
#pragma once
#include "engine/core/game_object.h"

namespace bf {

class GameControl;
class CameraControl;
class SoundControl;
class ResourceControl;

struct StagePlay {
  GameControl* game = nullptr;
  CameraControl* camera = nullptr;
  SoundControl* sound = nullptr;
  GameObject* stageParent = nullptr;
};

// Adds, under root: "GameControl", "StageParent", "CameraRig" (children "Main Camera" and
// "Background") and "SoundControl" (children "FxChannel0", "FxChannel1").
StagePlay AddStagePlay(GameObject& root);

// The catalogue's touch effect and every cup's in-game template (its rim from the cup's
// grade).
void FillStagePlayCatalogue(ResourceControl& catalogue);

// What a screen's play does, for tests and tools: loads the record's lastTryStage, puts the
// start overlay and the stage list away and starts play.
void PlayLastTriedStage();

}  // namespace bf
