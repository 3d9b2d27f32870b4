// Menus: option folds and their timings, sound and vibration saved through the store, the
// endless-mode lock, interstitials on leaving, the stage-clear set-up and the popups.
#include <gtest/gtest.h>

#include "engine/platform/consent.h"
#include "engine/platform/device.h"
#include "engine/platform/settings.h"
#include "engine/audio/audio_source.h"
#include "game/sound_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/collection/collection.h"
#include "ui/results/gift_box.h"
#include "ui/results/endless_result.h"
#include "ui/results/stage_clear.h"
#include "ui/results/stage_failed.h"

namespace bf {
namespace {

using testhud::HudScene;

float Y(const Ref<UIImage>& b) { return b->rectTransform()->anchoredPosition().y; }

TEST(Options, StageListGroupFoldsOutAndBackInTime) {
  HudScene h(3);
  h.Frames(1);
  UIControl& ui = h.ui();
  ASSERT_EQ(ui.ingameToggles2.size(), 2u);
  EXPECT_EQ(ui.optionPositions(), (std::vector<float>{-141, -218}));
  for (auto& b : ui.ingameToggles2) EXPECT_EQ(b->gameObject().transform.localScale.x, 0);  // folded at creation

  ui.ShowOption();
  EXPECT_TRUE(ui.optionsShown());
  EXPECT_EQ(ui.ingameToggles2[0]->gameObject().transform.localScale, Vec2(1, 1));  // at once
  h.Frames(9);  // 0.15 s: InExpo has hardly moved
  // Halfway through, InExpo has covered 2^-5 of the way, about 3 percent. From a home of -60
  // towards -141 that is roughly -62.5; a linear move would already stand at -100.5 and fail this
  // bound.
  EXPECT_GT(Y(ui.ingameToggles2[0]), -80);
  h.Frames(9);
  EXPECT_FLOAT_EQ(Y(ui.ingameToggles2[0]), -141);
  EXPECT_FLOAT_EQ(Y(ui.ingameToggles2[1]), -218);
  EXPECT_EQ(ui.ingameToggles2[1]->color, ResourceControl::colorWhiteFull);

  ui.ShowOption();  // a second press folds back
  EXPECT_FALSE(ui.optionsShown());
  h.Frames(9);  // OutExpo is nearly home after half its time
  // OutExpo is 1 - 2^-5, about 97 percent, done at half time: -218 + 158 * 0.969 is about -65. The
  // second bound is the one that catches a button still waiting at -218.
  EXPECT_LT(Y(ui.ingameToggles2[1]), -58);
  EXPECT_GT(Y(ui.ingameToggles2[1]), -70);
  EXPECT_EQ(ui.ingameToggles2[1]->gameObject().transform.localScale.x, 1);  // shrinks only at the end
  h.Frames(9);
  EXPECT_FLOAT_EQ(Y(ui.ingameToggles2[1]), -60);
  EXPECT_EQ(ui.ingameToggles2[1]->color, ResourceControl::colorWhiteZero);
  EXPECT_EQ(ui.ingameToggles2[1]->gameObject().transform.localScale.x, 0);
}

// A fold finishes by scaling its buttons to 0 and clearing their colour. Three frames in, that
// finish is still pending, and it must not land on buttons that ShowOption has meanwhile brought
// back, or the options would count as shown with nothing visible. The 0.6 s wait is twice the
// length of a fold, so a leftover finish would have struck by then.
TEST(Options, OpeningAgainRightAfterAFoldKeepsTheButtons) {
  HudScene h(3);
  h.Frames(1);
  UIControl& ui = h.ui();
  ui.HideOption();
  h.Frames(3);
  ui.ShowOption();  // the fold still runs
  h.Seconds(0.6f);
  for (auto& b : ui.ingameToggles2) {
    EXPECT_EQ(b->gameObject().transform.localScale.x, 1);
    EXPECT_EQ(b->color, ResourceControl::colorWhiteFull);
  }
}

// This group has a home of its own: it folds to 0, not to the -60 of the stage-list group.
TEST(Options, InPlayGroupFoldsToZero) {
  HudScene h(3);
  h.Frames(1);
  UIControl& ui = h.ui();
  ASSERT_EQ(ui.ingameToggles.size(), 3u);
  ui.ShowOptionIngame();
  h.Seconds(0.3f);
  const float expected[3] = {-91, -167, -238};
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Y(ui.ingameToggles[i]), expected[i]);
  ui.ShowStageList();  // opening the list folds both groups
  EXPECT_FALSE(ui.ingameOptionsShown());
  h.Seconds(0.3f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Y(ui.ingameToggles[i]), 0);
    EXPECT_EQ(ui.ingameToggles[i]->gameObject().transform.localScale.x, 0);
  }
}

