/*
 * Asks the player once about personalised ads and keeps the answer in two settings. Open builds
 * the card with its buttons and back handler, and all three lead to Answer, which stores the
 * choice, destroys the prompt and then calls the caller's callback. The settings must be
 * registered before they are loaded.
 */
#include "engine/platform/consent.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/ad_sdk_ui.h"
#include "engine/platform/back.h"
#include "engine/platform/settings.h"

namespace bf {

namespace pal = overlay::palette;

void RegisterConsentSettings() {
  Settings::Register({"consent", SettingType::Bool, false,
                      "the player agreed to personalised ads (asked at the first start)"});
  Settings::Register({"consent_asked", SettingType::Bool, false, "the consent question was answered"});
}

bool ConsentGiven(const Settings& settings) { return settings.GetBool("consent", false); }
// Kept apart from the answer itself, since a false "consent" alone could mean either a refusal or
// a question not yet answered.
bool ConsentAsked(const Settings& settings) { return settings.GetBool("consent_asked", false); }

bool StoreConsent(Settings& settings, bool agreed, std::string& error) {
  settings.Set("consent", agreed);
  settings.Set("consent_asked", true);
  return settings.Save(error);
}

ConsentPrompt* ConsentPrompt::Open(Scene& scene, Settings* settings, std::function<void(bool)> onAnswer) {
  using namespace overlay;
  // Set inside the fill function, which MakeCanvas runs before it returns; the captures by
  // reference rely on that.
  ConsentPrompt* prompt = nullptr;
  MakeCanvas(scene, "ConsentPrompt", kPromptOrder, [&](GameObject& root) {
    prompt = root.AddComponent<ConsentPrompt>();
    prompt->settings = settings;
    prompt->onAnswer = std::move(onAnswer);
    Vec2 size;
    // PromptCard fills in size, and the text widths follow from it: a card 900 wide gives a title
    // of 820 and a text of 780.
    GameObject* card = PromptCard(scene, root, 940, size);
    Label(*Place(*card, "Title", {0.5f, 1}, {0, -70}, {size.x - 80, 100}), "Ads in Brimful", 72, pal::kInk, true);
    UIText* text = Label(*Place(*card, "Text", {0.5f, 1}, {0, -190}, {size.x - 120, 330}),
                         "Brimful is free and shows ads. May our ad partner use how you play to pick ads "
                         "you may like? Without it you still get ads, just not personalised ones. You can "
                         "change this later in the options.",
                         42, pal::kMuted);
    text->wrap = true;
    // The handlers outlive this call, so they capture a copy of the pointer, not the local
    // variable.
    ConsentPrompt* p = prompt;
    prompt->agree = PillButton(*card, "Agree", {0.5f, 0}, {0, 200}, {560, 130}, "Agree", pal::kGreen,
                               Color::White(), [p] { p->Answer(true); });
    // Back is "Not now": personalised ads stay off until the player says yes.
    root.AddComponent<BackHandler>()->onBack = [p] {
      p->Answer(false);
      return true;
    };
    prompt->notNow = PillButton(*card, "NotNow", {0.5f, 0}, {0, 60}, {560, 110}, "Not now",
                                pal::kMuted.WithAlpha(0.18f), pal::kInk, [p] { p->Answer(false); });
  });
  return prompt;
}

void ConsentPrompt::RemapRefs(const RefRemap& m) {
  agree.Remap(m);
  notNow.Remap(m);
}

void ConsentPrompt::Answer(bool agreed) {
  if (answered_) return;
  // Set before anything else runs, so a second tap or a back press cannot store or report another
  // answer.
  answered_ = true;
  std::string error;
  if (settings && !StoreConsent(*settings, agreed, error))
    std::fprintf(stderr, "consent: the answer was not saved (%s)\n", error.c_str());
  // Moved to a local because the prompt is destroyed before the callback runs; from here on no
  // member is touched.
  auto tell = std::move(onAnswer);
  onAnswer = {};
  scene().Destroy(&gameObject());
  if (tell) tell(agreed);
}

}  // namespace bf
