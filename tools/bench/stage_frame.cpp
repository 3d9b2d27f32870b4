// One headless frame of stage play in the program's own main scene: physics, the cup's 100
// liquid particles, the count, the face, the camera follow and the controllers.
//   resting: the cup full and still on stage 1's plank
//   playing: stage 1 played over and over (start lock, the tap, the fall, the landing,
//            the rest on the goal); the reload between plays is not timed
#include <benchmark/benchmark.h>

#include "data/data_control.h"
#include "game/game_control.h"
#include "game/stage_play.h"
#include "tests/game/real_game.h"
#include "ui/hud/ui_control.h"

namespace {

using namespace bf;

struct Game : RealGame {
  Game() : RealGame("bench") { Frame(); }
  void Start() {
    DataControl::USER_DATA.lastTryStage = 0;
    PlayLastTriedStage();
    UIControl::_instance->calls.clear();
  }
};

void BM_StageFrameResting(benchmark::State& state) {
  Game g;
  g.Start();
  for (int i = 0; i < 120; ++i) g.Frame();  // settled
  for (auto _ : state) g.Frame();
  state.counters["water"] = GameControl::_instance->waterInCup;
}
BENCHMARK(BM_StageFrameResting)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StageFramePlaying(benchmark::State& state) {
  Game g;
  g.Start();
  int frame = 0, liftIn = -1, plays = 0;
  const Vec2 plank{0.9f, 0.0f};  // stage 1's winning tap, 1.5 s in
  for (auto _ : state) {
    if (frame == 90) {
      g.Push(PointerEvent::Down, plank);
      liftIn = 2;
    }
    if (liftIn == 0) g.Push(PointerEvent::Up, plank);
    if (liftIn >= 0) --liftIn;
    g.Frame();
    ++frame;
    if (UIControl::_instance->CountCalls("ShowNext") + UIControl::_instance->CountCalls("ShowRestart") > 0) {
      state.PauseTiming();
      g.Start();
      frame = 0;
      ++plays;
      state.ResumeTiming();
    }
  }
  state.counters["plays"] = plays;
}
BENCHMARK(BM_StageFramePlaying)->Unit(benchmark::kMillisecond)->Iterations(1200)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
