// A sound player on a scene object: a clip, a playback position, play and stop, mute,
// volume and loop. Its position advances with frame time whether or not a sound card is
// there, so the game behaves the same with or without sound.
#pragma once
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace bf {

class AudioService;

class AudioSource : public Copyable<AudioSource> {
 public:
  AudioSource() = default;
  // A copy takes the clip and settings; it does not play.
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  // The clip the next Play starts (changing it does not touch a sound already playing).
  std::shared_ptr<AudioClip> clip;
  bool loop = false;

  // Starts clip at time() (0 unless set); while playing, switches to clip at the current
  // position. Without a clip, nothing happens.
  void Play();
  // Stops and rewinds to 0.
  void Stop();
  bool isPlaying() const { return playing_ != nullptr; }

  // Seconds into the clip: where Play starts, or how far the sound has come.
  double time() const { return time_; }
  // Clamped to the clip; while playing, the sound jumps there.
  void SetTime(double seconds);

  // A muted source still plays, silently, so unmuting does not restart it.
  bool mute() const { return mute_; }
  void SetMute(bool m);
  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1
  // What is heard: 0 when this source or all audio is muted.
  float audibleVolume() const;
  // The mixer channel while playing through the mixer, else -1.
  int channel() const { return channel_; }

  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

 private:
  friend class AudioService;
  AudioService& Service();
  void Restart();                // (re)starts the mixer channel at time_
  void Advance(double seconds);  // called by the service each frame

  AudioService* service_ = nullptr;
  std::shared_ptr<AudioClip> playing_;  // the clip being played, null when stopped
  double time_ = 0;
  bool mute_ = false;
  float volume_ = 1;
  int channel_ = -1;
  bool channelLoops_ = false;  // the mixer repeats the clip by itself
};

}  // namespace bf
