// The scene's sound output over SDL2_mixer, opened on first need.
//
// With no sound card, with SDL_AUDIODRIVER=dummy, or in headless runs, the mixer runs on
// SDL's silent driver (so files still load and channels still play, unheard); if even that
// cannot start, sources keep their positions and nothing is heard. Never a failure.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/scene.h"

namespace bf {

class AudioSource;

class AudioService : public Service {
 public:
  enum class Output {
    Unopened,  // nothing asked for sound yet
    Device,    // a real, audible output
    Silent,    // the mixer runs on the silent driver
    None,      // no mixer at all: positions only
  };

  explicit AudioService(Scene& scene);
  ~AudioService() override;

  // Before the first sound: headless never touches a sound card; device names an output
  // (the "sound_device" setting; "" for the system default). False once already open.
  bool Configure(bool headless, const std::string& device = "");
  // Opens the output if that has not been tried yet; returns what it got.
  Output Open();
  Output output() const { return output_; }
  // Configured for a headless run: nothing is ever heard.
  bool headless() const { return headless_; }

  // Loads a WAV or OGG file; null (and one stderr line) when it cannot be read.
  std::shared_ptr<AudioClip> LoadClip(const std::string& path);

  // The sound setting: silences every source of the scene, which keep playing unheard.
  void SetGlobalMute(bool m);
  bool globalMute() const { return globalMute_; }

  // Sources currently playing (in the order they started).
  const std::vector<AudioSource*>& playing() const { return playing_; }

 private:
  friend class AudioSource;
  void Started(AudioSource* s);
  void Stopped(AudioSource* s);
  // Mixer channels: a channel plays clip from offset seconds at volume 0..1; -1 when none.
  int StartChannel(const std::shared_ptr<AudioClip>& clip, double offset, bool loop, float volume,
                   int reuse);
  // cut halts the sound; otherwise a finished clip sounds out its last samples.
  void StopChannel(int ch, bool cut = true);
  void SetChannelVolume(int ch, float volume);
  void Advance(double seconds);

  Output output_ = Output::Unopened;
  bool headless_ = false;
  std::string device_;
  bool globalMute_ = false;
  bool holdsMixer_ = false;
  std::vector<AudioSource*> playing_;
};

}  // namespace bf
