// The cost of an endless run by depth: the program's own main scene at 1080 x 1920 plays an
// endless run headless with a player that taps what holds the cup up, down to --to meters,
// through a column of stages that clears the way (tests/game/endless_bot.h; --content plays
// the game's own stages, where the player may lose early).
// When the cup first comes to rest past each depth of --at, the player waits and 240 frames
// are timed: the simulation (one frame's tick) and the drawing (the software renderer at
// 1080 x 1920), medians in microseconds. At the end: the depth, gold and record saved, and
// the process's peak resident memory (run once per depth to compare peaks).
//   bench_endless_depth --to 1000 --at 20,100,1000 [--seed 3] [--draw-every 4] [--quiet] [--trace] [--content] [--keep-stages]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/render/art.h"
#include "engine/render/canvas.h"
#include "engine/render/font.h"
#include "engine/render/render_service.h"
#include "game/game_control.h"
#include "tests/game/endless_bot.h"
#include "ui/hud/ui_control.h"

using namespace bf;
using Wall = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct RunOptions {
  float to = 1000;
  std::vector<float> at{20, 100, 1000};
  uint64_t seed = 3;
  int drawEvery = 4;  // the run draws too, so caches of what is shown grow as in play
  bool quiet = false;
  bool trace = false;  // the cup every half second
  bool content = false;
  bool keepStages = false;  // every stacked stage stays, as before stages were let go  // the game's own stages instead of the column that clears the way
};

bool Parse(int argc, char** argv, RunOptions& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--content") {
      o.content = true;
    } else if (a == "--keep-stages") {
      o.keepStages = true;
    } else if (v && a == "--to") {
      o.to = std::strtof(v, nullptr), ++i;
    } else if (v && a == "--seed") {
      o.seed = std::strtoull(v, nullptr, 10), ++i;
    } else if (v && a == "--draw-every") {
      o.drawEvery = std::max(1, std::atoi(v)), ++i;
    } else if (v && a == "--at") {
      o.at.clear();
      std::stringstream s(v);
      for (std::string part; std::getline(s, part, ',');) o.at.push_back(std::strtof(part.c_str(), nullptr));
      ++i;
    } else {
      std::fprintf(stderr, "usage: bench_endless_depth [--to M] [--at M,M,...] [--seed N] [--draw-every N] [--quiet] [--trace] [--content] [--keep-stages]\n");
      return false;
    }
  }
  return o.to > 0;
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions o;
  if (!Parse(argc, argv, o)) return 2;
  RealGame game("endless-depth");
  RenderService& render = game.scene->GetService<RenderService>();
  render.SetScreenSize(1080, 1920);
  game.Frame();
  if (!o.content) ResourceControl::_instance->stageList = ColumnStages();
  GameControl& gc = *GameControl::_instance;
  if (o.keepStages) gc.forgetStagesAbove = std::numeric_limits<float>::infinity();
  UIControl& ui = *UIControl::_instance;
  game.scene->random.Seed(o.seed);
  gc.SetInfiniteStage();
  ui.HideGamestarter();
  ui.HideStageList();
  gc.GameStart();
  const int coins = DataControl::USER_DATA.coins;

  EndlessBot bot(game);
  Canvas canvas(1080, 1920);
  size_t nextMark = 0;
  std::sort(o.at.begin(), o.at.end());
  const auto started = Wall::now();
  long frames = 0;
  const long maxFrames = static_cast<long>(o.to * 60 * 60);  // a minute of play per meter at most
  float lastReport = 0;
  while (!gc.isGameover && frames < maxFrames && (EndlessBot::Depth() < o.to || bot.hold)) {
    bot.Frame();
    ++frames;
    if (frames % o.drawEvery == 0) render.Render(canvas);
    const float depth = EndlessBot::Depth();
    if (o.trace && frames % 30 == 0)
      if (CupScript* cup = EndlessBot::Cup()) {
        const Vec2 c = cup->gameObject().transform.position();
        std::printf("  %6.1f s cup (%5.2f, %7.2f) water %3d taps %d, stage %d of the sets (difficulty %d)\n",
                    frames / 60.0, c.x, c.y, gc.waterInCup, bot.taps, gc.currentPlayingInfiniteStageIndex,
                    gc.infiniteStageDifficulty);
      }
    if (!o.quiet && depth > lastReport + 50) {
      lastReport = depth;
      std::printf("  %6.0f m  %3d gold  %5.0f s played  %d taps\n", depth, DataControl::USER_DATA.coins - coins,
                  frames / 60.0, bot.taps);
      std::fflush(stdout);
    }
    if (nextMark < o.at.size() && depth >= o.at[nextMark]) bot.hold = true;
    if (bot.hold && bot.restFrames > 30 && bot.liftIn < 0) {
      std::vector<double> sim, draw, both;
      for (int i = 0; i < 240; ++i) {
        const auto t0 = Wall::now();
        game.Frame();
        const auto t1 = Wall::now();
        render.Render(canvas);
        const auto t2 = Wall::now();
        sim.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        draw.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        both.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
      }
      size_t objects = 0;
      if (GameObject* parent = gc._StageParent.Get()) objects = parent->childCount();
      std::printf("at %7.1f m: frame median %8.1f us (simulation %7.1f, drawing %7.1f); %zu under the stage parent\n",
                  EndlessBot::Depth(), Median(both), Median(sim), Median(draw), objects);
      std::fflush(stdout);
      ++nextMark;
      bot.hold = false;
    }
  }
  for (int i = 0; i < 90; ++i) game.Frame();  // a lost run is evaluated and saved
  const double seconds = std::chrono::duration<double>(Wall::now() - started).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const float depth = EndlessBot::Depth();
  std::printf("run: %.1f m in %.0f s of play (%.0f s wall), %d taps, %s; gold +%d; record %.2f m\n", depth,
              frames / 60.0, seconds, bot.taps, gc.isGameover ? "game over" : "still going",
              DataControl::USER_DATA.coins - coins, DataControl::USER_DATA.infinityRecord);
  std::printf("peak RSS: %ld KiB (texts cached: %zu, %zu KiB; pictures cached: %zu)\n", usage.ru_maxrss,
              Fonts::Get().cacheSize(), Fonts::Get().cacheBytes() / 1024, ArtLibrary::Get().cacheSize());
  return depth >= o.to ? 0 : 1;
}
