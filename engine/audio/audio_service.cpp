#include "engine/audio/audio_service.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>

#include "engine/audio/audio_source.h"

namespace bf {

namespace {

// SDL2_mixer is opened when a sound first needs it, not when the program loads: with the
// eighteen libraries it brings (decoders the game never uses) it was a fifth of a start's
// library loading, and a headless run that plays nothing never pays it.
struct MixerLib {
  int (*OpenAudioDevice)(int, Uint16, int, int, const char*, int) = nullptr;
  void (*CloseAudio)() = nullptr;
  int (*AllocateChannels)(int) = nullptr;
  int (*HaltChannel)(int) = nullptr;
  int (*Playing)(int) = nullptr;
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
  void (*FreeChunk)(Mix_Chunk*) = nullptr;
  int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
  int (*Volume)(int, int) = nullptr;
  std::string problem;  // why it is not there, empty when it is
};

const MixerLib& Mix() {
  static const MixerLib lib = [] {
    MixerLib m;
    void* h = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* e = dlerror();
      m.problem = std::string("SDL2_mixer cannot be loaded: ") + (e ? e : "not found");
      return m;
    }
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
      if (!fn && m.problem.empty()) m.problem = std::string("SDL2_mixer has no ") + name;
    };
    get(m.OpenAudioDevice, "Mix_OpenAudioDevice");
    get(m.CloseAudio, "Mix_CloseAudio");
    get(m.AllocateChannels, "Mix_AllocateChannels");
    get(m.HaltChannel, "Mix_HaltChannel");
    get(m.Playing, "Mix_Playing");
    get(m.LoadWAV_RW, "Mix_LoadWAV_RW");
    get(m.FreeChunk, "Mix_FreeChunk");
    get(m.PlayChannelTimed, "Mix_PlayChannelTimed");
    get(m.Volume, "Mix_Volume");
    return m;  // the library stays loaded for the rest of the run
  }();
  return lib;
}

// One mixer for the whole process, shared by every scene that sounds.
struct Channel {
  Mix_Chunk view{};                   // points into clip's samples
  std::shared_ptr<AudioClip> clip;    // kept while the mixer may still read it
  bool owned = false;
};

struct Mixer {
  int users = 0;
  AudioService::Output output = AudioService::Output::Unopened;
  std::vector<std::unique_ptr<Channel>> channels;  // stable addresses: the mixer holds views
};

Mixer& TheMixer() {
  static Mixer m;
  return m;
}

constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 256;

// ALSA writes a line of its own for every step of looking for a card that is not there
// (nine on a machine without sound). While the output opens it is kept quiet, so a missing
// device is the one line of AcquireMixer. The library is the one SDL loads itself.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaHush {
 public:
  AlsaHush() {
    lib_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!lib_) lib_ = dlopen("libasound.so.2", RTLD_NOW);
    if (lib_) set_ = reinterpret_cast<Setter>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (set_) set_(&QuietAlsa);
  }
  ~AlsaHush() {
    if (set_) set_(nullptr);  // ALSA's own handler again
    if (lib_) dlclose(lib_);
  }
  AlsaHush(const AlsaHush&) = delete;
  AlsaHush& operator=(const AlsaHush&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using Setter = int (*)(Handler);
  void* lib_ = nullptr;
  Setter set_ = nullptr;
};

