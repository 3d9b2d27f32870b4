#include "app/game_app.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <thread>

#include "app/frame_stats.h"
#include "engine/audio/audio_service.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/paths.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "engine/render/window.h"

namespace bf {

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr long kHeadlessDefaultFrames = 600;

bool LoadScript(const std::string& path, Script& script, std::string& error) {
  std::string text;
  if (!ReadFile(path, text)) {
    error = "brimful: cannot read script '" + path + "'";
    return false;
  }
  std::string why;
  if (!ParseScript(text, script, why)) {
    error = "brimful: " + path + ": " + why;
    return false;
  }
  return true;
}

// Delivers the script's events that belong to the coming frame.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(const Script& s) : script_(s) {}
  void Deliver(Input& input, long frame, int screenHeight) {
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame) {
      const ScriptEvent& e = script_.events[next_++];
      if (e.kind == ScriptEvent::Back) {
        input.PushBack();
        continue;
      }
      if (e.kind == ScriptEvent::Key) {
        input.PushKey(e.key);
        continue;
      }
      PointerEvent p;
      p.kind = e.kind == ScriptEvent::Down ? PointerEvent::Down
               : e.kind == ScriptEvent::Move ? PointerEvent::Move
                                             : PointerEvent::Up;
      p.fingerId = e.finger;
      p.position = ScriptPointToScreen(e, screenHeight);
      input.Push(p);
    }
  }

 private:
  const Script& script_;
  size_t next_ = 0;
};

void Deliver(Input& input, const WindowEvent& e) {
  PointerEvent p;
  p.fingerId = e.fingerId;
  p.position = e.position;
  switch (e.kind) {
    case WindowEvent::PointerDown: p.kind = PointerEvent::Down; break;
    case WindowEvent::PointerMove: p.kind = PointerEvent::Move; break;
    case WindowEvent::PointerUp: p.kind = PointerEvent::Up; break;
    case WindowEvent::Back: input.PushBack(); return;
    case WindowEvent::Key: input.PushKey(e.key); return;
    default: return;
  }
  input.Push(p);
}

bool WriteShot(const Canvas& canvas, const std::string& path) {
  if (path.empty()) return true;
  if (!SavePng(canvas.image(), path)) {
    std::fprintf(stderr, "brimful: cannot write screenshot '%s'\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string UnseenWindowReason(const std::string& chosenDriver, const std::string& display,
                               const std::string& waylandDisplay, const std::string& openedDriver) {
  if (!chosenDriver.empty()) return "";
  if (openedDriver.empty())
    return display.empty() && waylandDisplay.empty() ? "no display (DISPLAY and WAYLAND_DISPLAY are not set)" : "";
  if (openedDriver == "offscreen" || openedDriver == "dummy")
    return "no display (SDL fell back to its " + openedDriver + " driver)";
  return "";
}

Vec2 ScriptPointToScreen(const ScriptEvent& e, int screenHeight) {
  if (!e.world) return {e.position.x, static_cast<float>(screenHeight) - e.position.y};
  Camera* cam = Camera::main();
  return cam ? cam->WorldToScreenPoint(e.position) : e.position;
}

int RunGame(const Options& given, const SceneBuilder& build) {
  Options options = given;
  options.seed = LaunchSeed(given, static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  AppContext ctx;
  ctx.options = options;
  Script script;
  std::string error;
  if (!options.scriptPath.empty() && !LoadScript(options.scriptPath, script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  ctx.dataDir = ResolveDataDir(options.dataDir);
  if (!EnsureDirectory(ctx.dataDir, error)) {
    std::fprintf(stderr, "brimful: %s\n", error.c_str());
    return 2;
  }
  RegisterGameSettings();
  ctx.settings = Settings::Load(SettingsPath(ctx.dataDir));
  ctx.store = std::make_unique<KeyValueStore>(StorePath(ctx.dataDir));

  int width = options.windowWidth ? options.windowWidth : ctx.settings.windowWidth();
  int height = options.windowHeight ? options.windowHeight : ctx.settings.windowHeight();
  if (width < 100 || height < 100) width = 540, height = 960;

  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  auto unseen = [&](const std::string& driver) {
    return UnseenWindowReason(env("SDL_VIDEODRIVER"), env("DISPLAY"), env("WAYLAND_DISPLAY"), driver);
  };
  if (!options.headless && !unseen("").empty()) {
    std::fprintf(stderr, "brimful: cannot open a window: %s; try --headless\n", unseen("").c_str());
    return 2;
  }
  Window window;
  if (!options.headless && !window.Open("Brimful", width, height)) {
    std::fprintf(stderr, "brimful: cannot open a window (%s); try --headless\n", SDL_GetError());
    return 1;
  }
  if (window.isOpen()) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (std::string why = unseen(driver ? driver : "?"); !why.empty()) {
      std::fprintf(stderr, "brimful: cannot open a window: %s; try --headless\n", why.c_str());
      return 2;
    }
    width = window.width(), height = window.height();
  }

  Scene scene(options.seed);
  scene.GetService<AudioService>().Configure(options.headless, ctx.settings.soundDevice());
  Device& device = scene.GetService<Device>();
  device.headless = options.headless;
  InstallServices(scene, ctx, window.isOpen());
  Input& input = scene.GetService<Input>();
  RenderService& render = scene.GetService<RenderService>();
  render.SetScreenSize(width, height);
  Canvas canvas(width, height);
  // Headless runs draw only the frame they are asked to save.
  bool drawThisFrame = window.isOpen();
  scene.AddSystem(Phase::Render, [&](float) {
    if (drawThisFrame) render.Render(canvas);
  });
  try {
    build(scene, ctx);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }

  ScriptPlayer player(script);
  FrameStats stats;
  auto report = [&](const char* mode) {
    if (options.stats) std::printf("%s\n", stats.Report(mode).c_str());
  };
  if (!window.isOpen()) {
    long frames = options.frames >= 0 ? options.frames
                                      : std::max(kHeadlessDefaultFrames, script.LastFrame() + 300);
    for (long f = 1; f <= frames; ++f) {
      player.Deliver(input, f, height);
      drawThisFrame = options.drawEveryFrame || (f == frames && !options.screenshot.empty());
      stats.Begin();
      scene.Tick(kHeadlessFrame);
      stats.End(drawThisFrame);
      if (device.quitRequested()) break;
    }
    if ((frames == 0 || device.quitRequested()) && !options.screenshot.empty()) render.Render(canvas);
    report("headless");
    return WriteShot(canvas, options.screenshot) ? 0 : 1;
  }

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (long f = 1; options.frames < 0 || f <= options.frames; ++f) {
    bool quit = false;
    for (const WindowEvent& e : window.PollEvents()) {
      if (e.kind == WindowEvent::Quit) quit = true;
      if (e.kind == WindowEvent::Resize) {
        width = e.width, height = e.height;
        canvas.Resize(width, height);
        render.SetScreenSize(width, height);
      }
      Deliver(input, e);
    }
    if (quit || device.quitRequested()) break;
    player.Deliver(input, f, height);
    auto now = Clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    stats.Begin();
    scene.Tick(dt);
    window.Present(canvas);
    stats.End(true);
    // Pace to the target frame rate; the display's vsync may already do it.
    int target = scene.time.targetFrameRate > 0 ? scene.time.targetFrameRate : 60;
    auto frameEnd = now + std::chrono::microseconds(1000000 / target);
    std::this_thread::sleep_until(frameEnd);
  }
  report(window.presentPath().c_str());
  return WriteShot(canvas, options.screenshot) ? 0 : 1;
}

}  // namespace bf