// DataControl::USER_DATA is static and shared by both scenes, so the settings are carried over as
// stored text and read back with ReadUserData. That way the saved form is what is checked, not
// values left in memory.
TEST(Settings, TogglesAreSavedAndReadBackIntoIconsAndSound) {
  HudScene first(3);
  first.Frames(1);
  UIControl& ui = first.ui();
  Device& device = first.scene->GetService<Device>();
  ASSERT_TRUE(DataControl::USER_DATA.vibeOn);  // a new player feels the taps
  EXPECT_EQ(ui.soundIcon[0]->sprite, ui.soundOnSprite);
  EXPECT_FALSE(first.play.sound->fxSourceChannels[0]->mute());

  const int medium = device.hapticCount(HapticKind::Medium);
  ui.ToggleVibe();  // on -> off: no impulse
  EXPECT_FALSE(DataControl::USER_DATA.vibeOn);
  EXPECT_EQ(device.hapticCount(HapticKind::Medium), medium);
  EXPECT_EQ(ui.vibeIcon[0]->sprite, ui.vibeOffSprite);
  EXPECT_EQ(ui.vibeIcon[1]->sprite, ui.vibeOffSprite);
  ui.ToggleSound();  // vibration is off: still no impulse
  EXPECT_EQ(device.hapticCount(HapticKind::Medium), medium);
  EXPECT_TRUE(first.play.sound->fxSourceChannels[0]->mute());
  EXPECT_EQ(ui.soundIcon[1]->sprite, ui.soundOffSprite);
  const Json saved = first.Saved();
  // The two flags run in opposite senses: vibeOn false and soundOff true both stand for the quiet
  // state.
  EXPECT_EQ(saved["vibeOn"], false);
  EXPECT_EQ(saved["soundOff"], true);

  // A new run from the same store starts with those settings.
  const std::string text = first.store->GetString(kUserDataKey, "");
  HudScene second(3);
  second.store->Set(kUserDataKey, text);
  second.data->ReadUserData();
  second.Frames(1);
  EXPECT_TRUE(DataControl::USER_DATA.soundOff);
  EXPECT_FALSE(DataControl::USER_DATA.vibeOn);
  EXPECT_EQ(second.ui().soundIcon[0]->sprite, second.ui().soundOffSprite);
  EXPECT_EQ(second.ui().vibeIcon[0]->sprite, second.ui().vibeOffSprite);
  EXPECT_TRUE(second.play.sound->fxSourceChannels[0]->mute());

  // Off -> on gives a medium impulse; the sound comes back.
  Device& d2 = second.scene->GetService<Device>();
  second.ui().ToggleVibe();
  EXPECT_EQ(d2.hapticCount(HapticKind::Medium), 1);
  // The same call gave no impulse in the first scene. The tap depends on vibeOn and not on which
  // switch is pressed, so with vibration back on the count goes from 1 to 2.
  second.ui().ToggleSound();
  EXPECT_EQ(d2.hapticCount(HapticKind::Medium), 2);
  EXPECT_FALSE(second.play.sound->fxSourceChannels[0]->mute());
  EXPECT_EQ(second.Saved()["soundOff"], false);
}

