// Tweens: a value eased from where it is to where it should be, on a weak target.
//
//   TweenScale(star, 1.8f, 0.3f).SetEase(Ease::OutExpo).OnComplete([] { ... });
//
// Timing: a tween made during a frame counts its time from that frame's game time, so a
// 0.3 s tween made in an update ends exactly 0.3 s of game time later. Its start value is
// read when it starts (after its delay), its on-start callback runs then, and its
// on-complete callback runs in the frame its time is up, after the final value is written.
// A tween whose target is destroyed ends silently: no more writes, no callback.
// All tweens advance in the scene's late step (after updates and routines), in the order
// they were made, so of two tweens on one property the newer one writes last.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace bf {

// Easing curves. Every curve maps 0 to 0 and 1 to 1; the Back curves overshoot between.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InExpo, OutExpo, InOutExpo, InBack, OutBack, InOutBack };
constexpr Ease kDefaultEase = Ease::OutQuad;
float Evaluate(Ease ease, float t);

class TweenService;

class Tween {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  float duration = 0;
  float delay = 0;
  Ease ease = kDefaultEase;
  std::function<void()> onStart;
  std::function<void()> onComplete;

  // Waiting for its delay or running.
  bool IsActive() const { return !finished_; }
  // Its delay is over and its start value has been read.
  bool IsStarted() const { return started_; }
  // Ends it now: without complete, where it is and silently; with complete, it jumps to
  // its end value and runs on-complete (on-start first if it had not started).
  void Kill(bool complete = false);
  // The object or component it animates (empty for a tween without target).
  const Ref<Live>& target() const { return target_; }
  Scene* scene() const { return scene_; }

 protected:
  Tween(Ref<Live> target, float duration);
  // Reads the start value; called once when the delay is over.
  virtual void Begin() {}
  // Writes the value at eased progress p (0 at the start, 1 at the end; Back curves overshoot).
  virtual void Apply(float p) = 0;
  // The final write; by default Apply(1).
  virtual void Finish() { Apply(1); }
  // Raw progress (before the curve), for tweens that need it (text scrambling).
  float rawProgress() const { return raw_; }

 private:
  friend class TweenService;
  bool TargetGone() const { return hasTarget_ && !target_; }
  void Start();
  void Complete();  // final value, then on-complete
  // Advances by dt seconds; true when it is over.
  bool Step(double dt);

  Ref<Live> target_;
  bool hasTarget_ = false;
  Scene* scene_ = nullptr;
  double elapsed_ = 0;
  float raw_ = 0;
  uint64_t bornFrame_ = 0;
  bool started_ = false;
  bool finished_ = false;
};

// What the helpers hand back: chain settings on it, keep it to kill the tween later.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<Tween> t) : t_(std::move(t)) {}

  TweenHandle SetDelay(float seconds) const;
  TweenHandle SetEase(Ease e) const;
  TweenHandle OnStart(std::function<void()> f) const;
  TweenHandle OnComplete(std::function<void()> f) const;
  // Starts from this value instead of the one read at start (value tweens of that type).
  template <class T>
  TweenHandle From(const T& v) const;
  void Kill(bool complete = false) const {
    if (t_) t_->Kill(complete);
  }
  bool IsActive() const { return t_ && t_->IsActive(); }
  Tween* get() const { return t_.get(); }
  explicit operator bool() const { return t_ != nullptr; }

 private:
  std::shared_ptr<Tween> t_;
};

// Advances every tween of the scene in its late step, with game time.
class TweenService : public Service {
 public:
  explicit TweenService(Scene& scene);
  ~TweenService() override;
  TweenHandle Add(std::shared_ptr<Tween> t);
  // Kills every tween on this target (an object or a component).
  void KillTweensOf(const Live* target, bool complete = false);
  size_t ActiveCount() const;
  Scene& scene() const { return scene_; }
  // The late step; public so a tool can drive tweens without a full frame.
  void Advance(float dt);

 private:
  Scene& scene_;
  std::vector<std::shared_ptr<Tween>> tweens_;
  bool advancing_ = false;
};

// Interpolation of the value kinds tweens carry.
inline float LerpValue(float a, float b, float t) { return Lerp(a, b, t); }
inline Vec2 LerpValue(Vec2 a, Vec2 b, float t) { return Lerp(a, b, t); }
inline Vec3 LerpValue(Vec3 a, Vec3 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
// Colours are not clamped, so an overshooting curve can push a channel past 0..1 briefly;
// drawing clamps.
inline Color LerpValue(Color a, Color b, float t) { return Lerp(a, b, t); }

// A value read by a getter and written by a setter, eased from its start value to `to`.
template <class T>
class ValueTween : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;
  ValueTween(Ref<Live> target, Getter get, Setter set, T to, float duration)
      : Tween(std::move(target), duration), get_(std::move(get)), set_(std::move(set)), to_(to) {}
  void SetFrom(const T& from) {
    from_ = from;
    hasFrom_ = true;
  }
  const T& from() const { return from_; }
  const T& to() const { return to_; }

 protected:
  void Begin() override {
    if (!hasFrom_) from_ = get_();
  }
  void Apply(float p) override { set_(LerpValue(from_, to_, p)); }
  void Finish() override { set_(to_); }

 private:
  Getter get_;
  Setter set_;
  T from_{};
  T to_;
  bool hasFrom_ = false;
};

