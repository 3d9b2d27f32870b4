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
// not synthesise them again. Each is mixed when first heard (or warmed after the first
// frame in a window), so a start writes no samples.
const std::vector<SoundControl::Audios>& GameClips() {
  static const std::vector<SoundControl::Audios> clips = {
      {SynthesizeLater("break", CrackRecipe(), 11), "break", 0, 0},
      {SynthesizeLater("bottom", KnockRecipe(), 12), "bottom", 1, 0},
      {SynthesizeLater("thud", ThudRecipe(), 13), "thud", 2, 0},
      {SynthesizeLater("click", ClickRecipe(), 14), "click", 3, 0},
      {SynthesizeLater("star1", ChimeRecipe(0)), "star1", 4, 0},
      {SynthesizeLater("star2", ChimeRecipe(1)), "star2", 5, 0},
      {SynthesizeLater("star3", ChimeRecipe(2)), "star3", 6, 0},
      {SynthesizeLater("win", WinJingleRecipe()), "win", 7, 0},
      {SynthesizeLater("lose", LoseJingleRecipe()), "lose", 7, 0},
      {SynthesizeLater("coin", CoinRecipe()), "coin", 8, 0},
      {SynthesizeLater("splash", SplashRecipe(), 15), "splash", 9, 0}};
  return clips;
}

const std::shared_ptr<AudioClip>& CalmLoop() {
  static const std::shared_ptr<AudioClip> loop = SynthesizeLater("calm loop", CalmLoopRecipe(), 16);
  return loop;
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
  // Under everything, from as soon as it is mixed; the sound setting mutes it with the rest.
  // A headless run hears nothing and does not spend its time on writing the loop.
  AudioSource* m = music.Get();
  if (!m || m->isPlaying() || scene().GetService<AudioService>().headless()) return;
  if (!m->clip) m->clip = CalmLoop();
  waitingMusic_ = true;
}

void SoundControl::Update() {
  if (!waitingMusic_) return;
  // The first frame is shown before any sound is mixed: then every clip is mixed aside, the
  // loop last, and the music starts once its samples are all there.
  if (++framesWaited_ == 2) {
    std::vector<std::shared_ptr<AudioClip>> warm;
    for (const Audios& a : clips) warm.push_back(a.clip);
    if (AudioSource* m = music.Get()) warm.push_back(m->clip);
    MixAside(std::move(warm));
  }
  AudioSource* m = music.Get();
  if (!m || !m->clip) {
    waitingMusic_ = false;
  } else if (m->clip->ready()) {
    waitingMusic_ = false;
    if (!m->isPlaying()) m->Play();
  }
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
