// What a tap answers with at once, so the stage reads by touch: a piece that breaks throws
// out bits of itself that fly and fade; a piece that stays gives a small shake (with the
// dull "thud" the game controller plays).
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"

namespace bf {

class GameObject;
class Scene;

// The bits of a broken piece: each flies from where it broke, turns, falls and fades, and
// the whole goes when they have faded.
class BreakDebris : public Copyable<BreakDebris> {
 public:
  struct Bit {
    Vec2 velocity;
    float spin = 0;
  };
  std::vector<Bit> bits;  // one per child, in child order
  float life = 0.7f;      // seconds to fade
  float gravity = 9.81f;
  float age = 0;
  void Update() override;
};

inline constexpr int kDebrisBits = 9;
// Throws out kDebrisBits bits in the colours of the piece's look from `at` (world), drawn
// just in front of it. Its own generator (seeded by the point), so play's random draws stay
// as they were. Returns the debris root.
GameObject* SpawnBreakDebris(Scene& scene, const GameObject& piece, Vec2 at);

// A short side-to-side shake of what a piece draws (its collider and body stay still, so
// the cup resting on it feels nothing), with a darker flash. A new tap starts it again.
class TapShake : public Copyable<TapShake> {
 public:
  static constexpr float kTime = 0.28f;
  static constexpr float kAmplitude = 0.07f;  // metres
  float age = kTime;                          // not shaking
  void Start();
  bool shaking() const { return age < kTime; }
  float offset() const;  // the x offset now
  void Update() override;

 private:
  std::vector<std::vector<Vec2>> rest_;
  Vec2 restCenter_;
  Color restColor_ = Color::White();
};

// Shakes `piece` (adds its TapShake on first use).
void ShakePiece(GameObject& piece);

}  // namespace bf
