// Animations: named states played on an object and its children, like a gift box opening.
//
// A state (AnimClip) is data: tracks of keyframes, each driving one property of one object
// (found by path below the animated object, "" for the object itself), and/or a function of
// time for anything the tracks cannot say. Play("name") starts a state from its beginning;
// it advances with game time in the component's update. A state that does not loop holds
// its last frame and stops playing; a looping one wraps.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween.h"

namespace bf {

class GameObject;

enum class AnimProperty {
  PositionX, PositionY,    // local position
  AnchoredX, AnchoredY,    // rect transform anchored position
  SizeX, SizeY,            // rect transform sizeDelta
  ScaleX, ScaleY, Scale,   // local scale (Scale sets both)
  Rotation,                // local rotation, degrees
  ColorR, ColorG, ColorB, ColorA,  // UI graphic colour, else sprite renderer colour
  GroupAlpha,              // canvas group alpha
  FillAmount,              // UI image fill
  Active,                  // object shown when the value is above 0.5
};

struct AnimKey {
  float time = 0;
  float value = 0;
};

struct AnimTrack {
  std::string path;  // below the animated object; "" is the object itself
  AnimProperty property = AnimProperty::Scale;
  std::vector<AnimKey> keys;  // in time order
  Ease ease = Ease::Linear;   // curve between neighbouring keys
  // The value at time t: before the first key the first value, after the last the last.
  float Evaluate(float t) const;
};

struct AnimClip {
  std::string name;
  float length = 0;  // seconds; 0: the time of the latest key
  bool loop = false;
  std::vector<AnimTrack> tracks;
  // Called after the tracks with the animated object and the state's time.
  std::function<void(GameObject& root, float time)> sample;
  float Length() const;
};

class Animation : public Copyable<Animation> {
 public:
  std::vector<AnimClip> clips;
  // Played when the object becomes active, if set.
  std::string playOnEnable;
  float speed = 1;

  void AddClip(AnimClip clip);
  const AnimClip* FindClip(const std::string& name) const;
  // Starts the state from its beginning (its first frame shows at once); false if unknown.
  bool Play(const std::string& name);
  void Stop();
  bool IsPlaying() const { return playing_; }
  bool IsPlaying(const std::string& name) const { return playing_ && current_ == name; }
  const std::string& current() const { return current_; }
  float time() const { return time_; }
  // Shows a state at a time without playing it.
  void Sample(const AnimClip& clip, float t);

  void OnEnable() override;
  void Update() override;

 private:
  std::string current_;
  float time_ = 0;
  bool playing_ = false;
  uint64_t playFrame_ = 0;
};

}  // namespace bf
