// Named sound effects on a few effect channels, and muting of every source for the sound
// setting. Its operations are static so any part of the game can play a sound.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace bf {

class AudioSource;
class AudioClip;

class SoundControl : public Copyable<SoundControl> {
 public:
  struct Audios {
    std::shared_ptr<AudioClip> clip;
    std::string soundname;
    int channel = 0;        // index into fxSourceChannels
    float startTime = 0;    // seconds into the clip
  };

  std::vector<Ref<AudioSource>> audios;  // every source the sound setting mutes
  static inline SoundControl* _instance = nullptr;
  std::vector<Audios> clips;
  std::unordered_map<std::string, Audios> clipDic;
  std::vector<Ref<AudioSource>> fxSourceChannels;
  // The calm loop under play (also in `audios`, so the sound setting silences it).
  Ref<AudioSource> music;
  static constexpr float kMusicVolume = 0.45f;

  void OnCreate() override;
  void OnStart() override;
  void Update() override;
  void OnDestroy() override;
  void RemapRefs(const RefRemap& m) override;

  static void PlayFxSound(const std::string& soundname);
  static void MuteAllSource();
  static void UnMuteAllSource();

 private:
  void SetMuted(bool muted);
  bool waitingMusic_ = false;  // the loop is being mixed; it starts when ready
  int framesWaited_ = 0;
};

// The scene's sound controller as the game authors it, every clip from the synthesiser:
// "break" on channel 0 and "bottom" on channel 1, then "thud" (a tap on what stays), "click"
// (buttons), "star1" to "star3" (the stars of a clear, one channel each so they ring
// together), "win" and "lose" (the jingles of a result), "coin" and "splash" (a hard
// landing); each channel a child "FxChannelN", the looping "Music" beside them, and every
// source listed in `audios`.
SoundControl* AddSoundControl(GameObject& root);

}  // namespace bf
