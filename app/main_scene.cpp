// The main scene: one object per controller, the camera rig with its child camera, the
// stage parent, and the HUD canvas. Every creation hook runs after the whole tree is built,
// so controllers may read each other when they start.
#include "app/game_app.h"
#include "data/catalogue_loader.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/platform/ad_sdk_house.h"
#include "engine/platform/attribution.h"
#include "engine/platform/consent.h"
#include "game/stage_builder.h"
#include "game/stage_play.h"
#include "services/social_control.h"
#include "ui/hud/hud_layout.h"
#include "ui/hud/ui_control.h"

namespace bf {

void RegisterGameSettings() { SocialControl::RegisterSettings(); }

void InstallServices(Scene& scene, AppContext& ctx, bool windowed) {
  if (windowed)
    scene.GetService<AdService>().Install(std::make_unique<HouseAdSdk>(
        scene, HouseAdConfig::FromSettings(ctx.settings, ctx.options.seed)));
  scene.GetService<AttributionService>().Install(
      std::make_unique<FileAttributionSdk>(AttributionEventsPath(ctx.dataDir)));
}

void BuildMainScene(Scene& scene, AppContext& ctx) {
  // Content is read and checked before anything is built: a broken file stops the start.
  const std::string content = DefaultContentDir();
  Catalogue catalogue = LoadCatalogue(content);

  scene.Instantiate({"Main", [&](GameObject& root) {
    auto* data = root.AddChild("DataControl")->AddComponent<DataControl>();
    data->SetStore(ctx.store.get());
    catalogue.ApplyTo(*data);

    auto* resources = root.AddChild("ResourceControl")->AddComponent<ResourceControl>();
    catalogue.ApplyTo(*resources);
    FillStageCatalogue(*resources, content + "/stages");
    FillStagePlayCatalogue(*resources);

    AddHud(scene, &root);
    AddStagePlay(root);
    auto* social = root.AddChild("SocialControl")->AddComponent<SocialControl>();
    social->ApplySettings(ctx.settings);
    social->settingsFile = &ctx.settings;
    social->recordCalls = false;  // the call record is for tests
  }});
  // First start in a window: ask before any ad is personalised.
  if (!ctx.options.headless && !ConsentAsked(ctx.settings))
    ConsentPrompt::Open(scene, &ctx.settings, [](bool agreed) {
      if (SocialControl::_instance) SocialControl::_instance->SetConsent(agreed);
      // The options' switch shows the answer, not the "off" it started with.
      if (UIControl::_instance) UIControl::_instance->RefreshSystemstate();
    });
}

}  // namespace bf
