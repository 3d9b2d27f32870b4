#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/core/aside.h"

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
    case SynthLayer::Triangle: {
      // The same shape as asin(sin(phase)), drawn straight.
      const double p = phase / kTwoPi - std::floor(phase / kTwoPi);
      return static_cast<float>(p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4);
    }
    case SynthLayer::Saw: return static_cast<float>(std::fmod(phase / kTwoPi, 1.0) * 2 - 1);
    case SynthLayer::Noise: return noise.Next();
  }
  return 0;
}

std::vector<int16_t> Samples(const std::vector<SynthLayer>& layers, uint32_t seed) {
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
    // The decay as a factor a sample, so the envelope costs a multiply; a steady pitch
    // skips its glide.
    const double fall = std::exp(-1.0 / (std::max(1e-4f, l.decay) * rate));
    double phase = 0, filtered = 0, decayed = 1;
    for (size_t i = 0; i < count && start + i < frames; ++i) {
      const double t = i / rate;
      const double hz = glide == 0 ? l.startHz
                                   : l.startHz * std::exp(glide * (count > 1 ? double(i) / double(count - 1) : 0));
      phase += kTwoPi * hz / rate;
      if (phase >= kTwoPi * 1024) phase -= kTwoPi * 1024;
      filtered += lowpass * (Wave(l.wave, phase, noise) - filtered);
      double env = 1;
      if (t < l.attack) {
        env = t / l.attack;
      } else {
        env = decayed;
        decayed *= fall;
        if (env < 1e-5 && l.wave != SynthLayer::Noise) break;  // long past hearing
      }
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
  return samples;
}

}  // namespace

std::shared_ptr<AudioClip> Synthesize(const std::string& name, const std::vector<SynthLayer>& layers,
                                      uint32_t seed) {
  return std::make_shared<AudioClip>(name, Samples(layers, seed));
}

std::shared_ptr<AudioClip> SynthesizeLater(const std::string& name, std::vector<SynthLayer> layers, uint32_t seed) {
  return std::make_shared<AudioClip>(name, [layers = std::move(layers), seed] { return Samples(layers, seed); });
}

void MixAside(std::vector<std::shared_ptr<AudioClip>> clips) {
  std::vector<std::function<void()>> jobs;
  for (auto& c : clips)
    if (c) jobs.push_back([c = std::move(c)] { c->samples(); });
  RunAside(std::move(jobs));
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

namespace {

// Equal-tempered pitch of a note counted in semitones from A4.
float Note(int semitones) { return 440.0f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f); }

// A plucked, bell-like note: a sine with a quieter octave above it.
void Bell(std::vector<SynthLayer>& out, float hz, float at, float length, float gain, float pan = 0) {
  out.push_back({.wave = SynthLayer::Sine, .startHz = hz, .endHz = hz, .delay = at, .duration = length,
                 .gain = gain, .attack = 0.004f, .decay = length * 0.35f, .pan = pan});
  out.push_back({.wave = SynthLayer::Sine, .startHz = hz * 2, .endHz = hz * 2, .delay = at,
                 .duration = length * 0.6f, .gain = gain * 0.3f, .attack = 0.003f, .decay = length * 0.15f,
                 .pan = pan});
}

}  // namespace

std::vector<SynthLayer> ThudRecipe() {
  return {
      // Low and short, with no ring: the piece does not give.
      {.wave = SynthLayer::Sine, .startHz = 110, .endHz = 60, .duration = 0.16f, .gain = 0.9f, .attack = 0.002f,
       .decay = 0.045f},
      {.wave = SynthLayer::Noise, .duration = 0.05f, .gain = 0.4f, .attack = 0.001f, .decay = 0.012f,
       .lowpassHz = 500},
  };
}

std::vector<SynthLayer> ClickRecipe() {
  return {
      {.wave = SynthLayer::Triangle, .startHz = 1400, .endHz = 900, .duration = 0.05f, .gain = 0.35f,
       .attack = 0.001f, .decay = 0.012f},
      {.wave = SynthLayer::Noise, .duration = 0.02f, .gain = 0.15f, .attack = 0.0005f, .decay = 0.004f,
       .lowpassHz = 4000},
  };
}

std::vector<SynthLayer> ChimeRecipe(int step) {
  // C6, E6, G6: each star a step up.
  static const int kSteps[] = {3, 7, 10};
  std::vector<SynthLayer> out;
  Bell(out, Note(12 + kSteps[std::clamp(step, 0, 2)]), 0, 0.7f, 0.45f);
  return out;
}