// The consent switch folds out with the stage-list options and its answer lands in the
// settings file, as the first-start question's does.
TEST(Settings, TheConsentSwitchChangesTheAdsAndTheFile) {
  HudScene h(3);
  SocialControl::RegisterSettings();
  const std::string file = (h.dir / "settings.json").string();
  Settings settings = Settings::Load(file);
  h.social->settingsFile = &settings;
  h.Frames(1);
  UIControl& ui = h.ui();
  ui.NextGame();  // past the title: the stage list and its options
  ASSERT_TRUE(ui.consentToggle);
  EXPECT_EQ(ui.consentToggle->gameObject().transform.localScale.x, 0) << "folded with the options";
  ui.ShowOption();
  h.Seconds(0.4f);
  EXPECT_FLOAT_EQ(ui.consentToggle->rectTransform()->anchoredPosition().y, UIControl::kConsentY);
  EXPECT_EQ(ui.consentLabel->text, "personal ads: off");
  for (bool want : {true, false}) {
    h.Tap(HudScene::CentreOf(ui.consentToggle->gameObject()));
    EXPECT_EQ(h.social->gdprConsent, want);
    EXPECT_EQ(ui.consentLabel->text, want ? "personal ads: on" : "personal ads: off");
    EXPECT_EQ(ui.consentIcon->sprite.texture, (want ? ui.consentOnSprite : ui.consentOffSprite).texture);
    // Loaded afresh on each pass, so the text on disk is tested and not the object that social
    // points to. After the second tap a refusal must still count as an answer: given is false
    // while asked stays true.
    Settings reread = Settings::Load(file);
    EXPECT_EQ(ConsentGiven(reread), want);
    EXPECT_TRUE(ConsentAsked(reread)) << "the first-start question is not asked again";
  }
  ui.HideOption();
  h.Seconds(0.4f);
  EXPECT_EQ(ui.consentToggle->gameObject().transform.localScale.x, 0);
}

// The consent switch's label lies over the top row of stage buttons: while the options are
// out the list is shaded behind them, and a tap there folds the options instead of starting
// the stage under the label; folded, the same tap starts it.
TEST(Settings, TheOptionsShadeTheListAndATapOnItFoldsThem) {
  HudScene h(20, 1080, 1920, [](UserData& u) {
    for (int s = 0; s < 20; ++s) u.AddProgress(s, 1);
    u.lastTryStage = 0;
  });
  h.Frames(1);
  UIControl& ui = h.ui();
  ui.NextGame();
  h.Seconds(0.5f);
  ui.ShowOption();
  h.Seconds(0.4f);
  const Vec2 at = HudScene::CentreOf(ui.consentLabel->gameObject());
  int under = -1;
  // The button is searched for by its corners rather than named by index, so the test follows the
  // layout if the list or the label moves.
  for (const auto& b : h.list().buttons()) {
    auto c = b->gameObject().GetComponent<RectTransform>()->WorldCorners();
    if (at.x >= c[0].x && at.x <= c[2].x && at.y >= c[0].y && at.y <= c[2].y) under = b->stageIndex();
  }
  // Neither -1, no button found, nor 0 will do: lastTryStage is 0 already, so the last check could
  // not tell a started stage from an untouched record.
  ASSERT_GT(under, 0) << "the label lies over a stage button";
  EXPECT_GT(ui.optionsShade->color.a, 0.5f);
  h.Tap(at);
  h.Seconds(0.4f);
  EXPECT_FALSE(ui.optionsShown());
  EXPECT_EQ(ui.consentToggle->gameObject().transform.localScale.x, 0);
  EXPECT_TRUE(ui.stageList->activeInHierarchy()) << "no stage started";
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, 0);
  EXPECT_EQ(ui.optionsShade->color.a, 0);
  // The very same point again, now that the shade is clear: a shade that was invisible but still
  // caught taps would fail here.
  h.Tap(at);
  EXPECT_FALSE(ui.stageList->activeInHierarchy());
  EXPECT_EQ(DataControl::USER_DATA.lastTryStage, under);
}

// Vibe needs both vibeOn and hapticsSupported, HardVibe needs vibeOn alone. So without haptics the
// light count stays at 1 while the plain one goes from 1 to 2, and with the setting off the plain
// one stays at 2.
TEST(Settings, VibrationsNeedTheSettingAndHaptics) {
  HudScene h(3);
  h.Frames(1);
  Device& device = h.scene->GetService<Device>();
  UIControl& ui = h.ui();
  ui.Vibe(UIControl::kHapticLightImpact);
  ui.HardVibe();
  EXPECT_EQ(device.hapticCount(HapticKind::Light), 1);
  EXPECT_EQ(device.hapticCount(HapticKind::Vibrate), 1);
  device.hapticsSupported = false;
  ui.Vibe(UIControl::kHapticLightImpact);
  ui.HardVibe();  // a plain vibration needs no haptics library
  EXPECT_EQ(device.hapticCount(HapticKind::Light), 1);
  EXPECT_EQ(device.hapticCount(HapticKind::Vibrate), 2);
  DataControl::USER_DATA.vibeOn = false;
  ui.HardVibe();
  EXPECT_EQ(device.hapticCount(HapticKind::Vibrate), 2);
}

