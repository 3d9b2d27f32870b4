// UI texts: a string drawn in the element's rect with the game's font.
#pragma once
#include <memory>
#include <string>

#include "engine/render/font.h"  // TextAnchor, FontStyle
#include "engine/ui/ui_graphic.h"

namespace bf {

class UIText : public Copyable<UIText, UIGraphic> {
 public:
  UIText() { raycastTarget = false; }  // labels let taps through to what they sit on
  std::string text;
  float fontSize = 40;  // canvas units (line height of the font at this size)
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  // Breaks lines at spaces to fit the rect's width (explicit "\n" always breaks).
  bool wrap = false;
  float lineSpacing = 1;

  // Size the text takes at its font size, in canvas units (widest line, all lines).
  Vec2 PreferredSize() const;
  // The text with line breaks where wrapping puts them, at a font size in pixels and a
  // width limit in pixels.
  std::string WrappedText(int pixelSize, float maxWidthPixels) const;

  void DrawUI(Canvas& canvas, const UIDrawContext& ctx) override;
  bool HashLook(DrawHash& hash) const override;
};

}  // namespace bf
