#include "game/sound_control.h"

#include <cstdio>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"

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
  Button::clickSound = [] { PlayFxSound("click"); };
}

namespace {

// Made once a process: every scene sounds the same, and a test building many scenes does
// not synthesise them again.
const std::vector<SoundControl::Audios>& GameClips() {
  static const std::vector<SoundControl::Audios> clips = {
      {Synthesize("break", CrackRecipe(), 11), "break", 0, 0},
      {Synthesize("bottom", KnockRecipe(), 12), "bottom", 1, 0},
      {Synthesize("thud", ThudRecipe(), 13), "thud", 2, 0},
      {Synthesize("click", ClickRecipe(), 14), "click", 3, 0},
      {Synthesize("star1", ChimeRecipe(0)), "star1", 4, 0},
      {Synthesize("star2", ChimeRecipe(1)), "star2", 5, 0},
      {Synthesize("star3", ChimeRecipe(2)), "star3", 6, 0},
      {Synthesize("win", WinJingleRecipe()), "win", 7, 0},
      {Synthesize("lose", LoseJingleRecipe()), "lose", 7, 0},
      {Synthesize("coin", CoinRecipe()), "coin", 8, 0},
      {Synthesize("splash", SplashRecipe(), 15), "splash", 9, 0}};
  return clips;
}

}  // namespace

SoundControl* AddSoundControl(GameObject& root) {
  GameObject* obj = root.AddChild("SoundControl");
  auto* sound = obj->AddComponent<SoundControl>();
  sound->clips = GameClips();
  for (int i = 0; i < 10; ++i) {
    auto* source = obj->AddChild("FxChannel" + std::to_string(i))->AddComponent<AudioSource>();
    sound->fxSourceChannels.emplace_back(source);
    sound->audios.emplace_back(source);
  }
  auto* music = obj->AddChild("Music")->AddComponent<AudioSource>();
  music->loop = true;
  music->SetVolume(SoundControl::kMusicVolume);
  sound->music = music;
  sound->audios.emplace_back(music);
  return sound;
}

void SoundControl::OnStart() {
  // Under everything, from the first frame; the sound setting mutes it with the rest. A
  // headless run hears nothing and does not spend its start on writing the loop.
  AudioSource* m = music.Get();
  if (!m || m->isPlaying() || scene().GetService<AudioService>().headless()) return;
  static const std::shared_ptr<AudioClip> loop = Synthesize("calm loop", CalmLoopRecipe(), 16);
  if (!m->clip) m->clip = loop;
  m->Play();
}

void SoundControl::OnDestroy() {
  if (_instance != this) return;
  _instance = nullptr;
  Button::clickSound = {};
}

void SoundControl::RemapRefs(const RefRemap& m) {
  for (auto& a : audios) a.Remap(m);
  for (auto& a : fxSourceChannels) a.Remap(m);
  music.Remap(m);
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