// ToggleVibe sets off the grant here, and appVersion must match 9.9.9 in full: 9.9.90 begins the
// same way and must get nothing. HasSkin and HasFace return counts, so owning is tested as at
// least 100.
TEST(Settings, TheDeveloperBuildOwnsEveryCupAndFace) {
  HudScene h(3);
  h.Frames(1);
  h.ui().appVersion = "9.9.9";
  h.ui().ToggleVibe();
  for (const CupData& c : h.data->cupDatas) EXPECT_GE(DataControl::USER_DATA.HasSkin(c.cupKey), 100) << c.cupKey;
  for (const Faces& f : h.res->faceData) EXPECT_GE(DataControl::USER_DATA.HasFace(f.faceId), 100) << f.faceId;
  HudScene plain(3);
  plain.Frames(1);
  plain.ui().appVersion = "9.9.90";
  plain.ui().ToggleVibe();
  EXPECT_LT(DataControl::USER_DATA.HasSkin(plain.data->cupDatas.back().cupKey), 100);
}

// The lock names the stage that opens it, as the player counts stages (an authored threshold
// too), never a condition the player can meet while it stays shut.
TEST(Endless, OpensFromTheThirtiethStage) {
  // lastTry counts stages from 0 and level counts from 1, so the mode is open when lastTry + 1 >=
  // level. The text is the record when open and the condition when shut.
  struct Case {
    int lastTry;
    float record;
    int level;
    bool open;
    const char* text;
  };
  // The rows sit on both sides of the border: 28 + 1 = 29 is short of 30, 29 + 1 = 30 opens, and 8
  // and 9 do the same for a level of 10. A record of 12.34 stays hidden while shut, and 9.96
  // checks that rounding carries into the next whole metre.
  const Case cases[] = {
      {0, 12.34f, 30, false, "reach stage 30"},
      {28, 12.34f, 30, false, "reach stage 30"},
      {29, 12.34f, 30, true, "12.3m"},
      {29, 0, 30, true, "0.0m"},
      {60, 9.96f, 30, true, "10.0m"},
      {8, 0, 10, false, "reach stage 10"},
      {9, 0, 10, true, "0.0m"},
  };
  for (const Case& c : cases) {
    HudScene h(100, 1080, 1920, [c](UserData& u) {
      u.lastTryStage = c.lastTry;
      u.infinityRecord = c.record;
    });
    h.res->INFINITY_MODE_ENTER_LEVEL = c.level;
    h.Frames(1);
    UIControl& ui = h.ui();
    EXPECT_EQ(ui.IsInfiniteModeOpen(), c.open) << c.lastTry;
    EXPECT_EQ(ui.infinityRecord->text, c.text);
    EXPECT_EQ(ui.infinityRecord->color, c.open ? ResourceControl::colorWhiteFull : ui.infTextColorUnAvailable);
    EXPECT_EQ(ui.infButton->sprite, c.open ? ui.infAvailable : ui.infUnavailable);
    EXPECT_EQ(ui.infTitle->sprite, c.open ? ui.infTitleAvailable : ui.infTitleUnavailable);
    EXPECT_EQ(ui.infTitle->rectTransform()->anchoredPosition(),
              c.open ? ui.infAvailableTextPos : ui.infUnavailableTextPos);
    EXPECT_EQ(ui.locker->activeSelf(), !c.open);

    // Called with the lock on as well: the refusal has to come from StartInfiniteMode itself, not
    // just from the look of the button.
    ui.StartInfiniteMode();
    EXPECT_EQ(h.play.game->isInfiniteMode, c.open) << c.lastTry;
    EXPECT_EQ(ui.stageList->activeSelf(), !c.open);
    EXPECT_EQ(h.play.game->isGamePlayable, c.open);
  }
}

