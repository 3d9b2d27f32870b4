// A sound in memory: 16-bit stereo samples at the mixer's rate, loaded from a file by
// AudioService::LoadClip or made in code by Synthesize (synth.h). A clip may be made when
// first heard (SynthesizeLater): its samples are written the first time anything asks for
// them, once, whichever thread asks first; everyone else gets the same samples.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bf {

class AudioClip {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  using MakeFn = std::function<std::vector<int16_t>()>;

  // samples: interleaved left/right pairs.
  AudioClip(std::string name, std::vector<int16_t> samples) : name_(std::move(name)) {
    Keep(std::move(samples));
    made_.store(true, std::memory_order_release);
  }
  // Samples written by `make` when first wanted.
  AudioClip(std::string name, MakeFn make) : name_(std::move(name)), make_(std::move(make)) {}
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<int16_t>& samples() const {
    if (!made_.load(std::memory_order_acquire))
      std::call_once(once_, [this] {
        Keep(make_ ? make_() : std::vector<int16_t>{});
        make_ = nullptr;
        made_.store(true, std::memory_order_release);
      });
    return samples_;
  }
  // Whether the samples are written yet (never waits).
  bool ready() const { return made_.load(std::memory_order_acquire); }
  int64_t frames() const { return static_cast<int64_t>(samples().size()) / kChannels; }
  // Seconds.
  double length() const { return static_cast<double>(frames()) / kRate; }

 private:
  void Keep(std::vector<int16_t> samples) const {
    samples_ = std::move(samples);
    samples_.resize(samples_.size() / kChannels * kChannels);
  }
  std::string name_;
  mutable MakeFn make_;
  mutable std::vector<int16_t> samples_;
  mutable std::once_flag once_;
  mutable std::atomic<bool> made_{false};
};

}  // namespace bf
