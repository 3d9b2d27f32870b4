// The first-start consent question: the answer lands in settings.json, is asked once, and
// nothing is granted on the player's behalf.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ad_fixture.h"
#include "engine/platform/consent.h"
#include "engine/platform/settings.h"
#include "temp_dir.h"

namespace bf::test {
namespace {

TEST(Consent, OffUntilThePlayerAgrees) {
  RegisterConsentSettings();
  TempDir dir;
  // Nothing has written this file yet, so both answers below come from the defaults.
  Settings s = Settings::Load(dir / "settings.json");
  EXPECT_FALSE(ConsentGiven(s));
  EXPECT_FALSE(ConsentAsked(s));
}

TEST(Consent, TheAnswerIsStoredAndSaved) {
  RegisterConsentSettings();
  for (bool agree : {true, false}) {
    // A new directory for each pass keeps the first answer from being read back in the second.
    TempDir dir;
    Settings s = Settings::Load(dir / "settings.json");
    AdScene scene;
    int told = 0;
    // Starts as the opposite of the expected answer, so the comparison below passes only if the
    // callback really set it.
    bool answer = !agree;
    ConsentPrompt* prompt = ConsentPrompt::Open(scene.scene, &s, [&](bool a) {
      ++told;
      answer = a;
    });
    ASSERT_NE(prompt, nullptr);
    scene.Frames(1);
    scene.Tap((agree ? prompt->agree : prompt->notNow)->gameObject());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(answer, agree);
    EXPECT_EQ(ConsentGiven(s), agree);
    EXPECT_TRUE(ConsentAsked(s));
    // Reads the file itself, because the settings object would show the answer even if it had
    // never been saved.
    auto saved = nlohmann::json::parse(ReadText(dir / "settings.json"));
    EXPECT_EQ(saved["consent"], agree);
    EXPECT_EQ(saved["consent_asked"], true);
    scene.Frames(1);
    EXPECT_EQ(scene.scene.Find("ConsentPrompt"), nullptr) << "the prompt closes";
  }
}

TEST(Consent, OneAnswerOnlyAndAPromptWithoutSettingsStillCloses) {
  AdScene scene;
  int told = 0;
  ConsentPrompt* prompt = ConsentPrompt::Open(scene.scene, nullptr, [&](bool) { ++told; });
  prompt->Answer(true);
  // No frame runs between the two calls, so the prompt itself has to ignore the second answer; its
  // closing cannot be what stops it.
  prompt->Answer(false);
  EXPECT_EQ(told, 1);
  scene.Frames(1);
  EXPECT_EQ(scene.scene.Find("ConsentPrompt"), nullptr);
}

}  // namespace
}  // namespace bf::test
