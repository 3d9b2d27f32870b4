// The main scene as the program builds it, for HUD tests and the HUD screenshot tool: the
// data and catalogue controllers (the real catalogue files, a store in a fresh folder), the
// HUD of ui/hud, the stage play of game/ and the ads controller. Stages are small made-up
// ones (a plank under the cup, the goal below), as many as a test asks for.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/catalogue_loader.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/kv_store.h"
#include "engine/render/canvas.h"
#include "engine/render/render_service.h"
#include "game/game_control.h"
#include "game/stage_builder.h"
#include "game/stage_file.h"
#include "game/stage_play.h"
#include "services/social_control.h"
#include "ui/kit/circular_slide.h"
#include "ui/hud/ui_control.h"
#include "ui/hud/hud_layout.h"
#include "ui/hud/stage_list.h"

namespace bf::testhud {

inline constexpr float kFrame = 1.0f / 60.0f;

// Stage i: the cup on a plank, the goal 2.2 m below; thresholds 40 / 70 / 90.
inline Template MadeUpStage(int i) {
  char text[640];
  std::snprintf(text, sizeof text, R"({
    "stageName": "%d", "minWater": 15, "star1water": 40, "star2water": 70, "star3water": 90,
    "cup": {"position": [0, 0.25]},
    "goal": {"position": [0, -2.2], "goalPoint": [0, -2.3], "shape": {"type": "box", "size": [3.2, 0.3]}},
    "objects": [{"name": "Plank", "position": [0, 0], "shape": {"type": "box", "size": [2.4, 0.3]},
                 "flags": {"isFixedObject": true}}]
  })", i + 1);
  return MakeStageTemplate(ParseStageText(text, "made-up", i));
}

struct HudScene {
  std::filesystem::path dir;
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<Scene> scene;
  Hud hud;
  StagePlay play;
  DataControl* data = nullptr;
  ResourceControl* res = nullptr;
  SocialControl* social = nullptr;

  // setRecord runs on the loaded record before the scene's first frame.
  explicit HudScene(int stages = 100, int width = 1080, int height = 1920,
                    std::function<void(UserData&)> setRecord = {}, uint64_t seed = 5) {
    static int serial = 0;
    dir = std::filesystem::temp_directory_path() /
          ("brimful-hud-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::make_unique<KeyValueStore>((dir / "store.db").string());
    scene = std::make_unique<Scene>(seed);
    scene->GetService<RenderService>().SetScreenSize(width, height);
    scene->GetService<Device>().headless = true;
    const Catalogue cat = LoadCatalogue(DefaultContentDir());
    KeyValueStore* kv = store.get();
    scene->Instantiate({"Main", [&, kv](GameObject& root) {
      data = root.AddChild("DataControl")->AddComponent<DataControl>();
      data->SetStore(kv);
      cat.ApplyTo(*data);
      res = root.AddChild("ResourceControl")->AddComponent<ResourceControl>();
      cat.ApplyTo(*res);
      for (int i = 0; i < stages; ++i) res->stageList.push_back(MadeUpStage(i));
      res->ironBar = MakeIronBarTemplate();
      res->altitudeIndicator = MakeMeterMarkerTemplate();
      FillStagePlayCatalogue(*res);
      play = AddStagePlay(root);
      hud = AddHud(*scene, &root);
      social = root.AddChild("SocialControl")->AddComponent<SocialControl>();
    }});
    if (setRecord) setRecord(DataControl::USER_DATA);
  }
  ~HudScene() {
    scene.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  UIControl& ui() { return *hud.control; }
  UI_stageList& list() { return *hud.stageList; }
  UI_circularSlide& carousel() { return *hud.carousel; }
  Input& input() { return scene->GetService<Input>(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Tick(kFrame);
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

  // Screen pixels (origin bottom left) of a UI element's centre.
  static Vec2 CentreOf(const GameObject& o) {
    auto* rt = o.GetComponent<RectTransform>();
    auto c = rt->WorldCorners();
    return (c[0] + c[2]) * 0.5f;
  }
  // A finger as the window delivers it: each call is one event and one frame.
  void Down(Vec2 p) {
    input().Push({PointerEvent::Down, 0, p});
    Frames(1);
  }
  void Move(Vec2 p) {
    input().Push({PointerEvent::Move, 0, p});
    Frames(1);
  }
  void Up(Vec2 p) {
    input().Push({PointerEvent::Up, 0, p});
    Frames(1);
  }
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }
  // A drag from a to b in `steps` moves, one per frame.
  void Drag(Vec2 a, Vec2 b, int steps = 12) {
    Down(a);
    for (int i = 1; i <= steps; ++i) Move(Lerp(a, b, static_cast<float>(i) / steps));
    Up(b);
  }

  // The frame as the software renderer draws it, optionally shrunk by `divide` (pictures
  // kept in the repository stay small).
  bool Shot(const std::string& path, int divide = 1) {
    RenderService& render = scene->GetService<RenderService>();
    Canvas canvas(render.screenWidth(), render.screenHeight());
    render.Render(canvas);
    if (divide <= 1) return SavePng(canvas.image(), path);
    Canvas small(render.screenWidth() / divide, render.screenHeight() / divide);
    small.DrawImage(canvas.image(),
                    Rect{0, 0, static_cast<float>(small.image().width), static_cast<float>(small.image().height)},
                    Color::White());
    return SavePng(small.image(), path);
  }

  // The record as saved in the store (null when nothing was saved).
  Json Saved() const {
    std::string text = store->GetString(kUserDataKey, "");
    return text.empty() ? Json() : Json::parse(text);
  }
};

}  // namespace bf::testhud
