// Every obstacle, goal platform and moving platform of a stage carries one: its flags pick
// the physics layer (what a tap can break, what the cup's bottom feels as the goal), whether
// the object is a free body, falls upwards, or floats between two way points. Kill is the
// break a tap sets off: off the breakable layer at once, then fade, grow and go.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace bf {

// Physics layer names of stage objects.
inline constexpr const char* kLayerBreakable = "OBJ_BREAKABLE";
inline constexpr const char* kLayerUnbreakable = "OBJ_UNBREAKABLE";
inline constexpr const char* kLayerGoal = "OBJ_GOAL";
inline constexpr const char* kLayerDefault = "Default";
// The slot of a stage layer name (named on first use).
int StageLayer(const char* name);

class StageObjectSetter : public Copyable<StageObjectSetter> {
 public:
  static constexpr float kBreakTime = 0.3f;     // fade and grow
  static constexpr float kBreakScale = 1.25f;   // uniform scale the break grows to
  static constexpr float kAntiGravityScale = -1;

  bool isFixedObject = false;     // no rigid body added; breaking keeps its joints
  bool isAntiGravity = false;     // a free body falls upwards
  bool isUnbreakable = false;
  bool isFloatingObject = false;  // floats between its two way-point children; implies fixed
  float floatingSpeed = 1;        // units per second; the sign picks the phase direction
  bool isGoal = false;
  RoutineHandle floating;
  // Where a floating object glides between, read from its way points when it starts.
  Vec2 floatFrom, floatTo;

  void OnCreate() override;
  Routine UpdateFloating();
  void Kill();
};

}  // namespace bf
