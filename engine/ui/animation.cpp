/*
 * Plays keyframed clips on an object and its descendants. Play selects a clip by name and shows
 * its first pose at once; Update then moves the clock by scaled frame time and Sample writes every
 * track's value to its target. The playing clip is remembered by name and looked up each update,
 * so replacing a clip takes effect while it plays.
 */
#include "engine/ui/animation.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_image.h"

namespace bf {

float AnimTrack::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The two checks above leave t strictly between the first and last key, so next has a key before
  // it. Where inner keys share a time, the last of them wins from that time on, which makes a
  // step.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
  const AnimKey& b = *next;
  const AnimKey& a = *(next - 1);
  float span = b.time - a.time;
  float u = span > 0 ? (t - a.time) / span : 1;
  return Lerp(a.value, b.value, bf::Evaluate(ease, u));
}

float AnimClip::Length() const {
  // An explicit length wins even if keys lie beyond it.
  if (length > 0) return length;
  float end = 0;
  for (const AnimTrack& tr : tracks)
    if (!tr.keys.empty()) end = std::max(end, tr.keys.back().time);
  return end;
}

namespace {

void SetColorChannel(GameObject& o, AnimProperty p, float v) {
  auto set = [&](Color& c) {
    switch (p) {
      case AnimProperty::ColorR: c.r = v; break;
      case AnimProperty::ColorG: c.g = v; break;
      case AnimProperty::ColorB: c.b = v; break;
      default: c.a = v; break;
    }
  };
  // A UI graphic takes precedence; the sprite is coloured when there is none.
  if (UIGraphic* g = o.GetComponent<UIGraphic>()) set(g->color);
  else if (SpriteRenderer* s = o.GetComponent<SpriteRenderer>()) set(s->color);
}

// Tracks whose component is absent are skipped without effect.
void ApplyTrack(GameObject& o, AnimProperty p, float v) {
  Transform& tr = o.transform;
  RectTransform* rt = o.GetComponent<RectTransform>();
  switch (p) {
    case AnimProperty::PositionX: tr.localPosition.x = v; break;
    case AnimProperty::PositionY: tr.localPosition.y = v; break;
    case AnimProperty::AnchoredX: if (rt) rt->SetAnchoredX(v); break;
    case AnimProperty::AnchoredY: if (rt) rt->SetAnchoredY(v); break;
    case AnimProperty::SizeX: if (rt) rt->sizeDelta.x = v; break;
    case AnimProperty::SizeY: if (rt) rt->sizeDelta.y = v; break;
    case AnimProperty::ScaleX: tr.localScale.x = v; break;
    case AnimProperty::ScaleY: tr.localScale.y = v; break;
    case AnimProperty::Scale: tr.localScale = {v, v}; break;
    case AnimProperty::Rotation: tr.localRotation = v * kDeg2Rad; break;
    case AnimProperty::ColorR:
    case AnimProperty::ColorG:
    case AnimProperty::ColorB:
    case AnimProperty::ColorA: SetColorChannel(o, p, v); break;
    case AnimProperty::GroupAlpha:
      if (CanvasGroup* g = o.GetComponent<CanvasGroup>()) g->alpha = v;
      break;
    case AnimProperty::FillAmount:
      if (UIImage* img = o.GetComponent<UIImage>()) img->fillAmount = v;
      break;
    // Values between keys are interpolated, so the switch happens as the value crosses one half.
    case AnimProperty::Active: o.SetActive(v > 0.5f); break;
  }
}

}  // namespace

void Animation::AddClip(AnimClip clip) {
  for (AnimClip& c : clips)
    if (c.name == clip.name) {
      c = std::move(clip);
      return;
    }
  clips.push_back(std::move(clip));
}

const AnimClip* Animation::FindClip(const std::string& name) const {
  // The pointer is into the vector, so it holds until clips is next changed.
  for (const AnimClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

bool Animation::Play(const std::string& name) {
  const AnimClip* clip = FindClip(name);
  // An unknown name leaves the current clip playing.
  if (!clip) return false;
  current_ = name;
  time_ = 0;
  playing_ = true;
  // Time counts from the frame it was started in, whether or not this update already ran.
  playFrame_ = scene().time.frameCount;
  Sample(*clip, 0);
  return true;
}

void Animation::Stop() { playing_ = false; }

void Animation::Sample(const AnimClip& clip, float t) {
  GameObject& root = gameObject();
  for (const AnimTrack& tr : clip.tracks) {
    GameObject* target = tr.path.empty() ? &root : root.Find(tr.path);
    if (target && target->IsAlive()) ApplyTrack(*target, tr.property, tr.Evaluate(t));
  }
  // Runs after the tracks, so it can override what they wrote.
  if (clip.sample) clip.sample(root, t);
}

void Animation::OnEnable() {
  if (!playOnEnable.empty()) Play(playOnEnable);
}

void Animation::Update() {
  if (!playing_ || scene().time.frameCount == playFrame_) return;
  const AnimClip* clip = FindClip(current_);
  if (!clip) {
    playing_ = false;
    return;
  }
  time_ += scene().time.deltaTime * speed;
  float len = clip->Length();
  float t = time_;
  // Keeps the remainder: with length 1, a time of 2.25 becomes 0.25. A looping clip of zero length
  // takes the other branch and ends.
  if (clip->loop && len > 0) {
    while (time_ >= len) time_ -= len;
    t = time_;
  } else if (time_ + 1e-6f >= len) {
    // Ends exactly on the last pose. Playing is cleared before Sample, so a Play made from the
    // clip's sample callback stays in force.
    t = len;
    playing_ = false;
  }
  Sample(*clip, t);
}

}  // namespace bf