std::vector<SynthLayer> CoinRecipe() {
  std::vector<SynthLayer> out;
  // Two quick high notes, as coins sound in every game.
  out.push_back({.wave = SynthLayer::Square, .startHz = Note(26), .endHz = Note(26), .duration = 0.06f, .gain = 0.18f,
                 .attack = 0.001f, .decay = 0.05f, .lowpassHz = 7000});
  out.push_back({.wave = SynthLayer::Square, .startHz = Note(31), .endHz = Note(31), .delay = 0.055f,
                 .duration = 0.2f, .gain = 0.18f, .attack = 0.001f, .decay = 0.07f, .lowpassHz = 7000});
  return out;
}

std::vector<SynthLayer> SplashRecipe() {
  return {
      // Water thrown up: a noisy burst whose brightness falls away.
      {.wave = SynthLayer::Noise, .duration = 0.45f, .gain = 0.6f, .attack = 0.01f, .decay = 0.12f,
       .lowpassHz = 2500},
      {.wave = SynthLayer::Noise, .delay = 0.05f, .duration = 0.35f, .gain = 0.3f, .attack = 0.02f, .decay = 0.1f,
       .lowpassHz = 900},
      // The drops coming down.
      {.wave = SynthLayer::Sine, .startHz = 900, .endHz = 1400, .delay = 0.12f, .duration = 0.05f, .gain = 0.15f,
       .decay = 0.015f},
      {.wave = SynthLayer::Sine, .startHz = 700, .endHz = 1100, .delay = 0.2f, .duration = 0.05f, .gain = 0.12f,
       .decay = 0.015f},
  };
}

std::vector<SynthLayer> WinJingleRecipe() {
  std::vector<SynthLayer> out;
  // Up the major chord, then the octave held.
  const int notes[] = {3, 7, 10, 15};
  for (int i = 0; i < 4; ++i) Bell(out, Note(notes[i]), 0.11f * i, i == 3 ? 0.9f : 0.35f, 0.4f, (i - 1.5f) * 0.2f);
  out.push_back({.wave = SynthLayer::Triangle, .startHz = Note(-9), .endHz = Note(-9), .delay = 0.33f,
                 .duration = 0.8f, .gain = 0.25f, .attack = 0.02f, .decay = 0.3f});
  return out;
}

std::vector<SynthLayer> LoseJingleRecipe() {
  std::vector<SynthLayer> out;
  // Down a minor line, softly, ending low.
  const int notes[] = {5, 3, 0, -4};
  for (int i = 0; i < 4; ++i)
    out.push_back({.wave = SynthLayer::Triangle, .startHz = Note(notes[i]), .endHz = Note(notes[i]) * (i == 3 ? 0.97f : 1),
                   .delay = 0.16f * i, .duration = i == 3 ? 0.8f : 0.3f, .gain = 0.35f, .attack = 0.01f,
                   .decay = i == 3 ? 0.35f : 0.12f, .lowpassHz = 2500});
  return out;
}

float CalmLoopSeconds(int bars, float bpm) { return static_cast<float>(bars) * 4 * 60 / bpm; }

std::vector<SynthLayer> CalmLoopRecipe(int bars, float bpm) {
  std::vector<SynthLayer> out;
  const float beat = 60 / bpm;
  const float total = CalmLoopSeconds(bars, bpm);
  // A chord a bar: C, A minor, F, G (semitones from A4 of their roots).
  const int roots[] = {-9, -12, -16, -14};
  const int chordThird[] = {4, 3, 4, 4};
  for (int b = 0; b < bars; ++b) {
    const int root = roots[b % 4];
    const float at = b * 4 * beat, length = 4 * beat - 0.05f;
    for (int tone : {0, chordThird[b % 4], 7})
      out.push_back({.wave = SynthLayer::Triangle, .startHz = Note(root + tone - 12), .endHz = Note(root + tone - 12),
                     .delay = at, .duration = length, .gain = 0.07f, .attack = 0.5f, .decay = 2.0f,
                     .lowpassHz = 900, .pan = (tone - 3.5f) * 0.05f});
  }
  // A slow line over them: a pentatonic walk, one note every two beats, some rests.
  const int line[] = {3, 7, 10, 7, 12, 10, 7, 5, 3, 5, 7, 0, 3, 10, 7, 3};
  const int steps = bars * 2;
  for (int i = 0; i < steps; ++i) {
    if (i % 4 == 3) continue;  // breathe at each bar's end
    const float at = i * 2 * beat;
    const float length = std::min(1.8f * beat, total - at - 0.01f);
    Bell(out, Note(line[i % 16]), at, length, 0.12f, i % 2 ? 0.25f : -0.25f);
  }
  // Every layer ends inside the loop, so its end joins its start without a click.
  for (SynthLayer& l : out) l.duration = std::min(l.duration, total - l.delay);
  // The loop lasts exactly its bars: a silent layer to the end.
  out.push_back({.wave = SynthLayer::Sine, .startHz = 1, .endHz = 1, .delay = 0, .duration = total, .gain = 0});
  return out;
}

}  // namespace bf
