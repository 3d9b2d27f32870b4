// The liquid surface drawn into a 1080 x 1920 software frame at the game's scale (half
// height 5.28 m): the cup's 100 particles at rest, then 100 to 800 particles (one to eight
// resting cups side by side) to show the cost grows with the liquid, not the frame.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "engine/fluid/liquid_surface.h"
#include "tools/liquid_lab/lab_draw.h"
#include "tools/liquid_lab/lab_scenes.h"

namespace {

using namespace bf;

// A cup's liquid settled on a platform (2 s), as world positions.
std::vector<Vec2> RestingCup() {
  b2World world({0, -9.81f});
  lab::AddBox(world, {0, -0.2f}, {6, 0.4f}, 0);
  lab::AddCup(world, {0, 0.05f});
  FluidSolver fluid;
  fluid.SetWorld(&world);
  int first = lab::FillCup(fluid, {0, 0.05f});
  for (int s = 0; s < 120; ++s) lab::StepAll(world, fluid);
  std::vector<Vec2> out;
  for (int i = first; i < first + lab::kParticles; ++i) out.push_back(fluid.position(i));
  return out;
}

void BM_LiquidSurface1080x1920(benchmark::State& state) {
  const int cups = static_cast<int>(state.range(0));
  const std::vector<Vec2> cup = RestingCup();
  std::vector<Vec2> points;
  for (int k = 0; k < cups; ++k)
    for (Vec2 p : cup) points.push_back(p + Vec2{(k % 4) * 1.2f - 1.8f, (k / 4) * -1.5f});
  Canvas canvas;
  canvas.Resize(1080, 1920);
  const Affine2 view = lab::View(canvas, {0, -0.3f}, 1920 / (2 * 5.28f));
  LiquidLook look;
  LiquidScratch scratch;
  for (auto _ : state) {
    state.PauseTiming();
    canvas.Clear(Color::Bytes(236, 232, 222));
    state.ResumeTiming();
    DrawLiquidSurface(canvas.image(), view, points, look, scratch);
    benchmark::DoNotOptimize(std::as_const(canvas).image().pixels.data());
  }
  state.counters["particles"] = static_cast<double>(points.size());
}
BENCHMARK(BM_LiquidSurface1080x1920)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
