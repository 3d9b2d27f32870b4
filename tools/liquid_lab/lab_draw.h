// Pictures of lab scenes: bodies from their Box2D shapes, the liquid through its renderer.
#pragma once
#include <box2d/box2d.h>

#include <vector>

#include "engine/fluid/fluid_solver.h"
#include "engine/fluid/liquid_surface.h"
#include "engine/render/canvas.h"

namespace bf::lab {

// World to pixels: `center` at the middle of the canvas, `pixelsPerMetre`, y up.
inline Affine2 View(const Canvas& c, Vec2 center, float pixelsPerMetre) {
  Affine2 m;
  m.a = {pixelsPerMetre, 0};
  m.b = {0, -pixelsPerMetre};
  // Puts `center` on the canvas middle once the y flip is applied. On a 200 x 100 canvas at 50
  // pixels per metre with center (1, 2), t is (50, 150), so world (1, 3) lands on (100, 0), 50
  // pixels above the middle.
  m.t = {c.width() * 0.5f - center.x * pixelsPerMetre, c.height() * 0.5f + center.y * pixelsPerMetre};
  return m;
}

inline void DrawBodies(Canvas& c, const Affine2& view, b2World& w) {
  for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
    // Kinematic bodies count as moving too, so a held cup gets the light colours.
    bool moving = b->GetType() != b2_staticBody;
    Color fill = moving ? Color::Bytes(245, 245, 240) : Color::Bytes(120, 96, 80);
    Color edge = moving ? Color::Bytes(70, 70, 80) : Color::Bytes(70, 52, 42);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      // Other shapes are left undrawn; the check also makes the cast below valid.
      if (f->GetType() != b2Shape::e_polygon) continue;
      auto* s = static_cast<b2PolygonShape*>(f->GetShape());
      std::vector<Vec2> pts;
      for (int k = 0; k < s->m_count; ++k) {
        // Vertices are stored in the body's own frame, so they go to world space before the view
        // maps them to pixels.
        b2Vec2 p = b2Mul(b->GetTransform(), s->m_vertices[k]);
        pts.push_back(view.Apply({p.x, p.y}));
      }
      c.FillPolygon(pts, fill);
      c.StrokePolyline(pts, 1.5f, edge, true);
    }
  }
}

inline void DrawScene(Canvas& c, const Affine2& view, b2World& w, const FluidSolver& f, const LiquidLook& look,
                      LiquidScratch& scratch, bool dots = false) {
  c.Clear(Color::Bytes(236, 232, 222));
  DrawBodies(c, view, w);
  // Painted after the bodies, so the liquid covers them and the dots stay visible on top.
  DrawLiquidSurface(c.image(), view, f.positions(), look, scratch);
  if (dots) DrawParticleDots(c.image(), view, f.positions(), f.settings().radius * 0.4f, Color::Bytes(200, 20, 20));
}

}  // namespace bf::lab
