// The HUD's look: its colours, rounded panels drawn as vector shapes at any size, and the
// icon pictures (content/art/hud_*.svg) and text pictures the screens swap on their images.
#pragma once
#include <string>

#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_image.h"

namespace bf {

namespace hudcolor {
inline constexpr Color kInk = Color::Bytes(30, 42, 68);           // dark text and outlines
inline constexpr Color kPanel = Color::Bytes(18, 28, 54, 150);     // translucent dark panels
inline constexpr Color kPanelLight = Color::Bytes(255, 255, 255, 235);
inline constexpr Color kShade = Color::Bytes(10, 18, 40, 150);     // screen dimmer
inline constexpr Color kGold = Color::Bytes(255, 200, 61);
inline constexpr Color kBlueTop = Color::Bytes(98, 212, 255);
inline constexpr Color kBlueBottom = Color::Bytes(46, 143, 224);
inline constexpr Color kGreenTop = Color::Bytes(122, 232, 144);
inline constexpr Color kGreenBottom = Color::Bytes(40, 178, 92);
inline constexpr Color kPinkTop = Color::Bytes(255, 140, 170);
inline constexpr Color kPinkBottom = Color::Bytes(232, 72, 120);
inline constexpr Color kPurpleTop = Color::Bytes(182, 150, 255);
inline constexpr Color kPurpleBottom = Color::Bytes(104, 76, 224);
inline constexpr Color kGreyTop = Color::Bytes(206, 212, 224);
inline constexpr Color kGreyBottom = Color::Bytes(150, 160, 180);
inline constexpr Color kLiquid = Color::Bytes(64, 180, 255);
inline constexpr Color kMinLine = Color::Bytes(255, 90, 110, 190);
}  // namespace hudcolor

// A UI image that, without a sprite, draws a rounded rectangle of its rect: a vertical
// gradient from `top` to `bottom` (both multiplied by `color`), an optional outline and a
// soft drop shadow. With a sprite it draws as a plain image. Colour tweens work on `color`.
class RoundedImage : public Copyable<RoundedImage, UIImage> {
 public:
  float cornerRadius = 24;  // canvas units; at least half the height makes a pill
  Color top = Color::White();
  Color bottom = Color::White();
  Color outline = Color::Clear();
  float outlineWidth = 0;   // canvas units, inside the edge
  Vec2 shadowOffset{0, -8}; // canvas units (y up)
  Color shadow = Color::Clear();
  // The lower `lip` canvas units are drawn darker (a pressed-in candy look); 0 for none.
  float lip = 0;

  void DrawUI(Canvas& canvas, const UIDrawContext& ctx) override;
  // Drawn once at the size shown and then copied while these fields stay the same.
  bool LookKey(std::string& key, std::shared_ptr<const void>& keep) const override;
  Rect DrawBounds() const override;
};

namespace hudart {

// An icon of content/art/hud_<name>.svg drawn at size x size pixels (cached).
Sprite Icon(const std::string& name, int size = 128);
// A picture from content/art/<file>.svg (cached).
Sprite Picture(const std::string& file, int width, int height);
// A line of text as a picture (white, or tinted), for images that show words as sprites.
Sprite TextPicture(const std::string& text, int pixelSize, Color tint = Color::White(),
                   FontStyle style = FontStyle::Bold);
// A code-built rounded pill with a vertical gradient, for images that swap looks by sprite.
Sprite Pill(const std::string& name, int width, int height, Color top, Color bottom, float radius);
// A rounded ring (transparent inside), for selection frames.
Sprite Ring(int size, float radius, float width, Color color = Color::White());
// A round dot of one colour (page dots).
Sprite Dot(Color c);

}  // namespace hudart

}  // namespace bf
