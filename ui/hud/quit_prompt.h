// The question back asks on the stage list (and the title), as a phone asks before an app
// closes: "Leave Brimful?" with Stay and Leave. Back again means Stay. The save is already
// written, so leaving loses nothing.
#pragma once
#include "engine/core/component.h"
#include "engine/core/template.h"

namespace bf {

class UI_quitPrompt : public Copyable<UI_quitPrompt> {
 public:
  static inline const char* kTitle = "Leave Brimful?";
  void OnCreate() override;
  void Stay();
  void Leave();
};

Template MakeQuitPromptTemplate();

}  // namespace bf
