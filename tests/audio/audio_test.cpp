/*
 * Runs the audio service, its sources and the synthesiser without a window, ticking a scene by
 * hand so that playback moves in known steps. The source tests share a fixture that chooses the
 * silent mixer before anything opens the output. They then set a clip, call Play, tick some frames
 * and compare position, playing state and the service's list of playing sources. The synthesiser
 * tests need no scene: they compare samples, lengths and peaks directly. The output test builds
 * its own scenes, because the driver is picked from an environment variable when the service
 * opens.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace bf {
namespace {

// Positions below are counted in this step: 12 frames are 0.2 s and 30 frames are 0.5 s.
constexpr float kFrame = 1.0f / 60;

// Start and end pitch are equal, so the pitch holds steady and tests vary only the length.
std::shared_ptr<AudioClip> Tone(float seconds) {
  return Synthesize("tone", {{.startHz = 440, .endHz = 440, .duration = seconds, .decay = 10}});
}

class AudioTest : public testing::Test {
 protected:
  // The choice has to come before the first Open or Play, since Configure returns false once the
  // output is open.
  AudioTest() { audio.Configure(true); }
  // The scene owns the object and its source; the pointer is borrowed and is good until that
  // object is destroyed.
  AudioSource* NewSource(const std::string& name = "source") {
    return scene.CreateObject(name)->AddComponent<AudioSource>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  Scene scene;
  // Declared after the scene because it is fetched from it, and members are initialised in
  // declaration order.
  AudioService& audio = scene.GetService<AudioService>();
};

TEST_F(AudioTest, HeadlessRunsTheSilentMixer) {
  EXPECT_EQ(audio.output(), AudioService::Output::Unopened);  // nothing asked for sound yet
  EXPECT_EQ(audio.Open(), AudioService::Output::Silent);
  EXPECT_FALSE(audio.Configure(false)) << "too late once open";
  AudioSource* s = NewSource();
  s->clip = Tone(0.2f);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GE(s->channel(), 0) << "the silent mixer still plays channels";
}

TEST_F(AudioTest, PositionAdvancesWithFrameTimeAndTheClipEnds) {
  AudioSource* s = NewSource();
  s->clip = Tone(0.5f);
  ASSERT_NEAR(s->clip->length(), 0.5, 1e-4);
  s->Play();
  EXPECT_EQ(s->time(), 0);
  Frames(12);
  EXPECT_NEAR(s->time(), 12 * kFrame, 1e-4);
  EXPECT_TRUE(s->isPlaying());
  scene.time.timeScale = 0;  // a paused game clock: what is heard goes on
  Frames(12);
  EXPECT_NEAR(s->time(), 24 * kFrame, 1e-4);
  // 24 + 5 frames are 0.483 s, still inside the clip, and two more make 0.517 s. Frame 30 lands on
  // the end itself, where rounding could decide either way, so it is not checked.
  Frames(5);
  EXPECT_TRUE(s->isPlaying());
  Frames(2);  // past 0.5 s
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  EXPECT_TRUE(audio.playing().empty());
}

TEST_F(AudioTest, PlayStartsAtTheSetOffsetAndRestartsOnTheSameChannel) {
  // What a sound-effect player does: stop, set the clip and its start offset, play.
  AudioSource* s = NewSource();
  auto clip = Tone(0.4f);
  // The order matters: the offset is set after Stop and before Play, and Play must start from it
  // instead of from zero.
  auto playFrom = [&](double start) {
    s->Stop();
    s->clip = clip;
    s->SetTime(start);
    s->Play();
  };
  playFrom(0.1);
  EXPECT_NEAR(s->time(), 0.1, 1e-9);
  int channel = s->channel();
  Frames(6);
  EXPECT_NEAR(s->time(), 0.2, 1e-4);
  playFrom(0.1);  // again, quickly: from its offset, one instance
  EXPECT_NEAR(s->time(), 0.1, 1e-9);
  EXPECT_EQ(s->channel(), channel);
  EXPECT_EQ(audio.playing().size(), 1u);
  // 0.1 s + 17 frames is 0.383 s, just short of the 0.4 s clip.
  Frames(17);
  EXPECT_TRUE(s->isPlaying());
  Frames(2);  // 0.1 + 19 frames > 0.4
  EXPECT_FALSE(s->isPlaying());

  // The source has ended by now, so both clamps are checked on a source at rest.
  s->clip = clip;
  s->SetTime(9);  // beyond the clip: clamped to its end
  EXPECT_NEAR(s->time(), 0.4, 1e-4);
  s->SetTime(-3);
  EXPECT_EQ(s->time(), 0);
}

TEST_F(AudioTest, SourcesOnDifferentChannelsOverlap) {
  AudioSource* a = NewSource("a");
  AudioSource* b = NewSource("b");
  a->clip = Synthesize("break", CrackRecipe());
  b->clip = Synthesize("bottom", KnockRecipe());
  a->Play();
  // One frame apart, so the second source starts while the first is already under way.
  Frames(1);
  b->Play();
  EXPECT_TRUE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  EXPECT_NE(a->channel(), b->channel());
  // Vector comparison looks at order too: the source that started first comes first.
  EXPECT_EQ(audio.playing(), (std::vector<AudioSource*>{a, b}));
}

TEST_F(AudioTest, MutedSourcesKeepPlayingAndUnmuteWithoutRestarting) {
  AudioSource* a = NewSource("a");
  AudioSource* b = NewSource("b");
  // Both sources share one clip but keep their own position, volume and mute. One second outlasts
  // the 13 frames ticked below, so neither ends by itself.
  a->clip = b->clip = Tone(1.0f);
  b->SetVolume(0.5f);
  a->Play();
  b->Play();
  a->SetMute(true);
  Frames(10);
  EXPECT_TRUE(a->isPlaying());
  // audibleVolume is what is heard after muting, while the set volume stays behind it and comes
  // back on unmute.
  EXPECT_EQ(a->audibleVolume(), 0);
  EXPECT_EQ(b->audibleVolume(), 0.5f);
  a->SetMute(false);
  EXPECT_EQ(a->audibleVolume(), 1);
  EXPECT_NEAR(a->time(), 10 * kFrame, 1e-4) << "unmuting must not restart";

  // The sound setting: everything silent, still running, back as it was.
  audio.SetGlobalMute(true);
  EXPECT_EQ(a->audibleVolume(), 0);
  EXPECT_EQ(b->audibleVolume(), 0);
  AudioSource* later = NewSource("later");
  later->clip = Tone(0.2f);
  later->Play();
  EXPECT_EQ(later->audibleVolume(), 0) << "a sound started while muted is muted too";
  Frames(3);
  EXPECT_TRUE(a->isPlaying());
  audio.SetGlobalMute(false);
  EXPECT_EQ(a->audibleVolume(), 1);
  EXPECT_EQ(b->audibleVolume(), 0.5f);
  EXPECT_NEAR(b->time(), 13 * kFrame, 1e-4);
}

TEST_F(AudioTest, VolumeIsClamped) {
  AudioSource* s = NewSource();
  // NaN needs its own case because it fails every ordered comparison, so a plain clamp would pass
  // it through. It must become 0.
  for (auto [in, out] : std::vector<std::pair<float, float>>{{2, 1}, {-1, 0}, {0.25f, 0.25f}, {NAN, 0}}) {
    s->SetVolume(in);
    EXPECT_EQ(s->volume(), out) << in;
  }
}

TEST_F(AudioTest, LoopingWrapsAndKeepsPlaying) {
  AudioSource* s = NewSource();
  s->clip = Tone(0.1f);
  s->loop = true;
  s->Play();
  // 0.333 s less three rounds of 0.1 s leaves about 0.033 s. The expected value uses the clip's
  // own length, which is a whole number of samples and may differ slightly from 0.1 s.
  Frames(20);  // 0.333 s: three and a bit rounds
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), std::fmod(20 * kFrame, s->clip->length()), 1e-3);
  // 0.05 s + 4 frames is 0.117 s, which wraps to about 0.017 s.
  s->SetTime(0.05);  // a loop started inside the clip wraps to its start too
  Frames(4);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), std::fmod(0.05 + 4 * kFrame, s->clip->length()), 1e-3);
  // From about 0.017 s, six frames reach 0.117 s, past the end of the round, so clearing loop
  // during play must take effect without another Play.
  s->loop = false;  // the current round is the last
  Frames(6);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, NoClipDisabledOrDestroyedMeansSilence) {
  AudioSource* s = NewSource();
  // Play without a clip must be harmless and leave the source stopped.
  s->Play();
  EXPECT_FALSE(s->isPlaying());

  s->clip = Tone(1.0f);
  s->Play();
  s->gameObject().SetActive(false);
  EXPECT_FALSE(s->isPlaying());

  AudioSource* d = NewSource("doomed");
  d->clip = Tone(1.0f);
  d->Play();
  scene.Destroy(&d->gameObject());
  // The frame lets the destruction go through. The source pointer is not used after it, and the
  // empty list covers both the deactivated source and the destroyed one.
  Frames(1);
  EXPECT_TRUE(audio.playing().empty());
}

TEST_F(AudioTest, CopiesTakeTheSettingsButDoNotPlay) {
  AudioSource* s = NewSource();
  s->clip = Tone(1.0f);
  s->loop = true;
  s->SetMute(true);
  s->SetVolume(0.3f);
  s->Play();
  GameObject* copy = scene.Clone(s->gameObject());
  AudioSource* c = copy->GetComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  // The copy shares the same clip object, so the samples are not duplicated.
  EXPECT_EQ(c->clip, s->clip);
  EXPECT_TRUE(c->loop);
  EXPECT_TRUE(c->mute());
  EXPECT_EQ(c->volume(), 0.3f);
  EXPECT_FALSE(c->isPlaying());
  // -1 means that the source holds no channel.
  EXPECT_EQ(c->channel(), -1);
}

TEST(Synth, RecipesMakeShortAudibleCleanDeterministicClips) {
  for (auto [name, recipe] : {std::pair{"crack", CrackRecipe()}, std::pair{"knock", KnockRecipe()}}) {
    SCOPED_TRACE(name);
    // Two clips with one seed must match sample for sample, while a third with another seed must
    // differ.
    auto a = Synthesize(name, recipe, 7);
    auto b = Synthesize(name, recipe, 7);
    auto other = Synthesize(name, recipe, 8);
    EXPECT_EQ(a->name(), name);
    EXPECT_GT(a->length(), 0.05);
    EXPECT_LT(a->length(), 0.5);
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_NE(a->samples(), other->samples()) << "the seed shapes the noise";
    int peak = 0;
    for (int16_t v : a->samples()) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 32767 / 4) << "loud enough to hear";
    // Peaks are scaled to 0.9 of full range: 0.9 * 32767 is 29490, and the extra 1 allows for
    // rounding.
    EXPECT_LE(peak, int(0.9 * 32767) + 1) << "never clipped";
    // No click at either end.
    EXPECT_LT(std::abs(a->samples().front()), 2000);
    EXPECT_LT(std::abs(a->samples().back()), 200);
  }
}

// The game's effects and its music come from the synthesiser: short and audible, never
// clipped, the same each time; the loop lasts exactly its bars and ends as quietly as it starts.
TEST(Synth, TheGameSoundsAndTheCalmLoop) {
  const std::pair<const char*, std::vector<SynthLayer>> effects[] = {
      {"thud", ThudRecipe()},          {"click", ClickRecipe()},         {"star1", ChimeRecipe(0)},
      {"star3", ChimeRecipe(2)},       {"coin", CoinRecipe()},           {"splash", SplashRecipe()},
      {"win", WinJingleRecipe()},      {"lose", LoseJingleRecipe()}};
  for (const auto& [name, recipe] : effects) {
    auto clip = Synthesize(name, recipe, 3);
    // These bounds are wider than for the crack and the knock: the jingles run longer, and a peak
    // of 1638 (32767 / 20) is enough for the quieter effects.
    EXPECT_GT(clip->length(), 0.04) << name;
    EXPECT_LT(clip->length(), 1.5) << name;
    int peak = 0;
    for (int16_t v : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 32767 / 20) << name << " is heard";
    EXPECT_LE(peak, 32767 * 9 / 10 + 1) << name;
    EXPECT_EQ(Synthesize(name, recipe, 3)->samples(), clip->samples()) << name;
  }
  EXPECT_NE(Synthesize("a", ChimeRecipe(0))->samples(), Synthesize("b", ChimeRecipe(2))->samples())
      << "each star rings higher";
  auto loop = Synthesize("calm loop", CalmLoopRecipe(4, 76));
  // The length can only be a whole number of sample frames, so it may miss the exact bar time by
  // up to one of them.
  EXPECT_NEAR(loop->length(), CalmLoopSeconds(4, 76), 1.0 / AudioClip::kRate + 1e-6);
  const auto& s = loop->samples();
  const size_t edge = AudioClip::kRate / 100;  // 10 ms at each end
  int end = 0, middle = 0;
  // Samples are interleaved stereo, two values to a frame, so 10 ms is edge * 2 values, read
  // backwards from the last.
  for (size_t i = 0; i < edge * 2; ++i) end = std::max(end, std::abs(int(s[s.size() - 1 - i])));
  for (int16_t v : s) middle = std::max(middle, std::abs(static_cast<int>(v)));
  EXPECT_LT(end, middle / 4) << "the loop has died away when it starts again";
  EXPECT_LT(std::abs(int(s[0])), 200) << "and it starts from silence: the seam does not click";
}

// A clip mixed when first wanted is mixed once, whoever asks first (a source playing it, or
// the thread that mixes aside), into the samples Synthesize gives at once.
TEST(Synth, ALaterClipIsMixedOnceIntoTheSameSamples) {
  auto later = SynthesizeLater("win", WinJingleRecipe(), 7);
  EXPECT_FALSE(later->ready());
  EXPECT_EQ(later->name(), "win");
  // Asking for the samples is what mixes the clip here, and ready turns true as a result.
  EXPECT_EQ(later->samples(), Synthesize("win", WinJingleRecipe(), 7)->samples());
  EXPECT_TRUE(later->ready());
  // The same address twice shows that the mixed samples are kept and handed out by reference.
  EXPECT_EQ(&later->samples(), &later->samples());

  std::vector<std::shared_ptr<AudioClip>> aside;
  for (uint32_t seed = 1; seed <= 6; ++seed) aside.push_back(SynthesizeLater("splash", SplashRecipe(), seed));
  MixAside(aside);
  // The main thread asks for one the other may be writing at that moment: it waits for it.
  EXPECT_EQ(aside[2]->samples(), Synthesize("splash", SplashRecipe(), 3)->samples());
  // Waits at most 2000 * 5 ms = 10 s. Only the last clip is polled; the loop below then checks
  // that the others are ready as well.
  for (int i = 0; i < 2000 && !aside.back()->ready(); ++i) usleep(5000);
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    ASSERT_TRUE(aside[seed - 1]->ready()) << seed;
    EXPECT_EQ(aside[seed - 1]->samples(), Synthesize("splash", SplashRecipe(), seed)->samples()) << seed;
  }
}

TEST(Synth, LayersStartAtTheirDelayAndPeaksAreScaledNotClipped) {
  // The first layer gives 0.1 s of delay and 0.1 s of sound, hence 0.2 s in all. The second starts
  // at once but has no gain, so the opening must stay at exact zero.
  auto clip = Synthesize("two", {{.delay = 0.1f, .duration = 0.1f, .gain = 1.0f, .decay = 10},
                                 {.duration = 0.05f, .gain = 0.0f}});
  EXPECT_NEAR(clip->length(), 0.2, 1e-3);
  const auto& s = clip->samples();
  // Two values per frame, stopping one frame short so that rounding of the delay cannot matter.
  const int64_t quiet = static_cast<int64_t>(0.1 * AudioClip::kRate) * 2 - 2;
  for (int64_t i = 0; i < quiet; ++i) ASSERT_EQ(s[i], 0) << "sample " << i;
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
  EXPECT_NEAR(peak, 0.9 * 32767, 40);
}

// A 16-bit mono WAV of a 0.25 s tone at 22050 Hz.
void WriteWav(const std::string& path) {
  // Integer division gives 5512 frames, or 11024 bytes of data.
  const int rate = 22050, frames = rate / 4;
  std::ofstream f(path, std::ios::binary);
  // The bytes go out in the machine's own order, which suits WAV on a little-endian machine.
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f << "RIFF";
  // The RIFF size leaves out its own field and the tag before it: 36 header bytes plus 11024 of
  // data is 11060.
  u32(36 + frames * 2);
  f << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f << "data";
  u32(frames * 2);
  // The value becomes signed 16-bit first, because converting a negative floating-point number
  // straight to unsigned is undefined.
  for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>(int16_t(8000 * std::sin(i * 0.1))));
}

TEST_F(AudioTest, WavFilesLoadThroughTheMixerAndBadFilesSayWhy) {
  // The process id keeps test runs side by side out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("bf-audio-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string wav = (dir / "splash.wav").string();
  WriteWav(wav);
  auto clip = audio.LoadClip(wav);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "splash");
  EXPECT_NEAR(clip->length(), 0.25, 0.002) << "converted to the mixer's rate, same length";
  AudioSource* s = NewSource();
  s->clip = clip;
  s->Play();
  // 16 frames are 0.267 s, just past the clip's 0.25 s.
  Frames(16);
  EXPECT_FALSE(s->isPlaying());

  std::string bad = (dir / "broken.ogg").string();
  std::ofstream(bad) << "OggS but not really a vorbis stream";
  for (const std::string& path : {bad, (dir / "missing.wav").string()}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(audio.LoadClip(path), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path), std::string::npos) << err;
  }
  std::filesystem::remove_all(dir);
}

TEST(AudioOutput, AnUnusableDriverFallsBackToSilence) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied because the pointer from getenv may not survive setenv. Afterwards the old pointer only
  // tells whether the variable was set.
  std::string saved = old ? old : "";
  // "alsa" on a machine without a card: ALSA's own lines are kept back, one line says so.
  for (const char* driver : {"dummy", "no-such-driver", "alsa"}) {
    SCOPED_TRACE(driver);
    setenv("SDL_AUDIODRIVER", driver, 1);
    Scene scene;
    AudioService& audio = scene.GetService<AudioService>();
    audio.Configure(false);
    testing::internal::CaptureStderr();
    const AudioService::Output out = audio.Open();
    std::string err = testing::internal::GetCapturedStderr();
    if (std::string(driver) == "alsa") {
      EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
      // A machine with a sound card may really open it, so the message is required only when the
      // device was not opened.
      if (out != AudioService::Output::Device) {
        EXPECT_NE(err.find("playing silently"), std::string::npos) << err;
      }
    } else if (std::string(driver) == "dummy") {
      EXPECT_EQ(out, AudioService::Output::Silent);
      // The dummy driver is silence by request, so nothing needs reporting.
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(out, AudioService::Output::Silent);
      EXPECT_NE(err.find("playing silently"), std::string::npos) << err;
    }
    // Whatever output was opened, a source must still play and advance by frame time.
    AudioSource* s = scene.CreateObject("s")->AddComponent<AudioSource>();
    s->clip = Tone(0.1f);
    s->Play();
    scene.Tick(kFrame);
    EXPECT_NEAR(s->time(), kFrame, 1e-4);
  }
  // A variable that was not set before is removed, since an empty value is not the same as none.
  if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace bf
