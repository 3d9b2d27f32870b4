// The stage-failed screen as the game authors it, in canvas units of the 1080 x 1920
// reference, y up. The panel starts as a thin line below its place and grows open; what it
// holds is clipped to it, so the panel seems to unroll.
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/art.h"
#include "engine/ui/button.h"
#include "ui/kit/popup.h"
#include "ui/kit/widgets.h"
#include "ui/results/stage_clear_look.h"
#include "ui/results/stage_failed.h"

namespace bf {

using namespace widgets;
namespace hc = hudcolor;

namespace {

// Alpha 176 of 255 lets about 31% of the lost stage show through. UI_stageFailed keeps this colour
// as the end of its fade.
constexpr Color kDim = Color::Bytes(24, 12, 36, 176);
constexpr Color kCardBottom = Color::Bytes(236, 228, 244);
constexpr Color kSoftInk = Color::Bytes(96, 98, 128);
// The width is already final, since Open keeps it and animates only the height, up to kOpenHeight.
constexpr Vec2 kPanelStart{900, 0};     // width, height: closed
// The middle of the closed panel. As Open moves it to 45.6 and the height grows to 985, the top
// edge climbs from -220 to 538.1 and the bottom edge sinks to -446.9.
constexpr float kPanelStartY = -220;

// The spilled cup: lying on its side with a sad face, its water in a puddle.
constexpr const char* kSpilledCup = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="360" height="260" viewBox="0 0 360 260">
  <ellipse cx="250" cy="222" rx="104" ry="20" fill="#4aa8ff" fill-opacity="0.9"/>
  <ellipse cx="228" cy="216" rx="40" ry="6" fill="#ffffff" fill-opacity="0.45"/>
  <path d="M318 150 C326 162 330 170 330 176 A12 12 0 0 1 306 176 C306 170 310 162 318 150 Z" fill="#4aa8ff"/>
  <path d="M296 112 C302 122 305 128 305 132 A9 9 0 0 1 287 132 C287 128 290 122 296 112 Z" fill="#4aa8ff" fill-opacity="0.8"/>
  <ellipse cx="140" cy="228" rx="96" ry="12" fill="#1e2a44" fill-opacity="0.16"/>
  <g transform="rotate(100 128 135) translate(0 -12)">
    <path d="M60 44 L196 44 L182 212 Q180 226 166 226 L90 226 Q76 226 74 212 Z" fill="#e4f3ff" stroke="#2b3440" stroke-width="8" stroke-linejoin="round"/>
    <path d="M80 196 L176 196 L174 206 Q172 214 164 214 L92 214 Q84 214 82 206 Z" fill="#4aa8ff" fill-opacity="0.9"/>
    <path d="M78 60 L88 196" stroke="#ffffff" stroke-opacity="0.7" stroke-width="9" stroke-linecap="round"/>
    <ellipse cx="128" cy="44" rx="70" ry="10" fill="#ffffff" stroke="#2b3440" stroke-width="6"/>
  </g>
  <circle cx="104" cy="118" r="8" fill="#2b3440"/>
  <circle cx="146" cy="118" r="8" fill="#2b3440"/>
  <path d="M102 152 Q125 134 148 152" fill="none" stroke="#2b3440" stroke-width="7" stroke-linecap="round"/>
  <path d="M90 106 L112 98 M160 106 L138 98" stroke="#2b3440" stroke-width="5" stroke-linecap="round"/>
</svg>)svg";

// The cup still full, dropping past the goal's edge with a worried face.
constexpr const char* kFallenCup = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="360" height="260" viewBox="0 0 360 260">
  <rect x="24" y="40" width="150" height="22" rx="6" fill="#5ccf6c" stroke="#2b7a3a" stroke-width="5"/>
  <path d="M212 18 L212 60 M246 8 L246 44 M280 18 L280 56" stroke="#9fb4d8" stroke-width="6" stroke-linecap="round"/>
  <g transform="rotate(14 246 160)">
    <path d="M186 80 L306 80 L294 232 Q292 244 280 244 L212 244 Q200 244 198 232 Z" fill="#e4f3ff" stroke="#2b3440" stroke-width="8" stroke-linejoin="round"/>
    <path d="M192 104 L300 104 L294 232 Q292 238 282 238 L210 238 Q200 238 198 232 Z" fill="#4aa8ff" fill-opacity="0.9"/>
    <ellipse cx="246" cy="80" rx="60" ry="9" fill="#ffffff" stroke="#2b3440" stroke-width="6"/>
    <circle cx="228" cy="150" r="8" fill="#2b3440"/>
    <circle cx="264" cy="150" r="8" fill="#2b3440"/>
    <ellipse cx="246" cy="184" rx="12" ry="14" fill="#2b3440"/>
    <path d="M218 132 L236 138 M274 132 L256 138" stroke="#2b3440" stroke-width="5" stroke-linecap="round"/>
  </g>
</svg>)svg";

