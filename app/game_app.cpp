/*
 * Takes the parsed options through a whole run to an exit code. RunGame first checks the inputs it
 * can refuse early, then takes the data folder and its lock, loads settings and store, opens the
 * window, builds the scene and enters one of two loops, headless or windowed. Both loops feed
 * script events to the input service, tick the scene and time that work; a Render system draws
 * into one canvas, which is also what a screenshot saves at the end. The lock must be held before
 * leftover files are removed and the settings are read.
 */
#include "app/game_app.h"

#include <SDL.h>

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/frame_stats.h"
#include "data/catalogue_loader.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/audio/audio_service.h"
#include "engine/core/aside.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/instance_lock.h"
#include "engine/platform/notice.h"
#include "engine/platform/paths.h"
#include "engine/platform/short_text.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "engine/render/window.h"

namespace bf {

namespace {

// A fixed step ties game time to the number of frames, not to the speed of the machine.
constexpr float kHeadlessFrame = 1.0f / 60.0f;
// At 1/60 s a frame this is ten seconds of game time.
constexpr long kHeadlessDefaultFrames = 600;

// On failure error is a complete line with the program's name in it, which the caller prints as it
// stands.
bool LoadScript(const std::string& path, Script& script, std::string& error) {
  std::string text, why;
  if (!ReadRegularFile(path, kScriptFileLimit, text, why)) {
    error = "brimful: cannot read script '" + ShortEscaped(path, 200) + "': " + why;
    return false;
  }
  if (!ParseScript(text, script, why)) {
    error = "brimful: " + ShortEscaped(path, 200) + ": " + why;
    return false;
  }
  return true;
}

// Delivers the script's events that belong to the coming frame.
class ScriptPlayer {
 public:
  // Only a reference is kept: the script must outlive the player, and its events must stay
  // unchanged because next_ is an index into them.
  explicit ScriptPlayer(const Script& s) : script_(s) {}
  void Deliver(Input& input, long frame, int screenHeight) {
    // Relies on the events being sorted by frame. A tap at frame 10 is stored as Down at 10 and Up
    // at 12, so the call for frame 10 stops before the Up and the call for 12 delivers it.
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
      // Converted on delivery, not when the script is read, so a world point follows the camera as
      // it stands just before this frame's tick.
      p.position = ScriptPointToScreen(e, screenHeight);
      input.Push(p);
    }
  }

 private:
  const Script& script_;
  size_t next_ = 0;
};

// Kinds with no input meaning, such as Quit and Resize, push nothing here; the loops look at those
// they need before calling.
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

// SavePng says what went wrong in its own line.
bool WriteShot(const Canvas& canvas, const std::string& path) { return path.empty() || SavePng(canvas.image(), path); }

// Found before the first frame rather than after the last.
bool CanWriteScreenshot(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  // why must arrive empty, since an empty why at the end is what counts as success. An existing
  // target has to be a writable regular file; a new one needs a writable folder.
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (fs::exists(st)) {
    if (!fs::is_regular_file(st)) why = "it is not a regular file";
    else if (access(path.c_str(), W_OK) != 0) why = std::strerror(errno);
    return why.empty();
  }
  std::string dir = fs::path(path).parent_path().string();
  // A bare name such as shot.png has no parent path, so the current folder is checked.
  if (dir.empty()) dir = ".";
  if (!fs::is_directory(dir, ec)) why = "no folder " + ShortEscaped(dir, 200);
  else if (access(dir.c_str(), W_OK) != 0) why = "its folder cannot be written";
  return why.empty();
}

// The player learns in the window, once, that what they win now will not be kept.
std::string SaveTrouble(const AppContext& ctx) {
  // The null test must stay first, as the next check reads through the pointer.
  if (!ctx.store) return "there is no save file";
  if (!ctx.store->problem().empty()) return ctx.store->problem();
  if (DataControl::_instance && DataControl::_instance->savesBlocked())
    return "the saved record could not be read, and no copy of it could be kept";
  return "";
}

}  // namespace

void TellSaveTroubleOnce(Scene& scene, const AppContext& ctx) {
  // On the heap because the system goes on running after this function returns; copies of the
  // closure share the one flag.
  auto told = std::make_shared<bool>(false);
  // Asked again in each Late phase, since saving can start to fail in the middle of a run. scene
  // and ctx are held by reference and must outlive the system.
  scene.AddSystem(Phase::Late, [&scene, &ctx, told](float) {
    if (*told) return;
    const std::string why = SaveTrouble(ctx);
    if (why.empty()) return;
    *told = true;
    Notice::Open(scene, "Progress not saved",
                 "Your progress cannot be saved: " + why + ". You can play on, but what you win now will be "
                 "gone when you quit.");
  });
}