// The lock follows lastTryStage and not the best stage reached. Progress up to index 30 stays on
// record, yet picking index 4 gives 4 + 1 = 5, below 30, and the mode shuts. Index 29 is the
// lowest that opens it again.
TEST(Endless, ChoosingAnEarlierStageLocksItAgain) {
  HudScene h(100, 1080, 1920, [](UserData& u) {
    for (int s = 0; s <= 30; ++s) u.AddProgress(s, 1);
    u.lastTryStage = 30;
  });
  h.Frames(1);
  EXPECT_TRUE(h.ui().IsInfiniteModeOpen());
  h.list().buttons()[4]->OnSelect();
  h.ui().ShowStageList();
  EXPECT_FALSE(h.ui().IsInfiniteModeOpen());
  // Stage 30 is open: the lock tells how to open it again, not to reach what was reached.
  EXPECT_EQ(h.ui().infinityRecord->text, "pick stage 30+");
  h.list().buttons()[29]->OnSelect();
  h.ui().ShowStageList();
  EXPECT_TRUE(h.ui().IsInfiniteModeOpen());
}

// The limit applies to lastTryStage as stored, counted from 0: at 4 no interstitial is shown, at 5
// each way out adds one, Replay the first and Out the second.
TEST(Flow, LeavingShowsAnInterstitialFromTheFifthStage) {
  for (int stage : {4, 5}) {
    HudScene h(10, 1080, 1920, [stage](UserData& u) { u.lastTryStage = stage; });
    h.Frames(1);
    h.ui().Replay();
    EXPECT_EQ(h.social->CountCalls("ShowInterstitial"), stage >= 5 ? 1 : 0);
    EXPECT_TRUE(h.play.game->isGamePlayable);
    EXPECT_FALSE(h.ui().gameStarter->activeSelf());
    h.ui().Out();
    EXPECT_EQ(h.social->CountCalls("ShowInterstitial"), stage >= 5 ? 2 : 0);
    EXPECT_TRUE(h.ui().stageList->activeSelf());
    EXPECT_FALSE(h.play.game->isGamePlayable);  // reloaded behind the list, not started
  }
}

// gameStarter and ingameGUI trade places: NextGame puts the first away and has the second up,
// ShowGamestarter reverses it. StartGame opens the stage list, which is hidden just before so that
// the change can be seen.
TEST(Flow, StartOverlayAndStageList) {
  HudScene h(10);
  h.Frames(1);
  UIControl& ui = h.ui();
  ui.NextGame();
  EXPECT_FALSE(ui.gameStarter->activeSelf());
  EXPECT_TRUE(ui.ingameGUI->activeSelf());
  ui.HideStageList();
  EXPECT_FALSE(ui.stageList->activeSelf());
  ui.StartGame();
  EXPECT_TRUE(ui.stageList->activeSelf());
  ui.ShowGamestarter();
  EXPECT_TRUE(ui.gameStarter->activeSelf());
  EXPECT_FALSE(ui.ingameGUI->activeSelf());
}

// The newest popup is the last child. The empty case returns early because the count is unsigned
// and 0 - 1 would wrap to a huge index. A top popup of another kind gives nullptr too.
UI_stageClear* LastClear(HudScene& h) {
  GameObject* popups = h.hud.popupParent;
  if (popups->childCount() == 0) return nullptr;
  return popups->GetChild(popups->childCount() - 1)->GetComponent<UI_stageClear>();
}

