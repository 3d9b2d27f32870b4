// Renders endless mode headless into PNG files, for looking at them:
//   endless_shots [out_dir]   (default docs/pictures/endless)
// Through the program's own main scene and stages at 1080 x 1920: a run picked up at its
// 55 m checkpoint and played on past 60 m (the meter markers, the gold counter and the
// gold-earn line of the 60 m gold), then the result of that run (a new best, the revive
// offered), and the result of a revived run that ends short of the best (no revive).
#include <cstdio>
#include <string>

#include "data/data_control.h"
#include "engine/render/canvas.h"
#include "engine/render/render_service.h"
#include "game/game_control.h"
#include "tests/game/endless_bot.h"
#include "ui/hud/ui_control.h"
#include "ui/results/endless_result.h"

using namespace bf;

namespace {

struct Shots : RealGame {
  explicit Shots(float best) : RealGame("endless-shots") {
    scene->GetService<RenderService>().SetScreenSize(1080, 1920);
    DataControl::USER_DATA.coins = 1480;
    DataControl::USER_DATA.infinityRecord = best;
    DataControl::USER_DATA.lastInfinifyRecord = 41.5f;
    Frame();
  }
  static GameControl& gc() { return *GameControl::_instance; }
  // A run brought back at its checkpoint 55 m down, with 50 m paid (what a revive does).
  void PickUpAt(float top) {
    gc().SetInfiniteStage();
    gc().lastInfiniteStageTop = top;
    gc().lastRewardedMeter = static_cast<int>(-top) / 10;
    gc().ReplayInfiniteModeFromLastOffset();
    gc().isRevived = false;  // this run has its revive still
    UIControl::_instance->HideGamestarter();
    UIControl::_instance->HideStageList();
    gc().GameStart();
  }
  void Lose() {
    CupScript* cup = EndlessBot::Cup();
    if (!cup) return;
    const Vec2 at = cup->gameObject().transform.position();
    cup->gameObject().transform.SetPosition({3.5f, at.y});
    Seconds(0.6f);
  }
};

UI_endlessResult* OpenResult() { return RealGame::TopPopup<UI_endlessResult>(); }

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "docs/pictures/endless";
  bool ok = true;
  {
    Shots g(0);
    g.PickUpAt(-55.0f);
    EndlessBot bot(g);
    // Played on until the 60 m gold is paid; the line shows a moment later.
    const int coins = DataControl::USER_DATA.coins;
    for (int f = 0; f < 60 * 60 && DataControl::USER_DATA.coins == coins && !Shots::gc().isGameover; ++f) bot.Frame();
    g.Seconds(0.4f);  // the gold has counted up
    ok &= g.Shot(out + "/run_60m.png");
    // The run ends: a new best, with the revive offered.
    if (!Shots::gc().isGameover) g.Lose();
    g.Seconds(1.2f);
    ok &= OpenResult() != nullptr && g.Shot(out + "/result_new_best_revive.png");
  }
  {
    Shots g(120);
    g.PickUpAt(-35.0f);
    Shots::gc().isRevived = true;  // the revive is used
    g.Seconds(1.5f);
    g.Lose();
    g.Seconds(1.2f);
    ok &= OpenResult() != nullptr && g.Shot(out + "/result_no_revive.png");
  }
  return ok ? 0 : 1;
}
