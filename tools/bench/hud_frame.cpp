// The HUD's software frames in the main scene: the stage list (100 stage buttons on five
// chapter pages, most of them off screen) and a stage in play with the HUD over it, at the
// desktop window's 540 x 960 and at a phone's 1080 x 1920.
#include <benchmark/benchmark.h>

#include <utility>

#include "tests/hud/hud_scene.h"

namespace {

using namespace bf;
using testhud::HudScene;

void Frame(benchmark::State& state, bool inPlay) {
  const int w = static_cast<int>(state.range(0)), h = w * 16 / 9;
  HudScene s(100, w, h, [](UserData& u) {
    for (int i = 0; i < 30; ++i) u.AddProgress(i, 1 + i % 3);
    u.lastTryStage = 25;
  });
  s.Frames(2);
  s.ui().NextGame();
  if (inPlay) s.list().buttons()[25]->OnSelect();
  s.Seconds(1.5f);
  RenderService& render = s.scene->GetService<RenderService>();
  Canvas canvas(w, h);
  for (auto _ : state) {
    s.scene->Tick(testhud::kFrame);
    render.Render(canvas);
    benchmark::DoNotOptimize(std::as_const(canvas).image().pixels.data());
  }
}

void BM_StageListFrame(benchmark::State& state) { Frame(state, false); }
void BM_InPlayFrame(benchmark::State& state) { Frame(state, true); }

BENCHMARK(BM_StageListFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InPlayFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
