// One picture of many stages as they start (or after a second or two of play): the contact
// sheet that shows whether the stages look like one game. Each tile is the program's own
// main scene, headless, drawn with the software renderer.
//
//   stage_sheet --out docs/pictures/stages/all.png [--stages DIR] [--stage 1-20]
//               [--frames 40] [--columns 10] [--scale 0.2]
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/render/canvas.h"
#include "engine/render/render_service.h"
#include "game/stage_builder.h"
#include "game/stage_play.h"
#include "tests/game/real_game.h"

using namespace bf;

// Turns the options into a range of stage numbers, loads the stage definitions once, then starts a
// new headless game for each stage in the range. Each game is given the loaded stages, plays the
// requested number of frames and draws the last one to its own canvas, which is scaled into a grid
// cell of the shared sheet. Bad options, a failed load or an empty range exit with 2 before any
// game starts; a sheet that can't be saved exits with 1.
int main(int argc, char** argv) {
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string dir = "content/stages", out = "stages.png";
  // The huge upper bound stands for "to the last stage" until it is clamped to the number loaded.
  int frames = 40, columns = 10, from = 1, to = 1 << 30;
  float scale = 0.2f;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) { std::fprintf(stderr, "stage_sheet: %s needs a value\n", a.c_str()); std::exit(2); }
      return argv[++i];
    };
    if (a == "--stages") dir = next();
    else if (a == "--out") out = next();
    else if (a == "--frames") frames = std::atoi(next().c_str());
    else if (a == "--columns") columns = std::max(1, std::atoi(next().c_str()));
    else if (a == "--scale") scale = std::strtof(next().c_str(), nullptr);
    else if (a == "--stage") {
      std::string r = next();
      // "3-8" fills both ends; "7" fills only the first, so the range becomes 7 to 7.
      if (std::sscanf(r.c_str(), "%d-%d", &from, &to) < 2) to = from;
    } else { std::fprintf(stderr, "stage_sheet: unknown option %s\n", a.c_str()); return 2; }
  }
  if (scale <= 0.01f || scale > 1) { std::fprintf(stderr, "stage_sheet: --scale from 0.02 to 1\n"); return 2; }
  std::vector<StageDef> defs;
  try {
    defs = LoadStageFolder(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  from = std::max(from, 1);
  to = std::min<int>(to, static_cast<int>(defs.size()));
  const int n = to - from + 1;
  if (n <= 0) { std::fprintf(stderr, "stage_sheet: no such stages\n"); return 2; }
  const int W = 540, H = 960;
  const int tw = static_cast<int>(W * scale), th = static_cast<int>(H * scale), gap = 4;
  // Rounds up so a part-filled last row still gets space: 23 stages in 10 columns make 3 rows.
  const int cols = std::min(columns, n), rows = (n + cols - 1) / cols;
  Canvas sheet(cols * (tw + gap) + gap, rows * (th + gap) + gap);
  sheet.Clear(Color::Bytes(30, 30, 38));
  for (int s = from; s <= to; ++s) {
    RealGame g("sheet");
    Canvas canvas(W, H);
    bool draw = false;
    RenderService& render = g.scene->GetService<RenderService>();
    // Captures the flag by reference, so the loop below can switch drawing on for a single frame.
    g.scene->AddSystem(Phase::Render, [&](float) { if (draw) render.Render(canvas); });
    g.Frame();
    ResourceControl::_instance->stageList.clear();
    for (const StageDef& d : defs) ResourceControl::_instance->stageList.push_back(MakeStageTemplate(d));
    DataControl::USER_DATA.lastTryStage = s - 1;
    PlayLastTriedStage();
    for (int f = 1; f <= frames; ++f) {
      draw = f == frames;
      g.Frame();
    }
    // With --stage 5-20 and the defaults, stage 17 has k = 12: column 2, row 1, so x = 4 + 2 * 112
    // = 228 and y = 4 + 196 = 200.
    const int k = s - from, x = gap + (k % cols) * (tw + gap), y = gap + (k / cols) * (th + gap);
    sheet.DrawImage(canvas.image(), Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(tw),
                                         static_cast<float>(th)}, Color::White());
  }
  return SavePng(sheet.image(), out) ? 0 : 1;
}
