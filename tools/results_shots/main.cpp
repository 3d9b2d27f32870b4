// Renders the result screens headless into PNG files, for looking at them:
//   results_shots [out_dir]   (default docs/)
// Through the program's own main scene over a fresh store at 1080 x 1920: stage 1 won with
// its winning order and the clear screen caught mid-reveal, stage 2's clear with its cup
// offer, and stage 6 lost with the failed screen open.
#include <cstdio>
#include <string>
#include <vector>

#include "data/catalogue_loader.h"
#include "data/resource_control.h"
#include "engine/render/canvas.h"
#include "engine/render/render_service.h"
#include "game/game_control.h"
#include "game/stage_play.h"
#include "game/stage_solutions.h"
#include "tests/game/real_game.h"
#include "ui/hud/ui_control.h"
#include "ui/results/stage_clear.h"

using namespace bf;

namespace {

struct Shots : RealGame {
  Shots() : RealGame("results-shots") { scene->GetService<RenderService>().SetScreenSize(1080, 1920); }
};

UI_stageClear* OpenClear() { return RealGame::TopPopup<UI_stageClear>(); }

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "docs";
  bool ok = true;
  {
    Shots g;
    g.Frame();
    std::vector<StageSolution> solutions = LoadStageSolutions(
        DefaultContentDir() + "/stages/solutions.json", ResourceControl::_instance->stageList.size());
    UIControl::_instance->NextGame();
    ok &= g.PlayUntilResult(0, solutions.at(0).taps);
    // The second star is in, the third on its way, confetti in the air.
    g.Seconds(0.5f + 0.55f);
    ok &= g.Shot(out + "/results_clear.png");
    UI_stageClear* clear = OpenClear();
    g.Seconds(1.6f);
    if (clear) clear->CloseFreeGift();
    g.Seconds(0.5f);
    if (clear) clear->ToNextStage();
    g.Seconds(1);
    // Stage 2: three stars for the first time bring a cup or face offer.
    ok &= g.PlayUntilResult(1, solutions.at(1).taps);
    g.Seconds(0.5f + 5.5f);
    ok &= g.Shot(out + "/results_clear_offer.png");
  }
  {
    Shots g;
    g.Frame();
    UIControl::_instance->NextGame();
    ok &= g.PlayUntilResult(5, {{1.2f, {0.8f, -1.2f}}, {2.5f, {0.8f, 0}}});  // stage 6, the wrong order
    g.Seconds(0.5f + 1.6f);
    ok &= g.Shot(out + "/results_failed.png");
  }
  return ok ? 0 : 1;
}
