/*
 * Keeps a playback position in seconds and a mixer channel in step with it. Play pins the current
 * clip in playing_, tells the service and starts a channel; Advance then moves the position by
 * frame time, wrapping it for a loop or ending the sound. A set playing_ marks the source as
 * playing, and since Play fetches the service first, the code that runs while playing uses
 * service_ directly.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_service.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace bf {

AudioSource::AudioSource(const AudioSource& o)
    : Copyable<AudioSource>(o), clip(o.clip), loop(o.loop), mute_(o.mute_), volume_(o.volume_) {}

AudioSource::~AudioSource() {
  if (service_ && playing_) {
    service_->StopChannel(channel_);
    service_->Stopped(this);
  }
}

AudioService& AudioSource::Service() {
  if (!service_) service_ = &scene().GetService<AudioService>();
  return *service_;
}

void AudioSource::Play() {
  if (!clip) return;
  AudioService& s = Service();
  s.Started(this);
  playing_ = clip;
  // The clip may have changed since the position was set: 5 s with a 2 s clip starts at 2.
  time_ = std::clamp(time_, 0.0, playing_->length());
  Restart();
}

void AudioSource::Restart() {
  // From the very start the mixer can repeat the clip itself; from inside it, each round is
  // started again when the position wraps.
  channelLoops_ = loop && time_ * AudioClip::kRate < 1;
  channel_ = service_->StartChannel(playing_, time_, channelLoops_, audibleVolume(), channel_);
}

void AudioSource::Stop() {
  // Cleared even when idle, so a position set for the next Play is dropped too.
  time_ = 0;
  if (!playing_) return;
  service_->StopChannel(channel_);
  service_->Stopped(this);
  channel_ = -1;
  playing_.reset();
}

void AudioSource::SetTime(double seconds) {
  const AudioClip* c = playing_ ? playing_.get() : clip.get();
  time_ = std::max(0.0, seconds);
  if (c) time_ = std::min(time_, c->length());
  if (playing_) Restart();
}

void AudioSource::SetMute(bool m) {
  mute_ = m;
  if (playing_) service_->SetChannelVolume(channel_, audibleVolume());
}

void AudioSource::SetVolume(float v) {
  volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  if (playing_) service_->SetChannelVolume(channel_, audibleVolume());
}

float AudioSource::audibleVolume() const {
  AudioService* s = service_;
  // A source not yet attached has no scene to ask.
  if (!s && owner()) s = scene().FindService<AudioService>();
  return mute_ || (s && s->globalMute()) ? 0.0f : volume_;
}

void AudioSource::Advance(double seconds) {
  const double length = playing_->length();
  time_ += seconds;
  if (time_ < length) return;
  if (loop && length > 0) {
    // A 2 s clip at 1.9 s stepped by 0.3 s goes on at 0.2 s.
    time_ = std::fmod(time_, length);
    if (!channelLoops_) Restart();
    return;
  }
  // Came to its end: the mixer may sound out the last samples, unless it would repeat them.
  service_->StopChannel(channel_, channelLoops_);
  service_->Stopped(this);
  channel_ = -1;
  playing_.reset();
  time_ = 0;
}

}  // namespace bf
