// The program's own main scene over a fresh store in a folder of its own, headless: what the
// end-to-end tests and the stage frame benchmark play.
#pragma once
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game_app.h"
#include "data/data_control.h"
#include "engine/audio/audio_service.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/kv_store.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/render_service.h"
#include "game/camera_control.h"
#include "game/stage_play.h"
#include "game/stage_solutions.h"
#include "services/social_control.h"
#include "ui/hud/ui_control.h"

namespace bf {

struct RealGame {
  static constexpr float kFrame = 1.0f / 60;

  std::filesystem::path dir;
  AppContext ctx;
  std::unique_ptr<Scene> scene;

  explicit RealGame(const std::string& tag = "game") {
    static int serial = 0;
    dir = std::filesystem::temp_directory_path() /
          ("brimful-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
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
    // The program keeps no call record; these runs read it.
    if (SocialControl::_instance) SocialControl::_instance->recordCalls = true;
  }
  ~RealGame() {
    scene.reset();
    ctx.store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Frame() { scene->Tick(kFrame); }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) Frame();
  }
  // The frame as the software renderer draws it, into a PNG file (says which, for tools).
  bool Shot(const std::string& path) {
    RenderService& render = scene->GetService<RenderService>();
    Canvas canvas(render.screenWidth(), render.screenHeight());
    render.Render(canvas);
    const bool ok = SavePng(canvas.image(), path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
  }
  // The topmost screen on the HUD's popup layer that has a T.
  template <class T>
  static T* TopPopup() {
    GameObject* popups = UIControl::_instance ? UIControl::_instance->popupParent.Get() : nullptr;
    for (size_t i = popups ? popups->childCount() : 0; i-- > 0;)
      if (auto* c = popups->GetChild(i)->GetComponent<T>()) return c;
    return nullptr;
  }
  Input& input() { return scene->GetService<Input>(); }
  // A finger event at a world point, as the camera sees it now.
  void Push(PointerEvent::Kind kind, Vec2 world) {
    input().Push({kind, 0, CameraControl::mainCamera->WorldToScreenPoint(world)});
  }
  // Plays taps (seconds after play started, world points) until a result screen opens; false
  // when none opens within `limit` seconds.
  bool PlayUntilResult(const std::vector<StageTap>& taps, float limit = 30) {
    UIControl& ui = *UIControl::_instance;
    const int before = ui.CountCalls("ShowNext") + ui.CountCalls("ShowRestart");
    size_t next = 0;
    for (int frame = 0; frame < limit * 60; ++frame) {
      if (next < taps.size() && frame / 60.0f >= taps[next].at) {
        Push(PointerEvent::Down, taps[next].point);
        Frame();
        Frame();
        Push(PointerEvent::Up, taps[next].point);
        frame += 2;
        ++next;
      }
      Frame();
      if (ui.CountCalls("ShowNext") + ui.CountCalls("ShowRestart") > before) return true;
    }
    return false;
  }
  // Starts stage `index` as a screen's play does, then plays it as above.
  bool PlayUntilResult(int index, const std::vector<StageTap>& taps) {
    DataControl::USER_DATA.lastTryStage = index;
    PlayLastTriedStage();
    return PlayUntilResult(taps);
  }
  // The record as saved in the store (null when nothing was saved).
  Json Saved() const {
    std::string text = ctx.store->GetString(kUserDataKey, "");
    return text.empty() ? Json() : Json::parse(text);
  }
};

}  // namespace bf
