// Every screen's whole frame in the program's own main scene (update, drawing, and with
// BF_BENCH_WINDOW=1 and a display, the present into a real window), at 540 x 960 and at
// 1080 x 1920: the stage list, the start overlay, a stage in play, the stage clear (its
// opening, the free gift, the cup or face offer), the stage failed, the collection, the gift
// box, the endless result, and the house interstitial and rewarded video over the stage
// list. Every frame is drawn, as when something moves.
//   bench_screens [--benchmark_filter=play/1080]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/catalogue_loader.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/platform/ad_sdk_house.h"
#include "engine/render/canvas.h"
#include "engine/render/picture_cache.h"
#include "engine/render/render_service.h"
#include "engine/render/window.h"
#include "game/stage_play.h"
#include "game/stage_solutions.h"
#include "services/social_control.h"
#include "tests/game/real_game.h"
#include "ui/hud/ui_control.h"

namespace {

using namespace bf;

struct ScreenGame : RealGame {
  Canvas canvas;
  std::unique_ptr<Window> window;

  ScreenGame(int w, int h) : RealGame("bench-screens"), canvas(w, h) {
    HouseAdConfig ads;
    ads.loadDelayMs = 0;
    ads.fillPercent = 100;
    ads.rewardedSeconds = 100000;  // the video stays on the screen while it is timed
    scene->GetService<AdService>().Install(std::make_unique<HouseAdSdk>(*scene, ads));
    scene->GetService<RenderService>().SetScreenSize(w, h);
    const char* win = std::getenv("BF_BENCH_WINDOW");
    if (win && std::string(win) == "1") {
      window = std::make_unique<Window>();
      if (!window->Open("Brimful bench", w, h)) window.reset();
    }
    RenderService& render = scene->GetService<RenderService>();
    scene->AddSystem(Phase::Render, [this, &render](float) { render.Render(canvas); });
    Frame();
  }
  double presentSeconds = 0;  // thread CPU spent showing frames
  void Shown() {
    Frame();
    if (!window) return;
    const double t0 = ThreadCpuSeconds();
    window->Present(canvas);
    presentSeconds += ThreadCpuSeconds() - t0;
  }
  static double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
  }
  StageSolution Solution(int stage) const {
    return LoadStageSolutions(DefaultContentDir() + "/stages/solutions.json",
                              ResourceControl::_instance->stageList.size())
        .at(static_cast<size_t>(stage));
  }
};

// How each screen is reached from a fresh start.
struct Screen {
  const char* name;
  std::function<void(ScreenGame&)> open;
};

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = {
      {"start_overlay", [](ScreenGame& g) { g.Seconds(1); }},
      {"stage_list",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         g.Seconds(1.5f);
       }},
      {"play",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         DataControl::USER_DATA.lastTryStage = 4;
         PlayLastTriedStage();
         g.Seconds(1.5f);
       }},
      {"stage_clear",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         g.PlayUntilResult(0, g.Solution(0).taps);
         g.Seconds(0.5f + 0.55f);  // stars coming in, confetti in the air
       }},
      {"free_gift",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         g.PlayUntilResult(0, g.Solution(0).taps);
         g.Seconds(0.5f + 2.4f);  // the first clear's gift, open
       }},
      {"reward_panel",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         g.PlayUntilResult(0, g.Solution(0).taps);
         g.Seconds(2);
         if (auto* social = SocialControl::_instance) social->FinishInterstitial(false);
         UIControl::_instance->NextGame();
         g.PlayUntilResult(1, g.Solution(1).taps);  // three stars for the first time: a cup or face offer
         g.Seconds(0.5f + 5.5f);
       }},
      {"stage_failed",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         SocialControl::_instance->interstitialShowUp = false;  // the screen itself, no ad over it
         g.PlayUntilResult(5, {{1.2f, {0.8f, -1.2f}}, {2.5f, {0.8f, 0}}});  // stage 6, the wrong order
         g.Seconds(0.5f + 1.6f);
       }},
      {"collection",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         g.Seconds(1);
         UIControl::_instance->ShowCollection();
         g.Seconds(1.5f);
       }},
      {"gift_box",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         g.Seconds(1);
         UIControl::_instance->ShowGacha();
         g.Seconds(1.5f);
       }},
      {"endless_result",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         g.Seconds(1);
         UIControl::_instance->OpenInfiniteResult(123, true);
         g.Seconds(2);
       }},
      {"interstitial",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         g.Seconds(1);
         SocialControl::_instance->ShowInterstitial();
         g.Seconds(0.5f);
       }},
      {"rewarded",
       [](ScreenGame& g) {
         UIControl::_instance->NextGame();
         g.Seconds(1);
         SocialControl::_instance->ShowRewarded([](bool) {});
         g.Seconds(0.5f);
       }},
  };
  return screens;
}

void ScreenFrame(benchmark::State& state, const Screen& screen, int w, int h) {
  PictureCache::Get().Clear();  // each screen from its own start
  ScreenGame g(w, h);
  screen.open(g);
  if (const char* dir = std::getenv("BF_BENCH_SHOTS"))
    SavePng(g.canvas.image(), std::string(dir) + "/" + screen.name + "_" + std::to_string(w) + ".png");
  PictureCache& kept = PictureCache::Get();
  const uint64_t misses = kept.misses;
  RenderService& render = g.scene->GetService<RenderService>();
  double layered = 0, hidden = 0, restored = 0, shown = 0;
  const double area = static_cast<double>(w) * h;
  for (auto _ : state) {
    g.Shown();
    layered += render.lastPartsKept();
    hidden += render.lastHidden();
    restored += static_cast<double>(render.lastRestored()) / area;
    if (g.window) shown += static_cast<double>(g.window->lastPresentedPixels()) / area;
    benchmark::DoNotOptimize(std::as_const(g.canvas).image().pixels.data());
  }
  // Parts of the frame copied from the kept layer rather than drawn.
  state.counters["layer_parts"] = benchmark::Counter(layered, benchmark::Counter::kAvgIterations);
  // Share of the screen put back from the kept layer, and sent to the window, per frame.
  state.counters["restored"] = benchmark::Counter(restored, benchmark::Counter::kAvgIterations);
  state.counters["shown"] = benchmark::Counter(shown, benchmark::Counter::kAvgIterations);
  // World drawables left out beneath opaque cards.
  state.counters["hidden"] = benchmark::Counter(hidden, benchmark::Counter::kAvgIterations);
  // Pictures drawn anew per frame (a moving or changing look), and all kept pictures' size.
  state.counters["redrawn"] = benchmark::Counter(static_cast<double>(kept.misses - misses), benchmark::Counter::kAvgIterations);
  state.counters["kept_MB"] = static_cast<double>(kept.bytes()) / (1 << 20);
  // Thread CPU of the present alone, per frame.
  state.counters["present_ms"] = benchmark::Counter(1e3 * g.presentSeconds, benchmark::Counter::kAvgIterations);
  state.SetLabel(g.window ? g.window->presentPath() : "drawing only");
}

const bool registered = [] {
  for (const Screen& s : Screens())
    for (int w : {540, 1080}) {
      const int h = w * 16 / 9;
      benchmark::RegisterBenchmark((std::string(s.name) + "/" + std::to_string(w)).c_str(),
                                   [&s, w, h](benchmark::State& st) { ScreenFrame(st, s, w, h); })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1.0);
    }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
