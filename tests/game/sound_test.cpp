/*
 * Checks how SoundControl names, plays and mutes its sounds. SoundScene builds a headless scene,
 * adjusts the control's clips and sources inside the Instantiate callback, and lets set-up turn
 * the clips into clipDic. The tests then call the static PlayFxSound, MuteAllSource and
 * UnMuteAllSource, which take no object, and read the result from the sources behind
 * fxSourceChannels and audios. Time moves only when a test ticks the scene, so play positions can
 * be compared with frame counts. The music test alone configures AudioService with false and also
 * waits in real time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/scene.h"
#include "game/sound_control.h"

namespace bf {
namespace {

struct SoundScene {
  Scene scene;
  SoundControl* sound = nullptr;
  AudioSource* extra = nullptr;  // a source that is not an effect channel (music, say)

  explicit SoundScene(float breakStart = 0.05f) {
    scene.GetService<AudioService>().Configure(true);
    // The callback runs before set-up fills clipDic, so the entry for "break" carries breakStart:
    // with the default, its playback begins at 0.05 s.
    scene.Instantiate({"Main", [&](GameObject& root) {
      sound = AddSoundControl(root);
      sound->clips[0].startTime = breakStart;
      extra = root.AddChild("Music")->AddComponent<AudioSource>();
      // Being in audios but not in fxSourceChannels, this source lets the mute test cover more
      // than the effect channels.
      sound->audios.emplace_back(extra);
    }});
  }
  AudioSource& channel(int i) { return *sound->fxSourceChannels.at(i); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60);
  }
};

TEST(Sound, RegistryNamesEachClipAndItsChannel) {
  SoundScene s;
  ASSERT_EQ(SoundControl::_instance, s.sound);
  const std::pair<const char*, int> named[] = {{"break", 0}, {"bottom", 1}, {"thud", 2},  {"click", 3},
                                               {"star1", 4}, {"star2", 5},  {"star3", 6}, {"win", 7},
                                               {"lose", 7},  {"coin", 8},   {"splash", 9}};
  // Eleven names share channels 0 to 9, as "win" and "lose" both use 7. Equal sizes plus the
  // lookups below also rule out an extra entry.
  ASSERT_EQ(s.sound->clipDic.size(), std::size(named));
  for (auto [name, channel] : named) {
    ASSERT_TRUE(s.sound->clipDic.count(name)) << name;
    EXPECT_EQ(s.sound->clipDic.at(name).channel, channel) << name;
    EXPECT_GT(s.sound->clipDic.at(name).clip->length(), 0.04) << name;
    EXPECT_LT(s.sound->clipDic.at(name).clip->length(), 1.5) << name << ": effects stay short";
  }
  // SoundScene starts this clip 0.05 s in by default, so a shorter clip would have nothing left to
  // play.
  EXPECT_GT(s.sound->clipDic.at("break").clip->length(), 0.05);
  // The music loops under play, and the sound setting reaches it too.
  ASSERT_TRUE(s.sound->music);
  EXPECT_TRUE(s.sound->music->loop);
  EXPECT_NE(std::find(s.sound->audios.begin(), s.sound->audios.end(), s.sound->music), s.sound->audios.end());
}

// A headless run never writes the calm loop; in a window the first frame is shown before it
// is mixed (aside, with the effects), and the music starts once it is all there.
TEST(Sound, TheMusicStartsOnceItsLoopIsMixedAndNeverHeadless) {
  {
    SoundScene headless;
    headless.Frames(30);
    EXPECT_FALSE(headless.sound->music->isPlaying());
    EXPECT_FALSE(headless.sound->music->clip);
  }
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the pointer from getenv; afterwards `old` only tells
  // whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    Scene scene;
    scene.GetService<AudioService>().Configure(false);
    SoundControl* sound = nullptr;
    scene.Instantiate({"Main", [&](GameObject& root) { sound = AddSoundControl(root); }});
    scene.Tick(1.0f / 60);
    AudioSource& music = *sound->music;
    ASSERT_TRUE(music.clip);
    EXPECT_TRUE(music.loop);
    // The mixing takes real time while a tick adds only simulated time, hence the sleep. The cap
    // of 2000 rounds, at least 4 s, turns music that never starts into a failed check instead of a
    // hang.
    for (int i = 0; i < 2000 && !music.isPlaying(); ++i) {
      usleep(2000);
      scene.Tick(1.0f / 60);
    }
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.clip->ready());
    EXPECT_NEAR(music.clip->length(), CalmLoopSeconds(), 1e-3);
    for (const auto& [name, a] : sound->clipDic) EXPECT_TRUE(a.clip->ready()) << name << " mixed aside too";
  }
  if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
}

TEST(Sound, StartsSilentAndTheSettingMutesEverySource) {
  SoundScene s;
  for (auto& src : s.sound->audios) EXPECT_TRUE(src->mute());
  SoundControl::UnMuteAllSource();
  for (auto& src : s.sound->audios) EXPECT_FALSE(src->mute());
  SoundControl::MuteAllSource();
  for (auto& src : s.sound->audios) EXPECT_TRUE(src->mute());
}

TEST(Sound, ReplayingOnAChannelRestartsFromTheStartOffset) {
  SoundScene s(0.05f);
  SoundControl::PlayFxSound("break");
  EXPECT_TRUE(s.channel(0).isPlaying());
  EXPECT_NEAR(s.channel(0).time(), 0.05, 1e-6);
  EXPECT_EQ(s.channel(0).clip, s.sound->clipDic.at("break").clip);
  // Three frames add 0.05 s, taking the position from 0.05 to about 0.10. The second play must
  // bring it back to 0.05, not go on from there or start at 0.
  s.Frames(3);
  EXPECT_GT(s.channel(0).time(), 0.07);
  SoundControl::PlayFxSound("break");
  EXPECT_NEAR(s.channel(0).time(), 0.05, 1e-6);
  // One channel, one sound: only the restarted one plays.
  int playing = 0;
  for (AudioSource* p : s.scene.GetService<AudioService>().playing()) playing += p == &s.channel(0);
  EXPECT_EQ(playing, 1);
  EXPECT_FALSE(s.channel(1).isPlaying());
}

TEST(Sound, SoundsOnDifferentChannelsOverlap) {
  SoundScene s;
  SoundControl::PlayFxSound("break");
  s.Frames(1);
  SoundControl::PlayFxSound("bottom");
  EXPECT_TRUE(s.channel(0).isPlaying());
  EXPECT_TRUE(s.channel(1).isPlaying());
  EXPECT_EQ(s.channel(1).clip, s.sound->clipDic.at("bottom").clip);
}

TEST(Sound, MutedEffectsStillPlayAndUnmutingDoesNotReplay) {
  SoundScene s(0);
  SoundControl::PlayFxSound("break");  // the scene starts muted
  EXPECT_TRUE(s.channel(0).isPlaying());
  EXPECT_FLOAT_EQ(s.channel(0).audibleVolume(), 0);
  s.Frames(2);
  // About 0.033 s after two frames. No tick follows before the last check, so the position must
  // match exactly; a replay would put it back to 0.
  double t = s.channel(0).time();
  SoundControl::UnMuteAllSource();
  EXPECT_TRUE(s.channel(0).isPlaying());
  EXPECT_GT(s.channel(0).audibleVolume(), 0);
  EXPECT_DOUBLE_EQ(s.channel(0).time(), t);
}

TEST(Sound, UnknownNamesAndBadChannelsPlayNothing) {
  SoundScene s;
  SoundControl::PlayFxSound("splash");
  s.sound->clipDic["far"] = {Synthesize("far", KnockRecipe()), "far", 5, 0};
  SoundControl::PlayFxSound("far");
  EXPECT_FALSE(s.channel(0).isPlaying());
  EXPECT_FALSE(s.channel(1).isPlaying());
}

TEST(Sound, ARepeatedNameKeepsTheFirstEntry) {
  Scene scene;
  scene.GetService<AudioService>().Configure(true);
  SoundControl* sound = nullptr;
  scene.Instantiate({"Main", [&](GameObject& root) {
    sound = AddSoundControl(root);
    // Added behind the built-in "break" with another channel and offset, so the checks can tell
    // which entry won: channel 0 and start 0 belong to the first, 1 and 0.2 to this one.
    sound->clips.push_back({Synthesize("break2", KnockRecipe()), "break", 1, 0.2f});
  }});
  EXPECT_EQ(sound->clipDic.at("break").channel, 0);
  EXPECT_FLOAT_EQ(sound->clipDic.at("break").startTime, 0);
}

}  // namespace
}  // namespace bf
