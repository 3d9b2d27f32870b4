/*
 * Runs tweens through their life: waiting, started, finished. The service owns the list and steps
 * it once per late phase; handles share ownership of the same tweens, so either side may let go
 * first. Step adds up time, starts a tween when its delay is over, then feeds eased progress to
 * the subclass's Apply until Complete writes the end value. User callbacks run in the middle of
 * this and may kill tweens, add tweens or destroy targets, so state is set before a callback and
 * checked again after it.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace bf {

namespace {
// Game time is summed in float steps; this much short of a mark counts as reaching it.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// --- Tween -----------------------------------------------------------------------------

Tween::Tween(Ref<Live> target, float d) : duration(d), target_(std::move(target)) {
  // Remembers that there was a target at all, so a timer made without one is not taken for a tween
  // whose target was destroyed.
  hasTarget_ = static_cast<bool>(target_);
}

// The flag is set first so that a Kill(true) from the start callback does not start the tween
// twice. Begin comes before the callback, so the start value is the one from before the callback's
// own changes.
void Tween::Start() {
  started_ = true;
  Begin();
  if (onStart) {
    auto f = onStart;  // the callback may replace its own tween's callbacks
    f();
  }
}

void Tween::Complete() {
  raw_ = 1;
  Finish();
  // Set before the callback, which therefore sees an inactive tween and can call Kill without
  // completing it again.
  finished_ = true;
  if (onComplete) {
    auto f = onComplete;
    f();
  }
}

void Tween::Kill(bool complete) {
  if (finished_) return;
  if (complete && !TargetGone()) {
    if (!started_) Start();
    // Start may have run a callback that killed this tween or destroyed its target, so both are
    // checked again.
    if (!finished_ && !TargetGone()) Complete();
  }
  finished_ = true;
}

bool Tween::Step(double dt) {
  if (finished_) return true;
  if (TargetGone()) {
    finished_ = true;
    return true;
  }
  // Elapsed time includes the delay, and what is left over counts towards the run: with delay 0.1,
  // duration 0.3 and a first step of 0.25, the tween starts and is already at raw progress 0.5.
  elapsed_ += dt;
  if (!started_) {
    if (elapsed_ + kTimeSlack < delay) return false;
    Start();
    if (finished_) return true;  // killed by its own start callback
    if (TargetGone()) {
      finished_ = true;
      return true;
    }
  }
  double run = elapsed_ - delay;
  // A duration of zero or less completes in the step that starts it, and never reaches the
  // division below.
  bool done = duration <= 0 || run + kTimeSlack >= duration;
  if (!done) {
    // The slack can start a tween up to a microsecond early, which makes run slightly negative;
    // max keeps progress at 0.
    raw_ = static_cast<float>(std::max(0.0, run) / duration);
    Apply(Evaluate(ease, raw_));
    return false;
  }
  Complete();
  return true;
}

// --- TweenHandle -----------------------------------------------------------------------

TweenHandle TweenHandle::SetDelay(float seconds) const {
  // Step reads the delay anew each time, so changing it on a running tween shifts its progress.
  if (t_) t_->delay = std::max(0.0f, seconds);
  return *this;
}
TweenHandle TweenHandle::SetEase(Ease e) const {
  if (t_) t_->ease = e;
  return *this;
}
TweenHandle TweenHandle::OnStart(std::function<void()> f) const {
  if (t_) t_->onStart = std::move(f);
  return *this;
}
TweenHandle TweenHandle::OnComplete(std::function<void()> f) const {
  if (t_) t_->onComplete = std::move(f);
  return *this;
}

// --- TweenService ----------------------------------------------------------------------

TweenService::TweenService(Scene& scene) : scene_(scene) {
  scene.AddSystem(Phase::Late, [this](float dt) { Advance(dt); });
}

TweenService::~TweenService() {
  // Handles can outlive the service. Marked finished, their tweens report inactive and a later
  // Kill(true) runs no callback.
  for (auto& t : tweens_) t->finished_ = true;
}

// Sets the scene pointer that Apply may rely on, so a tween must be added before it is stepped.
TweenHandle TweenService::Add(std::shared_ptr<Tween> t) {
  t->scene_ = &scene_;
  t->bornFrame_ = scene_.time.frameCount;
  tweens_.push_back(t);
  return TweenHandle(std::move(t));
}

void TweenService::Advance(float dt) {
  // A callback that calls Advance returns here; a nested pass would erase entries while the outer
  // loop still indexes them.
  if (advancing_) return;
  advancing_ = true;
  const uint64_t frame = scene_.time.frameCount;
  // Tweens made during this pass (in callbacks) wait for the next frame.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // Hold a reference: a callback may add tweens and move the vector.
    std::shared_ptr<Tween> t = tweens_[i];
    // A tween made in this frame counts from this frame's time: it starts, but no time passes.
    t->Step(t->bornFrame_ == frame ? 0.0 : static_cast<double>(dt));
  }
  // Erasing waits until the loop is over so the indices hold. A tween killed between passes stays
  // in the list until here, which is why other readers test IsActive.
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [](const std::shared_ptr<Tween>& t) { return t->finished_; }),
                tweens_.end());
  advancing_ = false;
}

void TweenService::KillTweensOf(const Live* target, bool complete) {
  // Null kills nothing, so timers without a target keep running. The match is by identity: killing
  // by object leaves tweens made on its components alone.
  if (!target) return;
  // Copy: completing a tween may start others on the same target, which stay alive.
  std::vector<std::shared_ptr<Tween>> of;
  for (auto& t : tweens_)
    if (t->IsActive() && t->target_.Get() == target) of.push_back(t);
  for (auto& t : of) t->Kill(complete);
}

size_t TweenService::ActiveCount() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                           [](const std::shared_ptr<Tween>& t) { return t->IsActive(); }));
}

// --- Transform tweens ------------------------------------------------------------------

namespace {

// target decides how long the tween lives, obj is what gets written. The setter holds a plain
// Transform pointer, so target must not outlive obj.
template <class Owner>
TweenHandle ScaleOf(Owner* target, GameObject* obj, Vec2 to, float d) {
  Transform* tr = &obj->transform;
  return TweenValue<Vec2>(
      target, [tr] { return tr->localScale; }, [tr](const Vec2& v) { tr->localScale = v; }, to, d);
}

template <class Owner>
TweenHandle WorldPositionOf(Owner* target, GameObject* obj, Vec2 to, float d) {
  Transform* tr = &obj->transform;
  return TweenValue<Vec2>(
      target, [tr] { return tr->position(); }, [tr](const Vec2& v) { tr->SetPosition(v); }, to, d);
}

template <class Owner>
TweenHandle LocalPositionOf(Owner* target, GameObject* obj, Vec2 to, float d) {
  Transform* tr = &obj->transform;
  return TweenValue<Vec2>(
      target, [tr] { return tr->localPosition; }, [tr](const Vec2& v) { tr->localPosition = v; }, to, d);
}

// The punch keeps its own start scale and adds the swing to it.
class PunchTween : public Tween {
 public:
  PunchTween(Ref<Live> target, Transform* tr, Vec2 punch, float d, int vibrato, float elasticity)
      : Tween(std::move(target), d), tr_(tr), punch_(punch), vibrato_(vibrato), elasticity_(elasticity) {}

 protected:
  // Reads whatever scale is there now. If another punch is in mid-swing or was killed without
  // completing, its offset becomes part of this start scale.
  void Begin() override { start_ = tr_->localScale; }
  // p is already eased, so the curve also bends the timing of the swings: under OutQuad, half the
  // time is three quarters of the swings.
  void Apply(float p) override { tr_->localScale = start_ + punch_ * PunchOffset(p, vibrato_, elasticity_); }
  void Finish() override { tr_->localScale = start_; }

 private:
  Transform* tr_;
  Vec2 punch_;
  int vibrato_;
  float elasticity_;
  Vec2 start_;
};

template <class Owner>
TweenHandle PunchOf(Owner* target, GameObject* obj, Vec2 punch, float d, int vibrato, float elasticity) {
  auto t = std::make_shared<PunchTween>(Ref<Live>(target), &obj->transform, punch, d, vibrato, elasticity);
  return SceneOf(target).template GetService<TweenService>().Add(std::move(t));
}

}  // namespace

TweenHandle TweenScale(GameObject* obj, float uniform, float d) { return ScaleOf(obj, obj, {uniform, uniform}, d); }
TweenHandle TweenScale(GameObject* obj, Vec2 scale, float d) { return ScaleOf(obj, obj, scale, d); }
TweenHandle TweenScale(GameObject* obj, Vec3 scale, float d) { return ScaleOf(obj, obj, {scale.x, scale.y}, d); }
TweenHandle TweenScale(Component* c, float uniform, float d) { return ScaleOf(c, c->owner(), {uniform, uniform}, d); }
TweenHandle TweenScale(Component* c, Vec2 scale, float d) { return ScaleOf(c, c->owner(), scale, d); }
TweenHandle TweenScale(Component* c, Vec3 scale, float d) { return ScaleOf(c, c->owner(), {scale.x, scale.y}, d); }
TweenHandle TweenPosition(GameObject* obj, Vec2 world, float d) { return WorldPositionOf(obj, obj, world, d); }
TweenHandle TweenPosition(Component* c, Vec2 world, float d) { return WorldPositionOf(c, c->owner(), world, d); }
TweenHandle TweenLocalPosition(GameObject* obj, Vec2 local, float d) { return LocalPositionOf(obj, obj, local, d); }
TweenHandle TweenLocalPosition(Component* c, Vec2 local, float d) { return LocalPositionOf(c, c->owner(), local, d); }

// Angles are interpolated as plain numbers, not by the shortest way round: from 0 to 2 pi is a
// full turn.
TweenHandle TweenRotation(GameObject* obj, float localRadians, float d) {
  Transform* tr = &obj->transform;
  return TweenValue<float>(
      obj, [tr] { return tr->localRotation; }, [tr](const float& v) { tr->localRotation = v; }, localRadians, d);
}

// With vibrato 4, elasticity 0.5 and t = 0.375: pos is 1.5, so k = 1 and local = 0.5; amplitude
// 0.75 times sign -0.5 gives -0.375.
float PunchOffset(float t, int vibrato, float elasticity) {
  if (t <= 0 || t >= 1) return 0;
  const int swings = std::max(1, vibrato);
  const float e = Clamp01(elasticity);
  float pos = t * static_cast<float>(swings);
  int k = std::min(swings - 1, static_cast<int>(pos));
  float local = pos - static_cast<float>(k);
  // Each swing smaller than the last; odd swings go back past the start by the elasticity.
  float amplitude = 1.0f - static_cast<float>(k) / static_cast<float>(swings);
  float sign = (k % 2 == 0) ? 1.0f : -e;
  // The sine is zero at both ends of a swing, so neighbouring swings of different height join
  // without a jump.
  return sign * amplitude * std::sin(kPi * local);
}

TweenHandle PunchScale(GameObject* obj, Vec2 punch, float d, int vibrato, float elasticity) {
  return PunchOf(obj, obj, punch, d, vibrato, elasticity);
}
TweenHandle PunchScale(GameObject* obj, Vec3 punch, float d, int vibrato, float elasticity) {
  return PunchOf(obj, obj, {punch.x, punch.y}, d, vibrato, elasticity);
}
TweenHandle PunchScale(Component* c, Vec3 punch, float d, int vibrato, float elasticity) {
  return PunchOf(c, c->owner(), {punch.x, punch.y}, d, vibrato, elasticity);
}

// --- Text ------------------------------------------------------------------------------

ScrambleTextTween::ScrambleTextTween(Ref<Live> target, Setter set, std::string to, float d)
    : Tween(std::move(target), d), set_(std::move(set)), to_(std::move(to)) {}

std::string ScrambleTextTween::Scramble(const std::string& final, Random& random) {
  std::string s = final;
  // Works byte by byte and keeps the length; bytes of multi-byte UTF-8 characters are outside
  // '0'..'9' and pass through.
  for (char& ch : s)
    if (ch >= '0' && ch <= '9') ch = static_cast<char>('0' + random.Range(0, 10));
  return s;
}

// Progress is ignored, so the ease has no effect. Each digit takes a number from the scene's
// shared random source every frame, which moves the sequence on for its other users.
void ScrambleTextTween::Apply(float) { set_(Scramble(to_, scene()->random)); }

// --- Timers and kills ------------------------------------------------------------------

namespace {
class CallTween : public Tween {
 public:
  explicit CallTween(float d) : Tween(Ref<Live>(), d) {}

 protected:
  void Apply(float) override {}
};
}  // namespace

TweenHandle DelayedCall(Scene& scene, float seconds, std::function<void()> f) {
  // The wait is the duration, not the delay, so SetDelay on the handle adds to it. With zero
  // seconds f still waits for a service pass. Having no target, the timer is cancelled through its
  // handle.
  auto t = std::make_shared<CallTween>(seconds);
  t->onComplete = std::move(f);
  return scene.GetService<TweenService>().Add(std::move(t));
}

void KillTweens(GameObject* obj, bool complete) {
  // obj must not be null. A scene in which no tween service is found has nothing to kill.
  if (auto* s = obj->scene().FindService<TweenService>()) s->KillTweensOf(obj, complete);
}
void KillTweens(Component* c, bool complete) {
  if (auto* s = c->scene().FindService<TweenService>()) s->KillTweensOf(c, complete);
}

}  // namespace bf
