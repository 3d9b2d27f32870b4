// The first frame of the screens that show the catalogue's art, which is drawn when a screen
// first shows it: the collection's cup page (every cup's picture and silhouette on it), its
// face tab (each face's first frame) and the gift box, each opened over a fresh catalogue.
// "first" draws the frame with its pictures not yet drawn; "art_ready" the same frame with
// the art drawn beforehand (as a start that drew all the art had it) but nothing of the screen
// kept yet; "again" the frame after it. At 540 x 960 and 1080 x 1920.
//   bench_first_draw [--benchmark_filter=Collection]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "data/data_control.h"
#include "engine/render/picture_cache.h"
#include "tests/hud/hud_scene.h"
#include "ui/collection/collection.h"
#include "ui/hud/ui_control.h"

namespace {

using bf::testhud::HudScene;

enum class Screen { Cups, Faces, GiftBox };
enum class Round { First, ArtReady, Again };

void Open(HudScene& h, Screen s) {
  h.Frames(2);  // prices are merged into the catalogue when the scene starts
  if (s == Screen::GiftBox) {
    bf::DataControl::USER_DATA.keys = 3;
    h.ui().ShowGacha();
  } else {
    h.ui().ShowCollection();
  }
  h.Frames(2);
  if (s == Screen::Faces) {
    bf::GameObject* popups = h.hud.popupParent;
    popups->GetChild(popups->childCount() - 1)->GetComponent<bf::UI_collections>()->MoveTapFace();
  }
  h.Seconds(1.2f);  // the screen's opening moves are over
}

void FirstDraw(benchmark::State& state, Screen screen, Round round) {
  const int w = static_cast<int>(state.range(0)), h = w * 16 / 9;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<HudScene>(100, w, h);
    Open(*scene, screen);
    bf::RenderService& render = scene->scene->GetService<bf::RenderService>();
    bf::Canvas canvas(w, h);
    // Kept pictures of an earlier round would hide what this frame costs.
    bf::PictureCache::Get().Clear();
    if (round != Round::First) render.Render(canvas);
    if (round == Round::ArtReady) bf::PictureCache::Get().Clear();
    state.ResumeTiming();
    render.Render(canvas);
    benchmark::DoNotOptimize(std::as_const(canvas).image().pixels.data());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}

void Register(const char* name, Screen s, Round r) {
  benchmark::RegisterBenchmark(name, [s, r](benchmark::State& st) { FirstDraw(st, s, r); })
      ->Arg(540)
      ->Arg(1080)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(8);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // the screens' sounds are not what is timed
  const std::pair<const char*, Screen> screens[] = {
      {"Collection", Screen::Cups}, {"CollectionFaces", Screen::Faces}, {"GiftBox", Screen::GiftBox}};
  const std::pair<const char*, Round> rounds[] = {
      {"first", Round::First}, {"art_ready", Round::ArtReady}, {"again", Round::Again}};
  for (const auto& [screen, s] : screens)
    for (const auto& [round, r] : rounds) Register((std::string(screen) + "/" + round).c_str(), s, r);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
