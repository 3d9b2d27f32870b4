// One engine frame with 1,000 objects, each with an updating component and a running routine.
#include <benchmark/benchmark.h>

#include "engine/core/scene.h"

namespace {

// Gives each object two kinds of per-frame work: Update turns its transform, while the routine
// begun in OnStart counts beats.
struct Spinner : bf::Copyable<Spinner> {
  float angle = 0;
  int beats = 0;
  void OnStart() override { StartRoutine(Beat()); }
  void Update() override {
    angle += 0.5f * gameObject().scene().time.deltaTime;
    gameObject().transform.localRotation = angle;
  }
  // Never finishes by itself: each pass suspends until the next frame, so the routine stays live
  // for the whole measurement.
  bf::Routine Beat() {
    for (;;) {
      co_await bf::NextFrame();
      ++beats;
    }
  }
};

void BM_EngineFrame1000(benchmark::State& state) {
  bf::Scene scene(1);
  bf::GameObject* root = scene.CreateObject("root");
  for (int i = 0; i < 1000; ++i) {
    bf::GameObject* o = root->AddChild("o");
    // Lays the objects out 40 to a row, so i = 999 lands at (39, 24).
    o->transform.localPosition = {static_cast<float>(i % 40), static_cast<float>(i / 40)};
    o->AddComponent<Spinner>();
  }
  scene.Tick(1.0f / 60);  // starts run
  for (auto _ : state) scene.Tick(1.0f / 60);
  state.counters["objects"] = 1000;
}
BENCHMARK(BM_EngineFrame1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
