#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bf {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// xorshift32: a fixed noise for a fixed seed.
struct Noise {
  uint32_t s;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

float Wave(SynthLayer::Wave w, double phase, Noise& noise) {
  switch (w) {
    case SynthLayer::Sine: return static_cast<float>(std::sin(phase));
    case SynthLayer::Square: return std::sin(phase) >= 0 ? 1.0f : -1.0f;
    case SynthLayer::Triangle: return static_cast<float>(2 / std::numbers::pi * std::asin(std::sin(phase)));
    case SynthLayer::Saw: return static_cast<float>(std::fmod(phase / kTwoPi, 1.0) * 2 - 1);
    case SynthLayer::Noise: return noise.Next();
  }
  return 0;
}

}  // namespace

std::shared_ptr<AudioClip> Synthesize(const std::string& name, const std::vector<SynthLayer>& layers,
                                      uint32_t seed) {
  const double rate = AudioClip::kRate;
  double seconds = 0;
  for (const SynthLayer& l : layers) seconds = std::max(seconds, double(l.delay) + std::max(0.0f, l.duration));
  const size_t frames = static_cast<size_t>(std::ceil(seconds * rate));
  std::vector<float> mix(frames * 2, 0.0f);
  Noise noise{seed ? seed : 1};

  for (const SynthLayer& l : layers) {
    const size_t start = static_cast<size_t>(std::max(0.0, l.delay * rate));
    const size_t count = static_cast<size_t>(std::max(0.0, l.duration * rate));
    const double fade = std::min(0.003 * rate, count / 2.0);  // no click at the cut
    const float left = std::min(1.0f, 1.0f - l.pan) * l.gain;
    const float right = std::min(1.0f, 1.0f + l.pan) * l.gain;
    const double lowpass = l.lowpassHz > 0 ? 1 - std::exp(-kTwoPi * l.lowpassHz / rate) : 1;
    const double glide = l.startHz > 0 && l.endHz > 0 ? std::log(l.endHz / l.startHz) : 0;
    double phase = 0, filtered = 0;
    for (size_t i = 0; i < count && start + i < frames; ++i) {
      const double t = i / rate;
      const double hz = l.startHz * std::exp(glide * (count > 1 ? double(i) / double(count - 1) : 0));
      phase = std::fmod(phase + kTwoPi * hz / rate, kTwoPi * 1024);
      filtered += lowpass * (Wave(l.wave, phase, noise) - filtered);
      double env = t < l.attack ? t / l.attack : std::exp(-(t - l.attack) / std::max(1e-4f, l.decay));
      if (double left_over = double(count - i); left_over < fade) env *= left_over / fade;
      const float v = static_cast<float>(filtered * env);
      mix[(start + i) * 2] += v * left;
      mix[(start + i) * 2 + 1] += v * right;
    }
  }

  float peak = 0;
  for (float v : mix) peak = std::max(peak, std::fabs(v));
  const float scale = peak > 0.9f ? 0.9f / peak : 1.0f;
  std::vector<int16_t> samples(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * scale, -1.0f, 1.0f) * 32767));
  }
  return std::make_shared<AudioClip>(name, std::move(samples));
}

std::vector<SynthLayer> CrackRecipe() {
  return {
      // The snap: bright noise that dies in a few milliseconds.
      {.wave = SynthLayer::Noise, .duration = 0.12f, .gain = 0.8f, .attack = 0.001f, .decay = 0.025f,
       .lowpassHz = 6000},
      // A falling click on top.
      {.wave = SynthLayer::Square, .startHz = 1800, .endHz = 900, .duration = 0.04f, .gain = 0.25f,
       .attack = 0.0005f, .decay = 0.01f, .lowpassHz = 5000},
      // The body of the piece giving way.
      {.wave = SynthLayer::Triangle, .startHz = 320, .endHz = 140, .duration = 0.15f, .gain = 0.35f,
       .decay = 0.04f},
  };
}

std::vector<SynthLayer> KnockRecipe() {
  return {
      // A low thud whose pitch drops as it settles.
      {.wave = SynthLayer::Sine, .startHz = 180, .endHz = 70, .duration = 0.25f, .gain = 0.8f,
       .attack = 0.002f, .decay = 0.07f},
      // The contact itself: dull, filtered noise.
      {.wave = SynthLayer::Noise, .duration = 0.06f, .gain = 0.35f, .attack = 0.001f, .decay = 0.015f,
       .lowpassHz = 800},
      // A little ring of the cup.
      {.wave = SynthLayer::Triangle, .startHz = 360, .endHz = 200, .duration = 0.08f, .gain = 0.15f,
       .decay = 0.02f},
  };
}

}  // namespace bf
