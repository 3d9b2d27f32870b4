/*
 * Throws out particles, moves them and draws them in the object's own space. Play appends to one
 * list, Update ages and moves what is in it and drops the dead, and both draw calls share
 * DrawParticles. The flag inWorld_ is set on enabling and lets just one of the two draw routes put
 * particles on screen.
 */
#include "engine/ui/particle_burst.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_canvas.h"

namespace bf {

// Particles in flight are not copied: a copy starts empty.
ParticleBurst::ParticleBurst(const ParticleBurst& o)
    : Copyable<ParticleBurst, UIGraphic>(o),
      Drawable(o),
      count(o.count),
      speed(o.speed),
      lifetime(o.lifetime),
      size(o.size),
      directionDegrees(o.directionDegrees),
      spreadDegrees(o.spreadDegrees),
      gravity(o.gravity),
      drag(o.drag),
      fadeOut(o.fadeOut),
      shrink(o.shrink),
      circles(o.circles),
      colors(o.colors),
      playOnEnable(o.playOnEnable),
      sortingOrder(o.sortingOrder) {}

void ParticleBurst::Play() {
  Random& rnd = scene().random;
  for (int i = 0; i < count; ++i) {
    Particle p;
    // The random offset is centred on the direction: 90 with a spread of 60 gives 60 to 120
    // degrees.
    float dir = (directionDegrees + rnd.Range(-0.5f, 0.5f) * spreadDegrees) * kDeg2Rad;
    float v = rnd.Range(std::min(speed.x, speed.y), std::max(speed.x, speed.y));
    p.velocity = Vec2{std::cos(dir), std::sin(dir)} * v;
    // The floor keeps life above zero, since drawing divides age by it.
    p.life = std::max(0.01f, rnd.Range(std::min(lifetime.x, lifetime.y), std::max(lifetime.x, lifetime.y)));
    p.size = rnd.Range(std::min(size.x, size.y), std::max(size.x, size.y));
    p.angle = rnd.Range(0.0f, 2 * kPi);
    p.spin = rnd.Range(-8.0f, 8.0f);
    p.color = colors.empty() ? Color::White() : colors[static_cast<size_t>(rnd.Range(0, static_cast<int>(colors.size())))];
    particles_.push_back(p);
  }
}

void ParticleBurst::OnEnable() {
  // The canvas is looked up only here, so a burst moved under or out of one keeps its old route
  // until it is enabled again.
  inWorld_ = CanvasOf(gameObject()) == nullptr;
  if (inWorld_) scene().GetService<RenderService>().Register(this, DrawSpace::World);
  if (playOnEnable) Play();
}

void ParticleBurst::OnDisable() {
  if (RenderService* r = scene().FindService<RenderService>()) r->Unregister(this);
  inWorld_ = false;
}

void ParticleBurst::Update() {
  float dt = scene().time.deltaTime;
  // Clamped at zero so that a long step cannot reverse the motion: drag 20 over 0.1 s would
  // otherwise give -1.
  float keep = std::max(0.0f, 1 - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());
}

void ParticleBurst::DrawParticles(Canvas& canvas, const Affine2& M, float alpha) const {
  // Scales circle radii only; squares get their scale from M, as their corners go through it.
  const float ps = M.a.Length();
  for (const Particle& p : particles_) {
    float k = Clamp01(p.age / p.life);
    Color c = Multiply(Multiply(p.color, color), tint);
    c.a *= alpha * (fadeOut ? 1 - k : 1);
    if (c.a <= 0) continue;
    // Half the side of a square, or the radius of a circle: size 20 at a quarter of its life with
    // shrink on gives 20 * 0.75 * 0.5 = 7.5.
    float s = p.size * (shrink ? 1 - k : 1) * 0.5f;
    if (s <= 0) continue;
    Vec2 centre = M.Apply(p.position);
    if (circles) {
      canvas.FillCircle(centre, s * ps, c);
      continue;
    }
    std::array<Vec2, 4> q;
    const Vec2 corners[4] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
    // Each corner turns about the particle's own centre before M places it.
    for (int i = 0; i < 4; ++i) q[i] = M.Apply(p.position + Rotate(corners[i], p.angle));
    canvas.FillPolygon(q, c);
  }
}

void ParticleBurst::DrawUI(Canvas& canvas, const UIDrawContext& ctx) {
  if (!inWorld_) DrawParticles(canvas, ctx.pixelFromLocal, ctx.alpha);
}

void ParticleBurst::Draw(Canvas& canvas, const Affine2& worldToPixel) {
  if (inWorld_) DrawParticles(canvas, worldToPixel * gameObject().transform.WorldMatrix(), 1);
}

}  // namespace bf
