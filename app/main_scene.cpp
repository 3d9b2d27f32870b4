// The main scene: one object per controller, the camera rig with its child camera, the
// stage parent, and the HUD canvas. Every creation hook runs after the whole tree is built,
// so controllers may read each other when they start.
#include "app/game_app.h"
#include "data/catalogue_loader.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/platform/input.h"
#include "game/stage_builder.h"
#include "game/stage_play.h"
#include "services/social_control.h"
#include "ui/hud/ui_control.h"

namespace bf {

namespace {

// Stand-in until the start overlay starts play: Space or Return plays the last-tried stage.
struct PlayKey : Copyable<PlayKey> {
  void Update() override {
    Input& input = scene().GetService<Input>();
    if (input.GetKeyDown("space") || input.GetKeyDown("return")) PlayLastTriedStage();
  }
};

}  // namespace

void BuildMainScene(Scene& scene, AppContext& ctx) {
  // Content is read and checked before anything is built: a broken file stops the start.
  const std::string content = DefaultContentDir();
  Catalogue catalogue = LoadCatalogue(content);
  std::vector<Template> stages = LoadStageTemplates(content + "/stages");

  scene.Instantiate({"Main", [&](GameObject& root) {
    auto* data = root.AddChild("DataControl")->AddComponent<DataControl>();
    data->SetStore(ctx.store.get());
    catalogue.ApplyTo(*data);

    auto* resources = root.AddChild("ResourceControl")->AddComponent<ResourceControl>();
    catalogue.ApplyTo(*resources);
    resources->stageList = std::move(stages);
    FillStagePlayCatalogue(*resources);

    AddStagePlay(root);
    root.AddChild("UIControl")->AddComponent<UIControl>();
    root.AddChild("SocialControl")->AddComponent<SocialControl>();
    root.AddChild("PlayKey")->AddComponent<PlayKey>();
  }});
}

}  // namespace bf