template <class T>
TweenHandle TweenHandle::From(const T& v) const {
  if (auto* vt = dynamic_cast<ValueTween<T>*>(t_.get())) vt->SetFrom(v);
  return *this;
}

// The scene a target lives in (objects and components both know theirs).
inline Scene& SceneOf(const GameObject* o) { return o->scene(); }
inline Scene& SceneOf(const Component* c) { return c->scene(); }

// The generic tween: any value kind above, on any object or component.
//   TweenValue(sprite, [=] { return sprite->color; }, [=](Color c) { sprite->color = c; },
//              Color::Clear(), 0.3f);
template <class T, class Owner, class G, class S>
TweenHandle TweenValue(Owner* target, G getter, S setter, const T& to, float duration) {
  auto t = std::make_shared<ValueTween<T>>(Ref<Live>(target), typename ValueTween<T>::Getter(getter),
                                           typename ValueTween<T>::Setter(setter), to, duration);
  return SceneOf(target).template GetService<TweenService>().Add(std::move(t));
}

// A colour through its getter and setter (sprites, UI graphics, anything coloured).
template <class Owner, class G, class S>
TweenHandle TweenColor(Owner* target, G getter, S setter, Color to, float duration) {
  return TweenValue<Color>(target, getter, setter, to, duration);
}
// Only the alpha of such a colour; the other channels stay as they are each frame.
template <class Owner, class G, class S>
TweenHandle TweenFade(Owner* target, G getter, S setter, float alpha, float duration) {
  return TweenValue<float>(
      target, [getter] { return static_cast<float>(getter().a); },
      [getter, setter](float a) {
        Color c = getter();
        c.a = a;
        setter(c);
      },
      alpha, duration);
}

// Transform tweens. The Component forms tween the component's object but end with the
// component (so a tween on a UI image ends when that image is destroyed).
TweenHandle TweenScale(GameObject* obj, float uniform, float duration);
TweenHandle TweenScale(GameObject* obj, Vec2 scale, float duration);
TweenHandle TweenScale(GameObject* obj, Vec3 scale, float duration);  // z is ignored (2D)
TweenHandle TweenScale(Component* c, float uniform, float duration);
TweenHandle TweenScale(Component* c, Vec2 scale, float duration);
TweenHandle TweenScale(Component* c, Vec3 scale, float duration);
// World position (through the parent chain).
TweenHandle TweenPosition(GameObject* obj, Vec2 world, float duration);
TweenHandle TweenPosition(Component* c, Vec2 world, float duration);
TweenHandle TweenLocalPosition(GameObject* obj, Vec2 local, float duration);
TweenHandle TweenLocalPosition(Component* c, Vec2 local, float duration);
TweenHandle TweenRotation(GameObject* obj, float localRadians, float duration);

// A punch: the scale swings out by `punch` and back to where it started, `vibrato` swings
// in all, each smaller than the one before; `elasticity` (0..1) is how far the back swings go
// past the start (0: never below the start, 1: as far as the forward swing).
TweenHandle PunchScale(GameObject* obj, Vec2 punch, float duration, int vibrato = 10, float elasticity = 1);
TweenHandle PunchScale(GameObject* obj, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
TweenHandle PunchScale(Component* c, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
// The offset of a punch at raw progress t (0..1), for tests and for other punch tweens.
float PunchOffset(float t, int vibrato, float elasticity);

// A text that scrambles towards `to`: every frame while it runs, each digit of the final
// text shows a random digit (other characters show as they are); at the end the final text
// exactly. Before it starts (during its delay) the text is left alone.
class ScrambleTextTween : public Tween {
 public:
  using Setter = std::function<void(const std::string&)>;
  ScrambleTextTween(Ref<Live> target, Setter set, std::string to, float duration);
  const std::string& to() const { return to_; }
  // One scrambled frame of `final` drawn from `random` (digits replaced, the rest kept).
  static std::string Scramble(const std::string& final, Random& random);

 protected:
  void Apply(float p) override;
  void Finish() override { set_(to_); }

 private:
  Setter set_;
  std::string to_;
};
template <class Owner, class S>
TweenHandle TweenScrambleText(Owner* target, S setter, std::string to, float duration) {
  auto t = std::make_shared<ScrambleTextTween>(Ref<Live>(target), ScrambleTextTween::Setter(setter),
                                               std::move(to), duration);
  return SceneOf(target).template GetService<TweenService>().Add(std::move(t));
}

// A tween without a property: waits, then runs its callbacks (a timer that needs no routine).
TweenHandle DelayedCall(Scene& scene, float seconds, std::function<void()> f);
// Kills every tween on this object or component.
void KillTweens(GameObject* obj, bool complete = false);
void KillTweens(Component* c, bool complete = false);

}  // namespace bf
