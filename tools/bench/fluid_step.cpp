// The liquid's cost: the reference scene (engine scene, physics components, 100 particles)
// stepped for 600 fixed steps, ten cups (1,000 particles) dropped 1 m onto one ground, and
// the liquid surface drawn into a 540 x 960 frame. Each reports its median step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tools/liquid_lab/lab_engine.h"

namespace {

using namespace bf;

// One iteration: the whole 600-step run. Reports the median step, the mean step and the
// particles still in the cup at the end.
// With `sleep` 0 the liquid never sleeps at rest: what every step costs while it moves.
void BM_FluidReference600(benchmark::State& state) {
  const bool sleep = state.range(0) != 0;
  std::vector<double> steps;
  steps.reserve(600);
  int inside = 0;
  double median = 0, mean = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(1);
    lab::EngineReference ref = lab::BuildEngineReference(*scene);
    if (!sleep) scene->GetService<FluidWorld>().settings().restTime = 0;
    steps.clear();
    state.ResumeTiming();
    for (int s = 0; s < 600; ++s) {
      auto t0 = std::chrono::steady_clock::now();
      scene->Tick(1.0f / 60);
      steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.PauseTiming();
    inside = ref.Inside();
    std::vector<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + 300, sorted.end());
    median = sorted[300];
    mean = 0;
    for (double d : steps) mean += d / 600;
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["median_step_ms"] = median;
  state.counters["mean_step_ms"] = mean;
  state.counters["inside"] = inside;
}
BENCHMARK(BM_FluidReference600)->Name("BM_FluidReference600")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FluidReference600)->Name("BM_FluidReference600Awake")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Ten cups side by side dropped 1 m onto one ground: 1,000 particles landing, sloshing
// and settling. The liquid's own step, 300 steps (5 s).
void BM_FluidTenCups(benchmark::State& state) {
  const bool sleep = state.range(0) != 0;
  double median = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b2World world({0, -9.81f});
    lab::AddBox(world, {0, -0.2f}, {16, 0.4f}, 0);
    FluidSettings settings;
    if (!sleep) settings.restTime = 0;
    FluidSolver fluid(settings);
    fluid.SetWorld(&world);
    for (int k = 0; k < 10; ++k) {
      Vec2 at{-6.75f + 1.5f * k, 1.05f};
      lab::AddCup(world, at);
      lab::FillCup(fluid, at);
    }
    std::vector<double> steps;
    state.ResumeTiming();
    for (int s = 0; s < 300; ++s) {
      world.Step(lab::kDt, 8, 3);
      auto t0 = std::chrono::steady_clock::now();
      fluid.Step(lab::kDt);
      steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    median = Median(steps);
  }
  state.counters["median_step_ms"] = median;
}
BENCHMARK(BM_FluidTenCups)->Name("BM_FluidTenCups")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FluidTenCups)->Name("BM_FluidTenCupsAwake")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// Only the liquid's own step, with the cup still falling and splashing (the first 90 steps).
void BM_FluidStepWhileFalling(benchmark::State& state) {
  auto scene = std::make_unique<Scene>(1);
  lab::BuildEngineReference(*scene);
  int step = 0;
  for (auto _ : state) {
    if (step == 90) {
      state.PauseTiming();
      scene = std::make_unique<Scene>(1);
      lab::BuildEngineReference(*scene);
      step = 0;
      state.ResumeTiming();
    }
    FluidWorld& f = scene->GetService<FluidWorld>();
    scene->GetService<PhysicsWorld>().Step(1.0f / 60);
    f.Step(1.0f / 60);
    ++step;
  }
}
BENCHMARK(BM_FluidStepWhileFalling)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The smooth surface of the cup's liquid in a 540 x 960 software frame at the game's scale
// (half height 5.28 m), and of liquid strewn over the stage after pouring.
void DrawBench(benchmark::State& state, int settleSteps, bool pour) {
  Scene scene(1);
  lab::EngineReference ref = lab::BuildEngineReference(scene);
  if (pour) ref.cup->transform.localRotation = 2.0f;  // tipped: the liquid runs over the boxes
  for (int s = 0; s < settleSteps; ++s) scene.Tick(1.0f / 60);
  Canvas canvas;
  canvas.Resize(540, 960);
  const float ppm = 960 / (2 * 5.28f);
  Affine2 view;
  view.a = {ppm, 0};
  view.b = {0, -ppm};
  Vec2 center = pour ? Vec2{0, -3} : ref.cup->transform.position() + Vec2{0, 0.6f};
  view.t = {270 - center.x * ppm, 480 + center.y * ppm};
  for (auto _ : state) {
    state.PauseTiming();
    canvas.Clear(Color::Bytes(236, 232, 222));
    state.ResumeTiming();
    ref.surface->Draw(canvas, view);
    benchmark::DoNotOptimize(canvas.image().pixels.data());
  }
}
void BM_FluidSurfaceCup540x960(benchmark::State& state) { DrawBench(state, 300, false); }
void BM_FluidSurfacePoured540x960(benchmark::State& state) { DrawBench(state, 150, true); }
BENCHMARK(BM_FluidSurfaceCup540x960)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FluidSurfacePoured540x960)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
