// Stage files: content/stages/NNN.json read into plain stage descriptions, fully checked.
// The format is documented in content/stages/README.md. Every position in a file is in the
// stage's own frame (metres, y up); joint anchors are in the frame of the body that holds them.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace bf {

// A stage file that cannot be played: what() reads "<file>: <field>: <what is wrong>".
class StageFileError : public std::runtime_error {
 public:
  StageFileError(std::string file, std::string field, const std::string& problem);
  const std::string& file() const { return file_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_, field_;
};

enum class ShapeKind { Box, Circle, Polygon };

struct ShapeDef {
  ShapeKind kind = ShapeKind::Box;
  Vec2 size{1, 1};            // box
  float radius = 0.5f;        // circle
  std::vector<Vec2> points;   // polygon, convex, counter-clockwise after loading
  Vec2 offset;                // centre of the shape in the object's frame
  float density = 1;
  float friction = 0.6f;
  float bounciness = 0;
};

enum class BodyKind { Dynamic, Kinematic, Static };

struct BodyDef {
  BodyKind type = BodyKind::Dynamic;
  float gravityScale = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;
  bool fixedRotation = false;
};

// The StageObjectSetter flags, under their component names.
struct StageObjectFlags {
  bool isFixedObject = false;
  bool isAntiGravity = false;
  bool isUnbreakable = false;
  bool isFloatingObject = false;
  float floatingSpeed = 1;
  bool isGoal = false;
  bool Breakable() const { return !isGoal && !isUnbreakable; }
};

// How an obstacle is drawn; each kind has its own fill and outline.
enum class StageLook { Breakable, Unbreakable, Goal, Floating, Balloon, AntiGravity };
const char* LookName(StageLook look);

// A spring joint drawn as a rope; connectedBody names another object, empty for none.
struct RopeDef {
  std::string connectedBody;
  Vec2 anchor;                  // on this object, in its frame
  Vec2 connectedAnchor;         // on the connected object, in its frame
  std::optional<float> distance;  // rest length; default: the anchors' distance at build
  float frequency = 3;
  float dampingRatio = 0.4f;
};

// A distance joint drawn as a straight line to a fixed point of the stage.
struct DistanceJointDef {
  Vec2 anchor;                  // on this object, in its frame
  Vec2 fixedPoint;              // in the stage frame
  std::optional<float> distance;
  bool maxDistanceOnly = false;
};

struct StageObjectDef {
  std::string name;
  Vec2 position;
  float rotation = 0;  // radians (degrees in the file)
  float z = 0;
  ShapeDef shape;
  StageLook look = StageLook::Breakable;
  StageObjectFlags flags;
  std::optional<BodyDef> body;   // given, or added for free and floating objects
  std::vector<Vec2> wayPoints;   // floating objects: exactly two, in the stage frame
  std::optional<RopeDef> rope;
  std::optional<DistanceJointDef> distanceJoint;
  // Whether the object carries a rigid body once built.
  bool HasBody() const { return body.has_value() || !flags.isFixedObject || flags.isFloatingObject; }
};

struct StarLineDef {
  float y = 0;
  int number = 1;
};

struct StageDef {
  std::string file;        // as given to the loader, for messages
  int index = 0;           // zero-based stage number
  // StageControl values.
  std::string stageName;
  int minWater = 10;
  int keyEarnAmount = 20;
  bool isRewardBoostStage = false;
  int star1water = 30;
  int star2water = 60;
  int star3water = 90;
  Vec2 cupPosition;             // the "PLAYER_Cup" placeholder
  StageObjectDef goal;          // built as "GOAL_<name>", flagged isGoal
  Vec2 goalPoint;               // the goal's first child, in the stage frame
  Vec2 meterPosition{-2.3f, 0}; // the meter marker; its y is moved to the goal at set-up
  std::vector<StageObjectDef> objects;
  std::vector<StarLineDef> starLines;

  const StageObjectDef* FindObject(const std::string& name) const;
};

// Parses one stage file's text; `file` names it in messages. Throws StageFileError.
StageDef ParseStageText(const std::string& text, const std::string& file, int index);
// Reads and parses one file.
StageDef LoadStageFile(const std::string& path, int index);
// Every NNN.json of a folder, numbered from 001 without gaps (001.json is stage 0).
std::vector<StageDef> LoadStageFolder(const std::string& dir);

}  // namespace bf
