// Pictures of stages in play: the program's own main scene, a stage chosen, started, and
// optionally tapped, saved as PNG after the frames asked for.
//
//   stage_shots --stage 5 --frames 90 --out docs/stage_05.png [--taps "1.5:0.9,0;2.5:0,-1"] [--cup KEY]
//   (stages numbered as the player sees them; taps in seconds after the start: x,y in metres)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/audio/audio_service.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "game/camera_control.h"
#include "game/stage_play.h"

namespace {

struct Tap {
  float at;
  bf::Vec2 world;
};

bool ParseTaps(const std::string& text, std::vector<Tap>& taps) {
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ';')) {
    Tap t;
    if (std::sscanf(item.c_str(), "%f:%f,%f", &t.at, &t.world.x, &t.world.y) != 3) return false;
    taps.push_back(t);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int stage = 1, frames = 90, width = 540, height = 960;
  std::string out = "stage.png", cup;
  std::vector<Tap> taps;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--stage") stage = std::atoi(next().c_str());
    else if (a == "--frames") frames = std::atoi(next().c_str());
    else if (a == "--out") out = next();
    else if (a == "--cup") cup = next();
    else if (a == "--window") std::sscanf(next().c_str(), "%dx%d", &width, &height);
    else if (a == "--taps") {
      if (!ParseTaps(next(), taps)) { std::fprintf(stderr, "stage_shots: taps look like 1.5:0.9,0;2.5:0,-1\n"); return 2; }
    } else { std::fprintf(stderr, "stage_shots: unknown option %s\n", a.c_str()); return 2; }
  }
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("brimful-shots-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);

  bf::AppContext ctx;
  ctx.options.headless = true;
  ctx.dataDir = dir.string();
  ctx.store = std::make_unique<bf::KeyValueStore>((dir / "store.db").string());
  bf::Scene scene(1);
  scene.GetService<bf::AudioService>().Configure(true);
  scene.GetService<bf::Device>().headless = true;
  bf::RenderService& render = scene.GetService<bf::RenderService>();
  render.SetScreenSize(width, height);
  bf::Canvas canvas(width, height);
  bool draw = false;
  scene.AddSystem(bf::Phase::Render, [&](float) { if (draw) render.Render(canvas); });
  try {
    bf::BuildMainScene(scene, ctx);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  scene.Tick(1.0f / 60);
  bf::DataControl::USER_DATA.lastTryStage = stage - 1;
  if (!cup.empty()) {
    if (!bf::ResourceControl::_instance->GetCup(cup)) {
      std::fprintf(stderr, "stage_shots: no cup \"%s\" in the catalogue\n", cup.c_str());
      return 2;
    }
    bf::DataControl::USER_DATA.currentSkin = cup;
  }
  bf::PlayLastTriedStage();
  bf::Input& input = scene.GetService<bf::Input>();
  // Frames counted from 0, one finger at a time, lifted two frames after it went down over
  // the same point of the world (the camera may have moved): as the stage solver plays a
  // plan, so the same --taps do the same here.
  constexpr float kFrame = 1.0f / 60;
  auto push = [&](bf::PointerEvent::Kind kind, bf::Vec2 world) {
    input.Push({kind, 0, bf::CameraControl::mainCamera->WorldToScreenPoint(world)});
  };
  size_t nextTap = 0;
  int liftAt = -1;
  bf::Vec2 finger;
  for (int f = 0; f < frames; ++f) {
    const float now = f * kFrame;
    if (liftAt == f) {
      push(bf::PointerEvent::Up, finger);
      liftAt = -1;
    } else if (liftAt < 0 && nextTap < taps.size() && now >= taps[nextTap].at) {
      finger = taps[nextTap++].world;
      push(bf::PointerEvent::Down, finger);
      liftAt = f + 2;
    }
    draw = f == frames - 1;
    scene.Tick(kFrame);
  }
  bool ok = bf::SavePng(canvas.image(), out);
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
