// Cup faces drawn from a few shapes: a pair of eyes and a mouth per frame, in the ink and
// features of one face's style. The catalogue describes every frame this way.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace bf {

enum class EyeShape { Open, Wide, Closed, Happy, Squint, Cross, Angry, Worried, Star, Heart, Spiral };
enum class MouthShape { Smile, Grin, Flat, O, Open, Frown, Wavy, Teeth, Tongue, Cat };
enum class BrowStyle { None, Thin, Thick };

// What stays the same across one face's frames.
struct FaceStyle {
  Color ink = Color::Bytes(40, 40, 48);
  Color eyeWhite = Color::White();
  Color tongue = Color::Bytes(255, 120, 140);
  std::optional<Color> cheeks;  // blush under the eyes
  bool pupils = false;          // eyes drawn as whites with pupils instead of dots
  BrowStyle brows = BrowStyle::None;
  bool whiskers = false;
  bool lashes = false;              // three lashes over each open eye
  std::optional<Color> glasses;     // round frames around the eyes
  std::optional<Color> freckles;    // dots across the cheeks
  std::optional<Color> moustache;   // under the nose
  float eyeSize = 1;            // scales every eye shape
  float eyeSpacing = 0.36f;     // between eye centres, share of the frame width
};

// One frame of an animation.
struct FaceFrame {
  EyeShape eyes = EyeShape::Open;
  MouthShape mouth = MouthShape::Smile;
  Vec2 look;             // where the eyes look, share of the frame (x right, y down)
  float mouthSize = 1;   // scales the mouth
  bool sweat = false;    // a drop at the side of the head
  bool tears = false;    // drops under the eyes
};

// A size x size frame on a clear background, premultiplied.
Image DrawFace(const FaceStyle& style, const FaceFrame& frame, int size);

// The names the catalogue files use ("open", "wide", ... / "smile", "grin", ...).
std::optional<EyeShape> EyeShapeNamed(std::string_view name);
std::optional<MouthShape> MouthShapeNamed(std::string_view name);
std::optional<BrowStyle> BrowStyleNamed(std::string_view name);
// Every accepted name, for messages.
std::string EyeShapeNames();
std::string MouthShapeNames();
std::string BrowStyleNames();

// The same outline in one colour (alpha kept), for silhouettes of locked cups.
Image Silhouette(const Image& src, Color color);

}  // namespace bf