// Draws one of the SVG texts above at the given pixel size. The lambda copies the pointer and not
// the text, so svg has to outlive the drawing, as the string literals passed here do.
Sprite CupArt(const char* svg, const std::string& name, int width, int height) {
  auto img = ArtLibrary::Get().Shape(name, width, height, [=] {
    if (auto made = art::RasterizeSvg(svg, width, height)) return *made;
    // An SVG that can't be rasterized becomes a fully clear image of the same size, so the card
    // shows a gap there and the empty result is never dereferenced.
    return art::RoundedRect(width, height, 24, ShapeStyle::Filled(Color::Clear()));
  });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, name);
}

}  // namespace

Template MakeStageFailedTemplate() {
  return {"StageFailed", [](GameObject& root) {
            ResultCardLook look;
            look.dim = kDim;
            look.position = {0, kPanelStartY};
            look.size = kPanelStart;
            look.cardBottom = kCardBottom;
            // A placeholder, like the line's text below: OnStart replaces both with the words for
            // the actual loss when there is a GameControl.
            look.title = "SPILLED!";
            look.ribbonTop = hc::kPinkTop;
            look.ribbonBottom = hc::kPinkBottom;
            // The ribbon is 156 high, so at 110 it covers 32 to 188 below the edge; a value under
            // 78 would cut off its top.
            look.ribbonY = 110;  // inside the card: what lies outside it is clipped
            look.stageInk = kSoftInk;
            look.clipContent = true;
            // Comes before UI_stageFailed is added to: the backdrop image that its OnCreate looks
            // up on the root is made here.
            ResultCard parts = BuildResultCard(root, look);
            auto* sf = root.AddComponent<UI_stageFailed>();
            // Open has to resize the card itself, not the clipped content node, which is stretched
            // over the card and follows its size. What the card holds goes into that node, or it
            // would show outside the closed panel.
            sf->frame = parts.card;
            GameObject* frame = parts.content;

            // Both pictures are made up front so that OnStart only has to pick one. The drawings
            // are 360 by 260, and 450 by 325 enlarges both sides by 1.25, which keeps their
            // proportions.
            sf->spilledPicture = CupArt(kSpilledCup, "results-spilled-cup", 450, 325);
            sf->fellPicture = CupArt(kFallenCup, "results-fallen-cup", 450, 325);
            // Measured from the card's middle, where the open card runs from 492.5 to -492.5. The
            // cup takes 202.5 to -122.5, just under the stage line, which ends at 207.5, and the
            // text below starts at -135.
            UIImage* cup = ImageBox(frame, "Cup", kCenter, {0, 40}, {450, 325}, sf->spilledPicture);
            cup->raycastTarget = false;
            sf->picture = cup;
            sf->title = parts.title;
            UIText* line = Text(frame, "Line", kCenter, {0, -170}, {800, 70}, "So close! Try again?", 44, hc::kInk, false);
            // The text changes with the loss, and "Full to the brim, but it fell past the goal" is
            // the longest it has to hold.
            line->gameObject().AddComponent<FitText>();
            sf->line = line;

            BackTakes(root, OnScreen(sf, &UI_stageFailed::ToTitle));
            // Uses the open position and height, not the closed start, so the space is reserved
            // before the panel grows. Sharing Open's constants keeps the two in step.
            KeepAdsClear(root, {0, UI_stageFailed::kOpenY}, {kPanelStart.x, UI_stageFailed::kOpenHeight});
            // Both buttons are placed from the bottom edge, so they travel down with it as the
            // panel opens. Back spans -345 to -155 across and Retry -140 to 360, which leaves 15
            // between them.
            PushButton(frame, "Back", kBottom, {-250, 150}, {190, 190}, hc::kBlueTop, hc::kBlueBottom, "home", "", 0,
                       OnScreen(sf, &UI_stageFailed::ToTitle));
            PushButton(frame, "Retry", kBottom, {110, 150}, {500, 190}, hc::kGreenTop, hc::kGreenBottom, "replay",
                       "RETRY", 74, OnScreen(sf, &UI_stageFailed::Retry));
          }};
}

}  // namespace bf
