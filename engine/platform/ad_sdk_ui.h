// Building blocks of the overlays the platform draws over the game (house ads, the consent
// prompt): a canvas of their own above every game canvas, panels, labels, buttons and the
// pictures they use, rasterised at the size they are shown.
#pragma once
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/art.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf::overlay {

// Canvas orders: game canvases stay below 100; native views and banners sit over them, full
// screen ads and prompts over everything.
inline constexpr int kViewOrder = 900;
inline constexpr int kFullScreenOrder = 1000;
inline constexpr int kPromptOrder = 1100;

// The overlays' colours.
namespace palette {
inline constexpr Color kNight = Color::Bytes(12, 20, 44);
inline constexpr Color kDeep = Color::Bytes(28, 58, 122);
inline constexpr Color kSky = Color::Bytes(86, 170, 255);
inline constexpr Color kWater = Color::Bytes(60, 150, 255);
inline constexpr Color kFoam = Color::Bytes(236, 244, 255);
inline constexpr Color kInk = Color::Bytes(24, 32, 60);
inline constexpr Color kMuted = Color::Bytes(98, 110, 140);
inline constexpr Color kAmber = Color::Bytes(255, 196, 60);
inline constexpr Color kGreen = Color::Bytes(70, 200, 120);
inline constexpr Color kPaper = Color::Bytes(250, 251, 255);
}  // namespace palette

// A root object with its own UI canvas at `sortOrder` (reference 1080 x 1920, matched
// half-way), built at once; `fill` adds its contents.
GameObject* MakeCanvas(Scene& scene, const std::string& name, int sortOrder,
                       const std::function<void(GameObject& root)>& fill);
// Screen pixels per canvas unit for the overlays on the current screen, and the screen's
// size in canvas units.
float PixelsPerUnit(Scene& scene);
Vec2 CanvasUnits(Scene& scene);

// An element with anchors, pivot, anchored position and size (canvas units).
GameObject* Box(GameObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                Vec2 pivot, Vec2 position, Vec2 size);
// Point anchors at `anchor` (the pivot too).
GameObject* Place(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
// Stretched over the whole parent.
GameObject* Fill(GameObject& parent, const std::string& name);

// A prompt's dimmed screen and its rounded paper card, `height` tall and as wide as fits
// (at most 900); size is set to the card's size.
GameObject* PromptCard(Scene& scene, GameObject& root, float height, Vec2& size);

// A plain colour over the element's rect; it takes taps (and keeps them from what is below).
UIImage* Tint(GameObject& obj, Color c);
// A rounded rectangle picture the size of a point-anchored element (its sizeDelta), a
// vertical gradient from top to bottom; radius and outline in canvas units.
UIImage* Rounded(GameObject& obj, float radius, Color top, Color bottom, Color outline = Color::Clear(),
                 float outlineWidth = 0);
// A picture of `size` canvas units drawn by `draw` into a canvas of that size in screen
// pixels; kept in the art cache under name and pixel size, so `name` must tell looks apart.
UIImage* Picture(GameObject& obj, const std::string& name, Vec2 size,
                 const std::function<void(Canvas& c, float pixelsPerUnit)>& draw);
// A text stretched over the element.
UIText* Label(GameObject& obj, const std::string& text, float fontSize, Color color, bool bold = false,
              TextAnchor alignment = TextAnchor::MiddleCenter);

// A rounded button with a label; `onClick` runs on a tap.
Button* PillButton(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& label, Color fill, Color labelColor, std::function<void()> onClick);
// A round button with a cross.
Button* CloseButton(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, float diameter,
                    Color fill, Color cross, std::function<void()> onClick);
// The small "Ad" badge every house ad carries.
GameObject* AdBadge(GameObject& parent, Vec2 anchor, Vec2 position, bool personalised);

// The game's cup, drawn into a canvas: its pale body, `liquid` filled to `level` (0..1) of
// the inside, then the glass (walls, rim, shine) over them. `box` is in pixels; `parts`
// chooses the layers.
enum CupParts { kCupBody = 1, kCupLiquid = 2, kCupGlass = 4, kCupAll = 7 };
void DrawCup(Canvas& c, Rect box, Color liquid, float level, int parts = kCupAll);
// Only the liquid of DrawCup, filled to the brim (for a fill image that rises).
void DrawCupLiquid(Canvas& c, Rect box, Color liquid);

}  // namespace bf::overlay
