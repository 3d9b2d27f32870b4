#include "game/sound_control.h"

#include <cstdio>

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"

namespace bf {

void SoundControl::OnCreate() {
  clipDic.clear();
  for (const Audios& a : clips) {
    // Names are unique; a repeated one is an authoring slip the registry refuses.
    if (!clipDic.emplace(a.soundname, a).second)
      std::fprintf(stderr, "sound \"%s\" is listed twice; keeping the first\n", a.soundname.c_str());
    else if (a.channel < 0 || a.channel >= static_cast<int>(fxSourceChannels.size()))
      std::fprintf(stderr, "sound \"%s\" names channel %d of %zu\n", a.soundname.c_str(), a.channel,
                   fxSourceChannels.size());
  }
  _instance = this;
  MuteAllSource();
}

SoundControl* AddSoundControl(GameObject& root) {
  GameObject* obj = root.AddChild("SoundControl");
  auto* sound = obj->AddComponent<SoundControl>();
  for (int i = 0; i < 2; ++i) {
    auto* source = obj->AddChild("FxChannel" + std::to_string(i))->AddComponent<AudioSource>();
    sound->fxSourceChannels.emplace_back(source);
    sound->audios.emplace_back(source);
  }
  sound->clips = {{Synthesize("break", CrackRecipe(), 11), "break", 0, 0},
                  {Synthesize("bottom", KnockRecipe(), 12), "bottom", 1, 0}};
  return sound;
}

void SoundControl::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void SoundControl::RemapRefs(const RefRemap& m) {
  for (auto& a : audios) a.Remap(m);
  for (auto& a : fxSourceChannels) a.Remap(m);
}

void SoundControl::PlayFxSound(const std::string& soundname) {
  SoundControl* self = _instance;
  if (!self) return;
  auto it = self->clipDic.find(soundname);
  if (it == self->clipDic.end()) return;
  const Audios& a = it->second;
  if (a.channel < 0 || a.channel >= static_cast<int>(self->fxSourceChannels.size())) return;
  AudioSource* source = self->fxSourceChannels[a.channel].Get();
  if (!source) return;
  source->Stop();
  source->clip = a.clip;
  source->SetTime(a.startTime);
  source->Play();
}

void SoundControl::SetMuted(bool muted) {
  for (auto& a : audios)
    if (AudioSource* s = a.Get()) s->SetMute(muted);
}

void SoundControl::MuteAllSource() {
  if (_instance) _instance->SetMuted(true);
}

void SoundControl::UnMuteAllSource() {
  if (_instance) _instance->SetMuted(false);
}

}  // namespace bf
