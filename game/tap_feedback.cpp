/*
 * Gives a tapped piece its visible response: flying shards, or a short shake with a darker tint.
 * SpawnBreakDebris builds a root whose BreakDebris component moves the shards each frame and
 * removes them all at the end of their life. ShakePiece starts a TapShake, which saves the piece's
 * resting shape and color, draws each frame from that copy and puts it back when done.
 */
#include "game/tap_feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "game/stage_space.h"

namespace bf {

namespace {

// The piece's extent from what it draws, for the size of its bits.
float Extent(const ShapeRenderer& r) {
  if (r.kind == ShapeRenderer::Kind::Circle) return r.radius * 2;
  Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const auto& poly : r.polygons)
    for (Vec2 p : poly) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
  // With no points lo stays above hi, and 0.5 stands in for the size.
  return hi.x >= lo.x ? std::max(hi.x - lo.x, hi.y - lo.y) : 0.5f;
}

}  // namespace

void BreakDebris::Update() {
  const float dt = scene().time.deltaTime;
  age += dt;
  const float fade = std::clamp(1 - age / life, 0.0f, 1.0f);
  GameObject& root = gameObject();
  // bits[i] belongs to child i, so children must keep the order in which they were spawned; the
  // second bound guards against missing children.
  for (size_t i = 0; i < bits.size() && i < root.childCount(); ++i) {
    GameObject* bit = root.GetChild(i);
    Bit& b = bits[i];
    b.velocity.y -= gravity * dt;
    bit->transform.localPosition += b.velocity * dt;
    bit->transform.localRotation += b.spin * dt;
    if (auto* r = bit->GetComponent<ShapeRenderer>()) r->color.a = fade;
  }
  if (age >= life) scene().Destroy(&root);
}

GameObject* SpawnBreakDebris(Scene& scene, const GameObject& piece, Vec2 at) {
  const auto* look = piece.GetComponent<ShapeRenderer>();
  Color fill = look ? look->fillColor : Color::Bytes(230, 150, 70);
  Color edge = look ? look->outlineColor : Color::Bytes(150, 80, 30);
  // Shards are 12% of the piece's extent within limits: a 1 m piece gives 0.12, a 2 m plank 0.24
  // cut to 0.22.
  const float size = std::clamp((look ? Extent(*look) : 1.0f) * 0.12f, 0.09f, 0.22f);
  // Seeding from the tap point makes the same point give the same shards. The absolute values keep
  // the cast to unsigned valid, and the 1 keeps the seed above zero.
  Random random(static_cast<uint64_t>(std::fabs(at.x * 7919.0f) + std::fabs(at.y * 104729.0f)) + 1);

  GameObject* root = scene.CreateObject("BreakDebris");
  // Smaller z is nearer the camera, so the shards start in front of the piece.
  SetWorldPoint3(*root, {at.x, at.y, WorldZ(piece) - 0.5f});
  auto* debris = root->AddComponent<BreakDebris>();
  for (int i = 0; i < kDebrisBits; ++i) {
    GameObject* bit = root->AddChild("Bit" + std::to_string(i));
    auto* r = bit->AddComponent<ShapeRenderer>();
    const float s = size * random.Range(0.6f, 1.2f);
    // Jagged shards: triangles and skewed quads.
    if (i % 2 == 0)
      r->SetPolygon({{-s, -s * 0.6f}, {s, -s * 0.4f}, {s * 0.1f, s}});
    else
      r->SetPolygon({{-s, -s * 0.5f}, {s * 0.8f, -s * 0.7f}, {s, s * 0.5f}, {-s * 0.6f, s * 0.6f}});
    r->fillColor = fill;
    r->outlineColor = edge;
    r->outlineWidth = 0.02f;
    r->sortingOrder = look ? look->sortingOrder + 1 : 1;
    bit->transform.localPosition = {random.Range(-0.15f, 0.15f), random.Range(-0.08f, 0.08f)};
    bit->transform.localRotation = random.Range(0.0f, 6.28f);
    // Out and mostly up, so the bits clear the cup before they fall.
    const float angle = random.Range(0.25f, 2.9f);
    const float speed = random.Range(2.0f, 4.0f);
    // Angles from 0.25 to 2.9 radians, about 14 to 166 degrees, have a positive sine, so every
    // shard starts upwards.
    debris->bits.push_back({{std::cos(angle) * speed, std::sin(angle) * speed}, random.Range(-9.0f, 9.0f)});
  }
  return root;
}

float TapShake::offset() const {
  if (!shaking()) return 0;
  const float t = age / kTime;
  // Three and a half swings that shrink linearly to nothing. At t = 1/14 the sine peaks and the
  // offset is 13/14 of kAmplitude.
  return kAmplitude * (1 - t) * std::sin(t * 6.2832f * 3.5f);
}

void TapShake::Start() {
  auto* r = gameObject().GetComponent<ShapeRenderer>();
  if (!r) return;
  // A second tap during a shake must not save the displaced, darkened state as the resting one; it
  // just restarts the clock.
  if (!shaking()) {
    rest_ = r->polygons;
    restCenter_ = r->center;
    restColor_ = r->color;
  }
  age = 0;
}

void TapShake::Update() {
  if (!shaking()) return;
  auto* r = gameObject().GetComponent<ShapeRenderer>();
  age += scene().time.deltaTime;
  if (!r) return;
  // The shake ran out in this very step, so the saved state is restored exactly, with no leftover
  // offset or tint.
  if (!shaking()) {
    r->polygons = rest_;
    r->center = restCenter_;
    r->color = restColor_;
    return;
  }
  // The offset is in the piece's own frame: a turned piece shakes along its length.
  const float dx = offset();
  // Starting from the saved shape each frame keeps the offsets from adding up.
  r->polygons = rest_;
  for (auto& poly : r->polygons)
    for (Vec2& p : poly) p.x += dx;
  r->center = restCenter_ + Vec2{dx, 0};
  // Brightness climbs from 0.65 to 1 over the shake, 0.825 at the halfway point; alpha is
  // untouched.
  const float dark = 1 - 0.35f * (1 - age / kTime);
  r->color = Color{restColor_.r * dark, restColor_.g * dark, restColor_.b * dark, restColor_.a};
}

void ShakePiece(GameObject& piece) {
  // Reusing the component keeps one saved resting state per piece; a second one would fight over
  // the same shape.
  auto* shake = piece.GetComponent<TapShake>();
  if (!shake) shake = piece.AddComponent<TapShake>();
  shake->Start();
}

}  // namespace bf