TEST(Results, StageClearSetUp) {
  struct Case {
    const char* name;
    int lastTry;  // after the win
    bool ownsGift;
    bool video;
    int stars, oldstar;
    bool videoChance, gold, freeGift, cupOffer;
  };
  // In these rows gold comes when oldstar is 0 or less, a video chance needs that and video
  // together, and the cup offer needs three stars and no free gift. The third row has video set,
  // but its oldstar of 2 rules out both gold and video chance.
  const Case cases[] = {
      {"first clear of stage 1 grants the legend cup", 1, false, true, 3, -1, true, true, true, false},
      {"stage 1 again with the cup owned", 1, true, false, 3, 0, false, true, false, true},
      {"a replay from two to three stars", 8, false, true, 3, 2, false, false, false, true},
      {"a first clear with two stars", 8, false, false, 2, 0, false, true, false, false},
  };
  for (const Case& c : cases) {
    HudScene h(10, 1080, 1920, [&c](UserData& u) {
      u.lastTryStage = c.lastTry;
      u.currentSkin = "CUP_001";
    });
    h.Frames(1);
    Cups* gift = h.res->GetCup("CUP_LEGEND_002");
    ASSERT_NE(gift, nullptr);
    if (c.ownsGift) DataControl::USER_DATA.AddSkinViewCount("CUP_LEGEND_002", gift->videocount);
    const int before = DataControl::USER_DATA.HasSkin("CUP_LEGEND_002");
    h.ui().ShowNext(true, c.video, c.stars, c.oldstar);
    UI_stageClear* clear = LastClear(h);
    ASSERT_NE(clear, nullptr) << c.name;
    EXPECT_EQ(clear->starEarned, c.stars) << c.name;
    EXPECT_EQ(clear->isVideoChance, c.videoChance) << c.name;
    EXPECT_EQ(clear->isGoldGiven, c.gold) << c.name;
    EXPECT_EQ(clear->isFreeGift != 0, c.freeGift) << c.name;
    EXPECT_EQ(clear->isCupEarn, c.cupOffer) << c.name;
    EXPECT_EQ(DataControl::USER_DATA.currentSkin.value_or(""), c.freeGift ? "CUP_LEGEND_002" : "CUP_001") << c.name;
    // Compared with the count taken just before ShowNext: a grant adds exactly videocount, and a
    // cup that is owned already gains nothing.
    EXPECT_EQ(DataControl::USER_DATA.HasSkin("CUP_LEGEND_002"), c.freeGift ? before + gift->videocount : before);
    EXPECT_TRUE(h.Saved().is_null()) << "the evaluation saves, not the screen";
  }
}

TEST(Results, FailedEndlessCollectionAndGiftOpenOnThePopupLayer) {
  HudScene h(10);
  h.Frames(1);
  UIControl& ui = h.ui();
  GameObject* popups = h.hud.popupParent;
  ui.ShowRestart();
  ASSERT_EQ(popups->childCount(), 1u);
  EXPECT_NE(popups->GetChild(0)->GetComponent<UI_stageFailed>(), nullptr);
  h.play.game->isRevived = true;
  // isRevived has to be set before this call, because the check below expects the revive button to
  // be hidden as soon as the result is open. The 123.45 is kept in whole metres as 123.
  ui.OpenInfiniteResult(123.45f, true);
  auto* endless = popups->GetChild(1)->GetComponent<UI_endlessResult>();
  ASSERT_NE(endless, nullptr);
  EXPECT_EQ(endless->recordmeter, 123);
  EXPECT_TRUE(endless->isNewRecord);
  EXPECT_FALSE(endless->revive->activeSelf()) << "the run was revived already";
  ui.ShowCollection();
  ui.ShowGacha();
  EXPECT_NE(popups->GetChild(2)->GetComponent<UI_collections>(), nullptr);
  EXPECT_NE(popups->GetChild(3)->GetComponent<UI_giftBox>(), nullptr);
  // The failed screen's retry loads the stage again and starts it.
  popups->GetChild(0)->GetComponent<UI_stageFailed>()->Retry();
  h.Frames(1);
  EXPECT_EQ(popups->childCount(), 3u);
  EXPECT_TRUE(h.play.game->isGamePlayable);
}

TEST(Format, OneDecimalRoundsHalvesAwayFromZero) {
  EXPECT_EQ(FormatF1(12.34f), "12.3");
  EXPECT_EQ(FormatF1(0), "0.0");
  // 0.25 and 0.75 are exact in binary and so are true halves. Rounding halves to even would give
  // 0.2 for the first; 0.75 becomes 0.8 under either rule, so 0.25 is the case that tells them
  // apart.
  EXPECT_EQ(FormatF1(0.25), "0.3");
  EXPECT_EQ(FormatF1(0.75f), "0.8");
  EXPECT_EQ(FormatF1(9.96f), "10.0");
  EXPECT_EQ(FormatF1(99.95), "100.0");  // the double nearest 99.95 lies just above it
  EXPECT_EQ(FormatF1(1234567.0f), "1234567.0");
  // 0.6f widened to a double is about 0.60000002, so the general format must drop the digits that
  // a float cannot hold.
  EXPECT_EQ(FormatGeneral(0.6f), "0.6");
  EXPECT_EQ(FormatGeneral(1.0f), "1");
}

}  // namespace
}  // namespace bf
