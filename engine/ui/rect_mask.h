// Rect masks: what lies under this element draws (and is hit) only inside its rectangle,
// for windows such as a scrolling reel or a carousel. The clip is the rectangle's bounds on
// screen, so a rotated mask clips to its bounding box.
#pragma once
#include "engine/core/component.h"

namespace bf {

class RectMask : public Copyable<RectMask> {};

}  // namespace bf
