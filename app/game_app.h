// The program around the game: data directory, settings, store, the window or headless loop.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/script.h"
#include "engine/core/scene.h"
#include "engine/platform/kv_store.h"
#include "engine/platform/settings.h"

namespace bf {

struct AppContext {
  Options options;
  std::string dataDir;
  Settings settings;
  std::unique_ptr<KeyValueStore> store;
};

// Fills the scene with the game (see main_scene.cpp).
using SceneBuilder = std::function<void(Scene&, AppContext&)>;
void BuildMainScene(Scene& scene, AppContext& ctx);
// Settings keys the game adds to the platform's, registered before the file is read.
void RegisterGameSettings();
// The ad and attribution SDKs: the house ads in a window, scripted ones (never an ad)
// headless; events go to events.jsonl in the data directory either way.
void InstallServices(Scene& scene, AppContext& ctx, bool windowed);

// In a window: once per run, as soon as the store cannot keep the player's progress, a
// notice says so and why.
void TellSaveTroubleOnce(Scene& scene, const AppContext& ctx);

// Runs the program as the options say; returns the exit code (2: bad input).
int RunGame(const Options& options, const SceneBuilder& build = BuildMainScene);

// With no display SDL falls back to drivers that draw nowhere; a window there would run
// unseen, burning a core. Why a window would be unseen ("" when it is fine): before opening
// (openedDriver empty) no DISPLAY nor WAYLAND_DISPLAY; after, SDL's offscreen or dummy
// driver. Never refused when the user chose a driver (SDL_VIDEODRIVER).
std::string UnseenWindowReason(const std::string& chosenDriver, const std::string& display,
                               const std::string& waylandDisplay, const std::string& openedDriver);

// Pixels of a script point: window pixels top-left, or world metres through the main camera.
Vec2 ScriptPointToScreen(const ScriptEvent& e, int screenHeight);

}  // namespace bf
