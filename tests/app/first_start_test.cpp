// The first-start consent question over the real main scene: the answer reaches the ads and
// the settings file, and the options' consent switch shows it from then on.
#include <gtest/gtest.h>

#include <string>

#include "app/game_app.h"
#include "engine/platform/consent.h"
#include "engine/platform/device.h"
#include "engine/render/render_service.h"
#include "services/social_control.h"
#include "tests/platform/temp_dir.h"
#include "ui/hud/ui_control.h"

namespace bf {
namespace {

using test::TempDir;

TEST(FirstStart, TheConsentSwitchShowsTheAnswerToTheQuestion) {
  for (bool agreed : {true, false}) {
    SCOPED_TRACE(agreed ? "agreed" : "not now");
    TempDir dir;
    RegisterGameSettings();
    AppContext ctx;
    ctx.options.headless = false;  // the question is asked in a window only
    ctx.dataDir = dir.path();
    ctx.settings = Settings::Load(dir / "settings.json");
    ctx.store = std::make_unique<KeyValueStore>(dir / "store.db");
    Scene scene;
    scene.GetService<RenderService>().SetScreenSize(540, 960);
    scene.GetService<Device>().headless = true;
    BuildMainScene(scene, ctx);
    scene.Tick(1.0f / 60);
    GameObject* prompt = scene.Find("ConsentPrompt");
    ASSERT_NE(prompt, nullptr) << "a first start asks";
    prompt->GetComponent<ConsentPrompt>()->Answer(agreed);
    scene.Tick(1.0f / 60);
    EXPECT_EQ(SocialControl::_instance->gdprConsent, agreed);
    EXPECT_EQ(ConsentGiven(ctx.settings), agreed);
    UIControl& ui = *UIControl::_instance;
    EXPECT_EQ(ui.consentLabel->text, agreed ? "personal ads: on" : "personal ads: off");
    EXPECT_EQ(ui.consentIcon->sprite.texture, (agreed ? ui.consentOnSprite : ui.consentOffSprite).texture);
  }
}

}  // namespace
}  // namespace bf
