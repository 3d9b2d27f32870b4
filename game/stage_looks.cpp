#include "game/stage_looks.h"

namespace bf {

const StageStyle& StyleOf(StageLook look) {
  // Breakable pieces are warm and bright; what stays is cool and dark.
  static const StageStyle breakable{Color::Bytes(247, 168, 72), Color::Bytes(160, 88, 30), 0.05f, 0};
  static const StageStyle unbreakable{Color::Bytes(104, 112, 128), Color::Bytes(52, 56, 66), 0.05f, 0};
  static const StageStyle goal{Color::Bytes(96, 206, 112), Color::Bytes(36, 120, 56), 0.06f, 0};
  static const StageStyle floating{Color::Bytes(92, 190, 240), Color::Bytes(30, 104, 160), 0.05f, 0};
  static const StageStyle balloon{Color::Bytes(240, 80, 96), Color::Bytes(255, 236, 240), 0.04f, 1};
  static const StageStyle antigravity{Color::Bytes(176, 112, 240), Color::Bytes(250, 236, 255), 0.05f, 0};
  switch (look) {
    case StageLook::Breakable: return breakable;
    case StageLook::Unbreakable: return unbreakable;
    case StageLook::Goal: return goal;
    case StageLook::Floating: return floating;
    case StageLook::Balloon: return balloon;
    case StageLook::AntiGravity: return antigravity;
  }
  return breakable;
}

}  // namespace bf