namespace {

// A second copy on the same data folder: it says why on screen, then quits.
void ShowLockedOut(Window& window, const std::string& why) {
  // A scene of its own with just the notice in it: at this point the game's settings and store
  // have not been loaded, and the caller quits afterwards.
  Scene scene(1);
  RenderService& render = scene.GetService<RenderService>();
  render.SetScreenSize(window.width(), window.height());
  Canvas canvas(window.width(), window.height());
  scene.AddSystem(Phase::Render, [&](float) { render.Render(canvas); });
  bool done = false;
  std::string text = why + ". Close it first, then start again.";
  // toupper is undefined for a negative char, hence the cast through unsigned char. text[0] exists
  // even for an empty why, as the fixed ending is already appended.
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  Notice::Open(scene, "Already playing", text, [&] { done = true; });
  Input& input = scene.GetService<Input>();
  using Clock = std::chrono::steady_clock;
  // Without a time limit, a copy whose notice nobody answers would stay open for good.
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (!done && Clock::now() < until) {
    for (const WindowEvent& e : window.PollEvents()) {
      if (e.kind == WindowEvent::Quit || e.kind == WindowEvent::Back) done = true;
      Deliver(input, e);
    }
    scene.Tick(1.0f / 60);
    window.Present(canvas);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

}  // namespace

std::string UnseenWindowReason(const std::string& chosenDriver, const std::string& display,
                               const std::string& waylandDisplay, const std::string& openedDriver) {
  if (!chosenDriver.empty()) return "";
  // Either variable is enough, so DISPLAY alone passes here. If SDL then opens its dummy driver
  // all the same, the second call, made with that name, refuses it.
  if (openedDriver.empty())
    return display.empty() && waylandDisplay.empty() ? "no display (DISPLAY and WAYLAND_DISPLAY are not set)" : "";
  if (openedDriver == "offscreen" || openedDriver == "dummy")
    return "no display (SDL fell back to its " + openedDriver + " driver)";
  return "";
}

Vec2 ScriptPointToScreen(const ScriptEvent& e, int screenHeight) {
  // Screen y grows upwards while script pixels count down from the top: y 100 in a window 960 high
  // becomes 860.
  if (!e.world) return {e.position.x, static_cast<float>(screenHeight) - e.position.y};
  Camera* cam = Camera::main();
  // With no main camera the point is passed on unconverted.
  return cam ? cam->WorldToScreenPoint(e.position) : e.position;
}

int RunGame(const Options& given, const SceneBuilder& build) {
  // Art and sounds still being made aside are let go (or waited for) before the game ends.
  struct FinishAsideWork {
    // As the first local of RunGame this is destroyed after all the others, whichever return is
    // taken.
    ~FinishAsideWork() { FinishAside(); }
  } finishAside;
  Options options = given;
  // The chosen seed replaces the given one before ctx copies the options, so the scene and the
  // installed services work from the same number.
  options.seed = LaunchSeed(given, static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  AppContext ctx;
  ctx.options = options;
  Script script;
  std::string error;
  // This check and the script's come before the data folder is created or locked, so a mistyped
  // path leaves nothing behind.
  if (!options.screenshot.empty() && !CanWriteScreenshot(options.screenshot, error)) {
    std::fprintf(stderr, "brimful: cannot write screenshot '%s': %s\n", ShortEscaped(options.screenshot, 200).c_str(),
                 error.c_str());
    return 2;
  }
  if (!options.scriptPath.empty() && !LoadScript(options.scriptPath, script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  ctx.dataDir = ResolveDataDir(options.dataDir);
  if (!EnsureDirectory(ctx.dataDir, error)) {
    std::fprintf(stderr, "brimful: %s\n", ShortEscaped(error, 300).c_str());
    return 2;
  }
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  // Called with "" before a window is opened and with SDL's driver name after. A null name is
  // passed as "?", because "" would be taken for the first case.
  auto unseen = [&](const std::string& driver) {
    return UnseenWindowReason(env("SDL_VIDEODRIVER"), env("DISPLAY"), env("WAYLAND_DISPLAY"), driver);
  };
  InstanceLock lock;
  if (!lock.Acquire(ctx.dataDir, error)) {
    std::fprintf(stderr, "brimful: %s\n", ShortEscaped(error, 300).c_str());
    Window notice;
    // The reason is already on stderr; the window only repeats it for a player without a terminal.
    // Whether or not it can be shown, the exit code is 2.
    if (!options.headless && unseen("").empty() && notice.Open("Brimful", 540, 960)) {
      const char* driver = SDL_GetCurrentVideoDriver();
      if (unseen(driver ? driver : "?").empty()) ShowLockedOut(notice, ShortEscaped(error, 300));
    }
    return 2;
  }
  // With the folder ours, a temp file of any pid is a leftover of an interrupted save.
  RemoveStaleTempFiles(ctx.dataDir);
  RegisterGameSettings();
  ctx.settings = Settings::Load(SettingsPath(ctx.dataDir));
  ctx.store = std::make_unique<KeyValueStore>(StorePath(ctx.dataDir));

  // A size from the command line goes before the one in the settings; 0 means none was given.
  int width = options.windowWidth ? options.windowWidth : ctx.settings.windowWidth();
  int height = options.windowHeight ? options.windowHeight : ctx.settings.windowHeight();
  // One side that is too small replaces both: 90x700 from the settings becomes 540x960, not
  // 540x700.
  if (width < 100 || height < 100) width = 540, height = 960;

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
    // The window may come out in another size than asked for; the canvas and the screen size below
    // must match the real one.
    width = window.width(), height = window.height();
  }

  Scene scene(options.seed);
  scene.GetService<AudioService>().Configure(options.headless, ctx.settings.soundDevice());
  Device& device = scene.GetService<Device>();
  device.headless = options.headless;
  // Done before build runs, so the services are in place when the controllers start.
  InstallServices(scene, ctx, window.isOpen());
  Input& input = scene.GetService<Input>();
  RenderService& render = scene.GetService<RenderService>();
  render.SetScreenSize(width, height);
  Canvas canvas(width, height);
  // Headless runs draw only the frame they are asked to save.
  bool drawThisFrame = window.isOpen();
  // Reads the flag by reference: the headless loop sets it anew before each tick, while in a
  // window it stays true.
  scene.AddSystem(Phase::Render, [&](float) {
    if (drawThisFrame) render.Render(canvas);
  });
  try {
    build(scene, ctx);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  if (window.isOpen()) TellSaveTroubleOnce(scene, ctx);

  ScriptPlayer player(script);
  FrameStats stats;
  auto report = [&](const char* mode) {
    if (!options.stats) return;
    std::printf("%s\n", stats.Report(mode).c_str());
    std::fflush(stdout);  // out before the program winds down (a pipe holds it back otherwise)
  };
  if (!window.isOpen()) {
    // Without --frames the run goes at least 300 frames past the script's last event: an event at
    // frame 500 gives max(600, 800) = 800, one at frame 100 gives 600.
    long frames = options.frames >= 0 ? options.frames
                                      : std::max(kHeadlessDefaultFrames, script.LastFrame() + 300);
    for (long f = 1; f <= frames; ++f) {
      // Before the tick, so that the tick of frame f already sees the events written for f.
      player.Deliver(input, f, height);
      drawThisFrame = options.drawEveryFrame || (f == frames && !options.screenshot.empty());
      stats.Begin();
      scene.Tick(kHeadlessFrame);
      stats.End(drawThisFrame);
      if (device.quitRequested()) break;
    }
    // The picture is normally drawn in the last planned frame. With no frames, or after a quit
    // that ended the loop early, that frame may not have been reached, so the present state is
    // drawn now.
    if ((frames == 0 || device.quitRequested()) && !options.screenshot.empty()) render.Render(canvas);
    report("headless");
    return WriteShot(canvas, options.screenshot) ? 0 : 1;
  }

  // Set for the window loop only, which asks lastUnchanged() after each tick to decide whether to
  // present.
  render.skipUnchanged = true;
  using Clock = std::chrono::steady_clock;
  // Taken after the scene is built, so loading time does not end up in the first dt.
  auto last = Clock::now();
  for (long f = 1; options.frames < 0 || f <= options.frames; ++f) {
    bool quit = false;
    for (const WindowEvent& e : window.PollEvents()) {
      if (e.kind == WindowEvent::Quit) quit = true;
      if (e.kind == WindowEvent::Resize) {
        // height also feeds the y flip of script points, so it must follow the window along with
        // the canvas and the render size.
        width = e.width, height = e.height;
        canvas.Resize(width, height);
        render.SetScreenSize(width, height);
      }
      Deliver(input, e);
    }
    if (quit || device.quitRequested()) break;
    player.Deliver(input, f, height);
    auto now = Clock::now();
    // Measured from frame start to frame start, so it includes the previous frame's present and
    // wait.
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    stats.Begin();
    scene.Tick(dt);
    // A frame with nothing changed was not drawn: the window still shows it.
    const bool drawn = !render.lastUnchanged();
    // The canvas still holds the last picture, so an exposed window is refilled from it without
    // drawing again; the statistics count such a frame as not drawn.
    if (drawn || window.exposed()) window.Present(canvas);
    stats.End(drawn);
    // With the first frame shown, the collection's art is drawn aside.
    if (f == 1 && ResourceControl::_instance) DrawCollectionArtAside(*ResourceControl::_instance);
    if (f == options.frames) break;  // no next frame to wait for
    // Pace to the target frame rate; the display's vsync may already do it.
    int target = scene.time.targetFrameRate > 0 ? scene.time.targetFrameRate : 60;
    // Counted from the frame's start, so the work uses up part of the wait: at 60 a frame has
    // 16666 microseconds, and 5 ms of work leave about 11.7 ms to sleep. When the work took
    // longer, the time has passed and the sleep returns at once.
    auto frameEnd = now + std::chrono::microseconds(1000000 / target);
    std::this_thread::sleep_until(frameEnd);
  }
  report(window.presentPath().c_str());
  return WriteShot(canvas, options.screenshot) ? 0 : 1;
}

}  // namespace bf
