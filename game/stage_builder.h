// Stage templates built from stage files: every obstacle with its collider, drawn shape,
// body and StageObjectSetter, floating way points, ropes and distance joints with their
// markers and lines, the "GOAL_" child with its goal point, the "PLAYER_Cup" placeholder,
// the meter marker and star lines, under a root carrying the StageControl values.
#pragma once
#include <string>
#include <vector>

#include "engine/core/template.h"
#include "game/stage_file.h"

namespace bf {

class GameObject;
class ResourceControl;

// Child names inside a built stage.
inline constexpr const char* kCupPlaceholderName = "PLAYER_Cup";
inline constexpr const char* kGoalPointName = "GoalPoint";
inline constexpr const char* kMeterName = "Meter";
inline constexpr const char* kWayPointNames[2] = {"WayPoint1", "WayPoint2"};
inline constexpr const char* kRopeAnchorName = "RopeAnchor";
inline constexpr const char* kJointAnchorName = "JointAnchor";

Template MakeStageTemplate(StageDef stage);
// Every stage of a folder (content/stages); throws StageFileError naming a broken file.
std::vector<Template> LoadStageTemplates(const std::string& dir);

// What the catalogue takes from here: stageList from the stage files of `dir` (throws
// StageFileError for a broken file), ironBar and altitudeIndicator.
void FillStageCatalogue(ResourceControl& catalogue, const std::string& dir);

// The meter marker: a "0m" text and a tick line, with one highlight child (kept hidden in
// normal stages). The catalogue's altitudeIndicator is this template too.
Template MakeMeterMarkerTemplate();
void BuildMeterMarker(GameObject& root);
// The bar that takes the goal's place at the bottom of endless stages (catalogue ironBar):
// a breakable fixed bar, so the cup goes on down when it is broken.
Template MakeIronBarTemplate();

}  // namespace bf
