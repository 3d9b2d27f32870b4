// The player's consent to personalised ads: the "consent" setting, off until the player
// agrees, and the small question asked at the first start (Agree / Not now). The answer is
// stored in settings.json with "consent_asked", so the question comes once; the player may
// change it later in the options (or in the file).
#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace bf {

class Button;
class Scene;
class Settings;

// Registers "consent" and "consent_asked"; call before Settings::Load.
void RegisterConsentSettings();
bool ConsentGiven(const Settings& settings);
bool ConsentAsked(const Settings& settings);
// The player's answer into "consent" (and "consent_asked"), saved at once; false with why
// when the file could not be written (the answer still holds for this run).
bool StoreConsent(Settings& settings, bool agreed, std::string& error);

class ConsentPrompt : public Copyable<ConsentPrompt> {
 public:
  // Shows the question on a canvas over everything. The answer is written into `settings`
  // (not owned; it must outlive the prompt) and saved, then passed to onAnswer.
  static ConsentPrompt* Open(Scene& scene, Settings* settings, std::function<void(bool agreed)> onAnswer);

  Settings* settings = nullptr;
  std::function<void(bool)> onAnswer;
  Ref<Button> agree, notNow;

  // What the buttons do: store, save, tell, close. A second answer is ignored.
  void Answer(bool agreed);
  bool answered() const { return answered_; }

  void RemapRefs(const RefRemap& m) override;

 private:
  bool answered_ = false;
};

}  // namespace bf
