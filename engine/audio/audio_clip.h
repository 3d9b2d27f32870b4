// A sound in memory: 16-bit stereo samples at the mixer's rate, loaded from a file by
// AudioService::LoadClip or made in code by Synthesize (synth.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bf {

class AudioClip {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  // samples: interleaved left/right pairs.
  AudioClip(std::string name, std::vector<int16_t> samples)
      : name_(std::move(name)), samples_(std::move(samples)) {
    samples_.resize(samples_.size() / kChannels * kChannels);
  }

  const std::string& name() const { return name_; }
  const std::vector<int16_t>& samples() const { return samples_; }
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / kChannels; }
  // Seconds.
  double length() const { return static_cast<double>(frames()) / kRate; }

 private:
  std::string name_;
  std::vector<int16_t> samples_;
};

}  // namespace bf
