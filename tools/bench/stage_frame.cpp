// One headless frame of stage play in the program's own main scene: physics, the cup's 100
// liquid particles, the count, the face, the camera follow and the controllers.
//   resting: the cup full and still on stage 1's plank
//   playing: stage 1 played over and over (start lock, the tap, the fall, the landing,
//            the rest on the goal); the reload between plays is not timed
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/game_app.h"
#include "data/data_control.h"
#include "engine/audio/audio_service.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "game/camera_control.h"
#include "game/game_control.h"
#include "game/stage_play.h"
#include "ui/hud/ui_control.h"

namespace {

using namespace bf;

constexpr float kFrame = 1.0f / 60;

struct Game {
  std::filesystem::path dir;
  AppContext ctx;
  std::unique_ptr<Scene> scene;

  Game() {
    dir = std::filesystem::temp_directory_path() / ("brimful-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ctx.options.headless = true;
    ctx.dataDir = dir.string();
    ctx.store = std::make_unique<KeyValueStore>((dir / "store.db").string());
    scene = std::make_unique<Scene>(1);
    scene->GetService<RenderService>().SetScreenSize(540, 960);
    scene->GetService<AudioService>().Configure(true);
    scene->GetService<Device>().headless = true;
    BuildMainScene(*scene, ctx);
    scene->Tick(kFrame);
  }
  ~Game() {
    scene.reset();
    ctx.store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Start() {
    DataControl::USER_DATA.lastTryStage = 0;
    PlayLastTriedStage();
    UIControl::_instance->calls.clear();
  }
  void Tap(Vec2 world, int& liftIn) {
    scene->GetService<Input>().Push({PointerEvent::Down, 0, CameraControl::mainCamera->WorldToScreenPoint(world)});
    liftIn = 2;
  }
};

void BM_StageFrameResting(benchmark::State& state) {
  Game g;
  g.Start();
  for (int i = 0; i < 120; ++i) g.scene->Tick(kFrame);  // settled
  for (auto _ : state) g.scene->Tick(kFrame);
  state.counters["water"] = GameControl::_instance->waterInCup;
}
BENCHMARK(BM_StageFrameResting)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StageFramePlaying(benchmark::State& state) {
  Game g;
  g.Start();
  int frame = 0, liftIn = -1, plays = 0;
  const Vec2 plank{0.9f, 0.0f};  // stage 1's winning tap, 1.5 s in
  for (auto _ : state) {
    if (frame == 90) g.Tap(plank, liftIn);
    if (liftIn == 0)
      g.scene->GetService<Input>().Push({PointerEvent::Up, 0, CameraControl::mainCamera->WorldToScreenPoint(plank)});
    if (liftIn >= 0) --liftIn;
    g.scene->Tick(kFrame);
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
