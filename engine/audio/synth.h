// A small synthesiser for short effects, so the game has its sounds without asset files.
// A clip is the sum of layers; each layer is a tone or noise with a pitch glide, an attack,
// an exponential decay and an optional low-pass. The same recipe and seed always give the
// same samples.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace bf {

struct SynthLayer {
  enum Wave { Sine, Square, Triangle, Saw, Noise } wave = Sine;
  float startHz = 440;   // pitch glides exponentially from startHz to endHz over the layer
  float endHz = 440;
  float delay = 0;       // seconds into the clip where the layer starts
  float duration = 0.2f; // seconds
  float gain = 0.5f;     // peak level, 0..1
  float attack = 0.004f; // seconds of linear rise
  float decay = 0.08f;   // time constant of the exponential fall after the attack, seconds
  float lowpassHz = 0;   // one-pole low-pass cut-off; 0 leaves the layer unfiltered
  float pan = 0;         // -1 left .. 1 right
};

// Mixes the layers into a clip. Peaks above 0.9 are scaled down, never clipped.
std::shared_ptr<AudioClip> Synthesize(const std::string& name, const std::vector<SynthLayer>& layers,
                                      uint32_t seed = 1);
// The same clip, mixed the first time its samples are wanted (played, measured or warmed).
std::shared_ptr<AudioClip> SynthesizeLater(const std::string& name, std::vector<SynthLayer> layers,
                                           uint32_t seed = 1);

// Mixes clips on a thread of its own, in order and at a low priority, so that a later Play
// finds them ready; one asked for meanwhile is mixed (or waited for) where it is asked, so
// the samples are the same either way. The thread holds the clips and ends with the last.
void MixAside(std::vector<std::shared_ptr<AudioClip>> clips);

// Ready recipes: a brittle crack (an obstacle breaking) and a soft knock (a cup touching down).
std::vector<SynthLayer> CrackRecipe();
std::vector<SynthLayer> KnockRecipe();
// A dull thud (a tap on what does not break), a soft click (a button), a bell-like chime
// that rises with `step` (0, 1, 2: the stars one by one), a bright coin, a splash of water
// (a hard landing), and two short jingles: the win rising, the loss falling.
std::vector<SynthLayer> ThudRecipe();
std::vector<SynthLayer> ClickRecipe();
std::vector<SynthLayer> ChimeRecipe(int step);
std::vector<SynthLayer> CoinRecipe();
std::vector<SynthLayer> SplashRecipe();
std::vector<SynthLayer> WinJingleRecipe();
std::vector<SynthLayer> LoseJingleRecipe();
// A calm loop of `bars` bars at `bpm` (four beats each): soft pads under a slow pentatonic
// line. Its length is exactly the bars, and every note ends inside it, so it loops clean.
std::vector<SynthLayer> CalmLoopRecipe(int bars = 4, float bpm = 76);
// The loop's length in seconds.
float CalmLoopSeconds(int bars = 4, float bpm = 76);

}  // namespace bf
