// The main scene for stage-loop tests: data and catalogue controllers over a store in a
// fresh folder, the HUD and the ads controller (whose call records the tests read), and the
// stage play of game/stage_play.h. Stages
// are given as stage descriptions (built by the stage builder) or as templates.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/platform/kv_store.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "game/camera_control.h"
#include "game/game_control.h"
#include "game/sound_control.h"
#include "game/stage_builder.h"
#include "game/stage_play.h"
#include "services/social_control.h"
#include "ui/hud/hud_layout.h"
#include "ui/hud/ui_control.h"

namespace bf {

// Faces whose frames are told apart by name: "<key>#<frame>".
inline Faces MakeTestFace(const std::string& id, int frames = 3) {
  Faces f;
  f.faceId = id;
  f.videocount = 0;
  for (const char* key : kFaceAnimationKeys) {
    std::vector<Sprite>* list = f.FramesFor(key);
    for (int i = 0; i < frames; ++i) {
      Sprite s;
      s.name = std::string(key) + "#" + std::to_string(i);
      list->push_back(s);
    }
  }
  return f;
}

// A stage: a breakable plank under the cup, the goal `drop` metres lower.
inline StageDef MakeTestStage(int s1 = 30, int s2 = 60, int s3 = 90, float drop = 3) {
  StageDef d;
  d.file = "test";
  d.stageName = "test";
  d.star1water = s1;
  d.star2water = s2;
  d.star3water = s3;
  d.cupPosition = {0, 0.24f};
  StageObjectDef plank;
  plank.name = "Plank";
  plank.position = {0, 0};
  plank.shape.size = {2.0f, 0.3f};
  plank.flags.isFixedObject = true;
  d.objects.push_back(plank);
  d.goal.name = "GOAL_Platform";  // the file loader adds the prefix; built in code we give it
  d.goal.position = {0, -drop};
  d.goal.shape.size = {4.0f, 0.3f};
  d.goal.look = StageLook::Goal;
  d.goal.flags.isGoal = true;
  d.goal.flags.isFixedObject = true;
  d.goalPoint = {0, -drop};
  return d;
}

struct PlayScene {
  static constexpr float kFrame = 1.0f / 60.0f;

  std::filesystem::path dir;
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<Scene> scene;
  StagePlay play;
  DataControl* data = nullptr;
  ResourceControl* res = nullptr;
  UIControl* ui = nullptr;
  SocialControl* social = nullptr;

  // setRecord runs on the fresh record after it was loaded and before the scene starts.
  explicit PlayScene(std::vector<Template> stages, std::function<void(UserData&)> setRecord = {},
                     uint64_t seed = 3) {
    static int serial = 0;
    dir = std::filesystem::temp_directory_path() /
          ("brimful-gamectl-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::make_unique<KeyValueStore>((dir / "store.db").string());
    scene = std::make_unique<Scene>(seed);
    scene->GetService<RenderService>().SetScreenSize(540, 960);
    KeyValueStore* kv = store.get();
    scene->Instantiate({"Main", [&, kv](GameObject& root) {
      data = root.AddChild("DataControl")->AddComponent<DataControl>();
      data->SetStore(kv);
      data->cupDatas = {{"CUP_001", 0, 0}};
      res = root.AddChild("ResourceControl")->AddComponent<ResourceControl>();
      res->stageList = std::move(stages);
      Sprite bg;
      bg.name = "bg0";
      res->bgList = {bg};
      Cups cup;
      cup.cupKey = "CUP_001";
      cup.waterColor = Color{0.2f, 0.5f, 0.9f, 0.3f};
      res->cupData = {cup};
      res->faceData = {MakeTestFace("FACE_001")};
      res->altitudeIndicator = MakeMeterMarkerTemplate();
      res->ironBar = MakeIronBarTemplate();
      FillStagePlayCatalogue(*res);
      ui = AddHud(*scene, &root).control;
      play = AddStagePlay(root);
      social = root.AddChild("SocialControl")->AddComponent<SocialControl>();
    }});
    if (setRecord) setRecord(DataControl::USER_DATA);
  }
  explicit PlayScene(const std::vector<StageDef>& defs, std::function<void(UserData&)> setRecord = {})
      : PlayScene(Templates(defs), std::move(setRecord)) {}

  ~PlayScene() {
    scene.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  static std::vector<Template> Templates(const std::vector<StageDef>& defs) {
    std::vector<Template> out;
    for (size_t i = 0; i < defs.size(); ++i) {
      StageDef d = defs[i];
      d.index = static_cast<int>(i);
      out.push_back(MakeStageTemplate(d));
    }
    return out;
  }

  GameControl& gc() { return *play.game; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Tick(kFrame);
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

  // Screen pixels (origin bottom left) of a world point, as the camera sees it now.
  Vec2 Screen(Vec2 world) { return CameraControl::mainCamera->WorldToScreenPoint(world); }
  // Taps here are taps on the stage: the start overlay and the stage list (shown since the
  // scene started) are put away first, as a screen does before play.
  void Press(Vec2 world) {
    ui->HideGamestarter();
    ui->HideStageList();
    scene->GetService<Input>().Push({PointerEvent::Down, 0, Screen(world)});
  }
  void Lift(Vec2 world) { scene->GetService<Input>().Push({PointerEvent::Up, 0, Screen(world)}); }
  // Down, then up two frames later (the lift counts on the frame after it).
  void Tap(Vec2 world) {
    Press(world);
    Frames(2);
    Lift(world);
    Frames(1);
  }

  // The record as saved in the store ("" when nothing was saved).
  Json Saved() const {
    std::string text = store->GetString(kUserDataKey, "");
    return text.empty() ? Json() : Json::parse(text);
  }
};

}  // namespace bf