bool OpenMixer(const char* device, std::string& why) {
  if (!Mix().problem.empty()) {
    why = Mix().problem;
    return false;
  }
  AlsaHush hush;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  // Exactly the clips' format: SDL converts for the card, so clip samples play as they are.
  if (Mix().OpenAudioDevice(AudioClip::kRate, AUDIO_S16SYS, AudioClip::kChannels, 1024, device, 0) != 0) {
    why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

AudioService::Output AcquireMixer(bool headless, const std::string& device) {
  using Output = AudioService::Output;
  Mixer& m = TheMixer();
  if (m.users > 0) {
    ++m.users;
    return m.output;
  }
  Output out = Output::None;
  std::string why;
  if (!headless) {
    bool ok = !device.empty() && OpenMixer(device.c_str(), why);
    if (!device.empty() && !ok) {
      std::fprintf(stderr, "audio: sound device \"%s\" did not open (%s); trying the default\n",
                   device.c_str(), why.c_str());
    }
    if (ok || OpenMixer(nullptr, why)) {
      const char* driver = SDL_GetCurrentAudioDriver();
      out = driver && std::strcmp(driver, "dummy") == 0 ? Output::Silent : Output::Device;
    } else {
      std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", why.c_str());
    }
  }
  if (out == Output::None) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (OpenMixer(nullptr, why)) {
      out = Output::Silent;
    } else {
      std::fprintf(stderr, "audio: the silent mixer did not start (%s); sounds keep time unheard\n",
                   why.c_str());
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (out != Output::None) {
    m.users = 1;
    Mix().AllocateChannels(kFirstChannels);
    m.channels.clear();
    for (int i = 0; i < kFirstChannels; ++i) m.channels.push_back(std::make_unique<Channel>());
  }
  m.output = out;
  return out;
}

void ReleaseMixer() {
  Mixer& m = TheMixer();
  if (m.users == 0 || --m.users > 0) return;
  Mix().HaltChannel(-1);
  Mix().CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m.channels.clear();
  m.output = AudioService::Output::Unopened;
}

// A channel nobody owns: first an idle one, then one still sounding out a finished clip,
// else more channels.
int FreeChannel() {
  Mixer& m = TheMixer();
  const int n = static_cast<int>(m.channels.size());
  for (int i = 0; i < n; ++i) {
    if (!m.channels[i]->owned && !Mix().Playing(i)) return i;
  }
  for (int i = 0; i < n; ++i) {
    if (!m.channels[i]->owned) {
      Mix().HaltChannel(i);
      return i;
    }
  }
  if (n >= kMostChannels) return -1;
  Mix().AllocateChannels(n * 2);
  for (int i = n; i < n * 2; ++i) m.channels.push_back(std::make_unique<Channel>());
  return n;
}

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

AudioService::AudioService(Scene& scene) {
  // Positions follow frame time (what is heard), not the scaled game clock.
  scene.AddSystem(Phase::Input, [this, &scene](float) { Advance(scene.time.unscaledDeltaTime); });
}

AudioService::~AudioService() {
  for (AudioSource* s : playing_) {
    StopChannel(s->channel_);
    s->channel_ = -1;
    s->playing_.reset();
    s->service_ = nullptr;
  }
  playing_.clear();
  if (holdsMixer_) ReleaseMixer();
}

bool AudioService::Configure(bool headless, const std::string& device) {
  if (output_ != Output::Unopened) return false;
  headless_ = headless;
  device_ = device;
  return true;
}

AudioService::Output AudioService::Open() {
  if (output_ != Output::Unopened) return output_;
  output_ = AcquireMixer(headless_, device_);
  holdsMixer_ = output_ == Output::Device || output_ == Output::Silent;
  return output_;
}

std::shared_ptr<AudioClip> AudioService::LoadClip(const std::string& path) {
  if (Open() == Output::None) {
    std::fprintf(stderr, "audio: cannot load \"%s\": no mixer to decode it\n", path.c_str());
    return nullptr;
  }
  Mix_Chunk* chunk = Mix().LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
  if (!chunk) {
    std::fprintf(stderr, "audio: cannot load \"%s\": %s\n", path.c_str(), SDL_GetError());
    return nullptr;
  }
  std::vector<int16_t> samples(chunk->alen / sizeof(int16_t));
  std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(int16_t));
  Mix().FreeChunk(chunk);
  return std::make_shared<AudioClip>(std::filesystem::path(path).stem().string(), std::move(samples));
}

void AudioService::SetGlobalMute(bool m) {
  globalMute_ = m;
  for (AudioSource* s : playing_) SetChannelVolume(s->channel_, s->audibleVolume());
}

void AudioService::Started(AudioSource* s) {
  if (std::find(playing_.begin(), playing_.end(), s) == playing_.end()) playing_.push_back(s);
}

void AudioService::Stopped(AudioSource* s) { std::erase(playing_, s); }

int AudioService::StartChannel(const std::shared_ptr<AudioClip>& clip, double offset, bool loop,
                               float volume, int reuse) {
  if (Open() == Output::None) return -1;
  Mixer& m = TheMixer();
  int ch = reuse;
  if (ch >= 0 && ch < static_cast<int>(m.channels.size()) && m.channels[ch]->owned) {
    Mix().HaltChannel(ch);  // the mixer lets go of the old view before it is rewritten
  } else {
    ch = FreeChannel();
  }
  if (ch < 0) return -1;
  Channel& c = *m.channels[ch];
  const int64_t first = std::clamp<int64_t>(static_cast<int64_t>(offset * AudioClip::kRate), 0, clip->frames());
  c.clip = clip;
  c.owned = true;
  c.view.allocated = 0;
  c.view.abuf = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip->samples().data() + first * AudioClip::kChannels));
  c.view.alen = static_cast<Uint32>((clip->frames() - first) * AudioClip::kChannels * sizeof(int16_t));
  c.view.volume = MIX_MAX_VOLUME;
  Mix().Volume(ch, MixVolume(volume));
  // Nothing left to hear (started at the very end): the channel is held, silent.
  if (c.view.alen > 0) Mix().PlayChannelTimed(ch, &c.view, loop ? -1 : 0, -1);
  return ch;
}

void AudioService::StopChannel(int ch, bool cut) {
  Mixer& m = TheMixer();
  if (ch < 0 || ch >= static_cast<int>(m.channels.size())) return;
  m.channels[ch]->owned = false;
  if (!cut) return;  // the clip stays held until the channel is taken again
  Mix().HaltChannel(ch);
  m.channels[ch]->clip.reset();
}

void AudioService::SetChannelVolume(int ch, float volume) {
  if (ch >= 0 && ch < static_cast<int>(TheMixer().channels.size())) Mix().Volume(ch, MixVolume(volume));
}

void AudioService::Advance(double seconds) {
  std::vector<AudioSource*> now = playing_;  // sources may stop while advancing
  for (AudioSource* s : now) {
    if (std::find(playing_.begin(), playing_.end(), s) != playing_.end()) s->Advance(seconds);
  }
}

}  // namespace bf
