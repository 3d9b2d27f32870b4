/*
 * Puts the solver's particles on screen, either as separate dots or as one liquid surface. Both
 * drawables register with the render service while enabled and read positions from the solver
 * afresh on each call, so they keep no particle state between frames. The surface pulls its points
 * through the dot renderers and emitters it refers to, whether or not those dots are shown.
 * Hashing has to take in whatever drawing depends on, so a change to a draw method usually needs
 * the same change in its hash.
 */
#include "engine/fluid/fluid_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/fluid/fluid_emitter.h"
#include "engine/fluid/fluid_world.h"

namespace bf {

namespace {

// Emitted particles only: parked slots are not liquid.
void CollectEmitter(const FluidEmitter* e, std::vector<Vec2>& out) {
  if (!e || !e->emitted()) return;
  const FluidSolver* s = nullptr;
  if (FluidWorld* w = e->scene().FindService<FluidWorld>()) s = &w->solver();
  if (!s) return;
  for (int k = 0; k < e->count(); ++k) {
    int slot = e->firstSlot() + k;
    // Sleeping particles pass this test too, so resting liquid stays visible. With a first slot of
    // 40 and a count of 3, slots 40, 41 and 42 are looked at.
    if (s->state(slot) != ParticleState::Free) out.push_back(s->position(slot));
  }
}

// World drawables join the render service while active.
void Join(Component& c, Drawable* d, bool& registered) {
  c.scene().GetService<RenderService>().Register(d, DrawSpace::World);
  registered = true;
}
void Leave(Component& c, Drawable* d, bool& registered) {
  // The flag makes a second leave harmless, and it is cleared even when the render service can no
  // longer be found.
  if (!registered) return;
  if (RenderService* r = c.scene().FindService<RenderService>()) r->Unregister(d);
  registered = false;
}

}  // namespace

void FluidParticleRenderer::OnCreate() {
  if (!emitter) emitter = gameObject().GetComponent<FluidEmitter>();
}

void FluidParticleRenderer::OnEnable() { Join(*this, this, registered_); }
void FluidParticleRenderer::OnDisable() { Leave(*this, this, registered_); }

void FluidParticleRenderer::Collect(std::vector<Vec2>& out) const { CollectEmitter(emitter.Get(), out); }

void FluidParticleRenderer::Draw(Canvas& canvas, const Affine2& worldToPixel) {
  if (!showDots) return;
  std::vector<Vec2> pts;
  Collect(pts);
  float r = dotRadius;
  if (r <= 0)
    if (FluidWorld* w = scene().FindService<FluidWorld>()) r = w->solver().settings().radius;
  DrawParticleDots(canvas.image(), worldToPixel, pts, r, color);
}

bool FluidParticleRenderer::HashFrame(DrawHash& hash, bool) {
  hash.Add(showDots);
  // Hidden dots hash alike however their particles move.
  if (!showDots) return true;
  std::vector<Vec2> pts;
  Collect(pts);
  hash.Add(pts);
  hash.Add(color);
  float r = dotRadius;
  if (r <= 0)
    if (FluidWorld* w = scene().FindService<FluidWorld>()) r = w->solver().settings().radius;
  hash.Add(r);
  return true;
}

// registered_ is left false, so the copy joins the render service itself when enabled; the point
// and scratch buffers start empty.
FluidRenderer::FluidRenderer(const FluidRenderer& o)
    : Copyable<FluidRenderer>(o),
      Drawable(o),
      color(o.color),
      particleRenderers(o.particleRenderers),
      emitters(o.emitters),
      look(o.look),
      sortingOrder(o.sortingOrder) {}

void FluidRenderer::OnEnable() { Join(*this, this, registered_); }
void FluidRenderer::OnDisable() { Leave(*this, this, registered_); }

void FluidRenderer::RemapRefs(const RefRemap& m) {
  for (auto& r : particleRenderers) r.Remap(m);
  for (auto& e : emitters) e.Remap(m);
}

const std::vector<Vec2>& FluidRenderer::Gather() {
  points_.clear();
  // Nothing removes duplicates: an emitter listed directly and also through a renderer adds its
  // particles twice. The returned reference is to points_, which the next call refills.
  for (const auto& r : particleRenderers)
    if (const FluidParticleRenderer* pr = r.Get()) pr->Collect(points_);
  for (const auto& e : emitters) CollectEmitter(e.Get(), points_);
  return points_;
}

void FluidRenderer::Draw(Canvas& canvas, const Affine2& worldToPixel) {
  LiquidLook l = look;
  l.color = color;
  Rect reach;
  PixelBounds(worldToPixel, reach);
  DrawLiquidSurface(canvas.TouchedImage(reach), worldToPixel, Gather(), l, scratch_);
}

bool FluidRenderer::HashFrame(DrawHash& hash, bool) {
  LiquidLook l = look;
  l.color = color;
  static_assert(sizeof(LiquidLook) == sizeof(Color) + 9 * sizeof(float), "every field of the look is hashed");
  hash.Add(l);
  hash.Add(Gather());
  return true;
}

bool FluidRenderer::PixelBounds(const Affine2& worldToPixel, Rect& pixels) {
  const std::vector<Vec2>& points = Gather();
  if (points.empty()) {
    pixels = {};
    return true;
  }
  Vec2 lo = points[0], hi = points[0];
  for (Vec2 p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // No particle's bump reaches further than its reach; the surface line and highlight lie within.
  const float grow = look.reach + look.line + look.highlight;
  // All four corners are transformed because a rotated view can make any of them the outermost.
  Vec2 c[4] = {worldToPixel.Apply({lo.x - grow, lo.y - grow}), worldToPixel.Apply({hi.x + grow, lo.y - grow}),
               worldToPixel.Apply({hi.x + grow, hi.y + grow}), worldToPixel.Apply({lo.x - grow, hi.y + grow})};
  const Rect b = BoundsOf(c);
  // Two spare pixels per side: x 10, width 20 becomes x 8, width 24.
  pixels = {b.x - 2, b.y - 2, b.w + 4, b.h + 4};
  return true;
}

}  // namespace bf
