/*
 * Draws sprites, lines, texts and shapes that game objects place in the world. An enabled renderer
 * stays registered with the scene's RenderService, which sorts it, may ask its pixel bounds and
 * frame hash, and then calls Draw. Draw carries the component's own space through the object's
 * world matrix (unless a line is already in world space) and then through worldToPixel. HashFrame
 * has to fold in the component state that Draw reads, because the service leaves out drawing when
 * hashes match; worldToPixel is not added, as the service hashes it once for the frame.
 */
#include "engine/render/sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/picture_cache.h"

namespace bf {

namespace {

// Pixels per world unit of a map (its area scale; cameras scale both axes alike).
float MapScale(const Affine2& m) { return std::sqrt(std::fabs(Cross(m.a, m.b))); }

// A local circle through a map: enough segments for its size on screen.
std::vector<Vec2> Ellipse(const Affine2& m, Vec2 c, float r) {
  // Radius in pixels along the more stretched axis, so a squashed circle still gets enough
  // segments. A radius of 50 px gives 60 segments; 10 px would give 12 and is raised to 16. The
  // points are made in local space and mapped afterwards, which is what turns the circle into an
  // ellipse.
  float px = r * std::max(m.ApplyVector({1, 0}).Length(), m.ApplyVector({0, 1}).Length());
  std::vector<Vec2> pts = CirclePolygon(c, r, std::clamp(static_cast<int>(std::ceil(px * 1.2f)), 16, 256));
  for (Vec2& p : pts) p = m.Apply(p);
  return pts;
}

}  // namespace

// --- Sprite ---------------------------------------------------------------

Rect Sprite::textureRect() const {
  // A rect without area stands for the whole texture; without a texture either, the result is
  // empty.
  if (rect.w > 0 && rect.h > 0) return rect;
  if (!texture) return {};
  return {0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())};
}

Vec2 Sprite::size() const {
  Rect r = textureRect();
  // The fallback of 100 keeps the division valid and must match the one in LocalFromTexel, or the
  // reported size and the drawn size part ways.
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return {r.w / ppu, r.h / ppu};
}

Sprite Sprite::Create(Texture texture, float pixelsPerUnit, Vec2 pivot, std::string name) {
  Sprite s;
  s.texture = std::move(texture);
  s.pixelsPerUnit = pixelsPerUnit;
  s.pivot = pivot;
  s.name = std::move(name);
  return s;
}

// Texels count from the top left of textureRect, not of the texture, and y turns over because
// texel rows run down while local y runs up. With 200x100 texels, 100 per unit and a centred
// pivot, texel (0,0) lands at (-1, 0.5) and (200,100) at (1, -0.5). A flip negates scale and
// offset together, so the pivot stays at the origin.
Affine2 Sprite::LocalFromTexel(bool flipX, bool flipY) const {
  Rect r = textureRect();
  float k = 1.0f / (pixelsPerUnit > 0 ? pixelsPerUnit : 100);
  float sx = flipX ? -1.0f : 1.0f, sy = flipY ? -1.0f : 1.0f;
  // x = (u - pivot.x w) / ppu ; y = (h - v - pivot.y h) / ppu, mirrored about the pivot.
  return {{sx * k, 0}, {0, -sy * k}, {-sx * pivot.x * r.w * k, sy * (1 - pivot.y) * r.h * k}};
}

// --- Renderer -------------------------------------------------------------

float Renderer::SortDepth() const { return owner() ? gameObject().transform.z : 0.0f; }

// Leaving and coming back gives a new sequence number, so among equal order and depth the renderer
// then draws last.
void Renderer::OnEnable() { scene().GetService<RenderService>().Register(this, DrawSpace::World); }

void Renderer::OnDisable() {
  if (RenderService* r = scene().FindService<RenderService>()) r->Unregister(this);
}

void Renderer::OnDestroy() {
  // Repeating this after OnDisable does no harm: Unregister just finds no entry. The service holds
  // a bare pointer, so it must be gone before the object is.
  if (RenderService* r = scene().FindService<RenderService>()) r->Unregister(this);
}

// --- SpriteRenderer -------------------------------------------------------

void SpriteRenderer::Draw(Canvas& canvas, const Affine2& worldToPixel) {
  // Cleared ahead of the early return, so a sprite that draws nothing does not keep an earlier
  // frame's claim to fill the canvas.
  covered_ = false;
  if (!sprite.valid() || color.a <= 0) return;
  Affine2 m = worldToPixel * gameObject().transform.WorldMatrix() * sprite.LocalFromTexel(flipX, flipY);
  // Art made at the size it is shown lands on whole pixels: a straight copy, crisp; a
  // stretched picture that keeps still is stretched once and then copied.
  // A backdrop that filled the screen saves the next frame its clear.
  covered_ = DrawPicture(canvas, sprite, SnapToPixels(m, 1e-3f), color);
}

bool SpriteRenderer::HashFrame(DrawHash& hash, bool) {
  hash.Add(sprite.texture.id());
  hash.Add(sprite.textureRect());
  hash.Add(sprite.pixelsPerUnit);
  hash.Add(sprite.pivot);
  hash.Add(color);
  hash.Add(flipX);
  hash.Add(flipY);
  hash.Add(gameObject().transform.WorldMatrix());
  return true;
}

// The service may leave the sprite out when this box is wholly covered, so the box must not be too
// small. All four corners are mapped because a turned sprite has its extremes at any of them.
bool SpriteRenderer::PixelBounds(const Affine2& worldToPixel, Rect& pixels) {
  if (!sprite.valid()) return false;
  const Rect r = sprite.textureRect();
  const Affine2 m = worldToPixel * gameObject().transform.WorldMatrix() * sprite.LocalFromTexel(flipX, flipY);
  Vec2 c[4] = {m.Apply({0, 0}), m.Apply({r.w, 0}), m.Apply({r.w, r.h}), m.Apply({0, r.h})};
  const Rect b = BoundsOf(c);
  pixels = {b.x - 1, b.y - 1, b.w + 2, b.h + 2};  // its smoothed edge
  return true;
}

// In world units: the same corners as PixelBounds, but with no camera map and no margin.
Rect SpriteRenderer::bounds() const {
  if (!sprite.valid()) return {};
  Rect r = sprite.textureRect();
  Affine2 m = gameObject().transform.WorldMatrix() * sprite.LocalFromTexel(flipX, flipY);
  Vec2 c[4] = {m.Apply({0, 0}), m.Apply({r.w, 0}), m.Apply({r.w, r.h}), m.Apply({0, r.h})};
  return BoundsOf(c);
}

// --- LineRenderer ---------------------------------------------------------

void LineRenderer::SetPosition(int i, Vec3 p) {
  if (i < 0) return;
  // Writing past the end lengthens the line: index 4 on a line of 2 points makes it 5 long.
  if (i >= positionCount()) SetPositionCount(i + 1);
  positions[i] = p;
}

Vec3 LineRenderer::GetPosition(int i) const {
  return i >= 0 && i < positionCount() ? positions[i] : Vec3{};
}

void LineRenderer::SetPositions(std::span<const Vec2> points) {
  positions.clear();
  for (Vec2 p : points) positions.push_back({p.x, p.y, 0});
}

void LineRenderer::Draw(Canvas& canvas, const Affine2& worldToPixel) {
  if (positions.size() < 2 || color.a <= 0) return;
  Affine2 m = useWorldSpace ? worldToPixel : worldToPixel * gameObject().transform.WorldMatrix();
  // Taken from worldToPixel alone: the object's own scale moves the points of a local line but
  // does not thicken it.
  float scale = MapScale(worldToPixel);
  std::vector<Vec2> pts;
  std::vector<float> along;  // distance along the line, for the width from start to end
  pts.reserve(positions.size());
  float total = 0;
  for (const Vec3& p : positions) {
    Vec2 q = m.Apply({p.x, p.y});
    if (!pts.empty()) total += Distance(pts.back(), q);
    along.push_back(total);
    pts.push_back(q);
  }
  std::vector<float> widths(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    // The width follows distance in pixels, not the point's index. With points at 0, 30 and 100 px
    // and widths from 2 to 1, the middle one gets t = 0.3 and 1.7 units. Points that all coincide
    // have total 0 and take the start width. The closing stretch of a loop is not part of total.
    float t = total > 0 ? along[i] / total : 0;
    widths[i] = Lerp(startWidth, endWidth, t) * scale;
  }
  canvas.StrokePolyline(pts, widths, color, loop);
}

bool LineRenderer::HashFrame(DrawHash& hash, bool) {
  hash.Add(positions);
  hash.Add(useWorldSpace);
  // The matrix counts only when Draw uses it, so moving the object of a world-space line does not
  // force a redraw.
  if (!useWorldSpace) hash.Add(gameObject().transform.WorldMatrix());
  hash.Add(startWidth);
  hash.Add(endWidth);
  hash.Add(color);
  hash.Add(loop);
  return true;
}

// --- TextMesh -------------------------------------------------------------

float TextMesh::lineHeightWorld() const {
  // A fontSize of 0 or less counts as 13, so characterSize 1 then gives 1.3 world units.
  return characterSize * static_cast<float>(fontSize > 0 ? fontSize : 13) / 10.0f;
}

void TextMesh::Draw(Canvas& canvas, const Affine2& worldToPixel) {
  if (text.empty() || color.a <= 0) return;
  Affine2 m = worldToPixel * gameObject().transform.WorldMatrix();
  float em = lineHeightWorld();
  float emPixels = em * MapScale(m);
  // Written as a negated comparison so that a NaN size is turned away too.
  if (!(emPixels >= 2)) return;  // too small to read (or a degenerate transform)
  // Text is rendered at a whole pixel size, at most 512, and k below makes up the difference. With
  // em 1.3 at 20.3 px per unit, 26.39 becomes 26 and k is 0.05, so the text keeps its world size;
  // beyond 512 the picture is stretched.
  int size = std::min(512, static_cast<int>(std::lround(emPixels)));
  TextImage t = Fonts::Get().Render(text, size, fontStyle, alignment);
  if (t.Empty()) return;
  // Texel space of the text picture to the object's local space: anchor at the origin.
  float k = em / static_cast<float>(size);
  Vec2 f = AnchorFraction(anchor);
  float w = static_cast<float>(t.image->width), h = static_cast<float>(t.image->height);
  Affine2 local{{k, 0}, {0, -k}, {-f.x * w * k, f.y * h * k}};
  canvas.DrawImage(*t.image, SnapToPixels(m * local), color);
}

bool TextMesh::HashFrame(DrawHash& hash, bool) {
  hash.Add(text);
  hash.Add(color);
  hash.Add(characterSize);
  hash.Add(fontSize);
  hash.Add(fontStyle);
  hash.Add(anchor);
  hash.Add(alignment);
  hash.Add(gameObject().transform.WorldMatrix());
  return true;
}

// --- ShapeRenderer --------------------------------------------------------

void ShapeRenderer::SetPolygon(std::vector<Vec2> points) {
  kind = Kind::Polygon;
  polygons.clear();
  polygons.push_back(std::move(points));
}

void ShapeRenderer::AddPolygon(std::vector<Vec2> points) {
  // Polygons set before a SetCircle are still held, since that call does not clear them, so they
  // show again along with the new one.
  kind = Kind::Polygon;
  polygons.push_back(std::move(points));
}

void ShapeRenderer::SetCircle(Vec2 c, float r) {
  kind = Kind::Circle;
  center = c;
  radius = r;
}

void ShapeRenderer::Draw(Canvas& canvas, const Affine2& worldToPixel) {
  Color fill = Multiply(fillColor, color), line = Multiply(outlineColor, color);
  bool hasLine = line.a > 0 && outlineWidth > 0;
  // Both colours are already multiplied by the tint here, so a clear tint ends the draw before any
  // path is built.
  if (fill.a <= 0 && !hasLine) return;
  Affine2 m = worldToPixel * gameObject().transform.WorldMatrix();
  std::vector<std::vector<Vec2>> paths;
  if (kind == Kind::Circle) {
    if (radius > 0) paths.push_back(Ellipse(m, center, radius));
  } else {
    for (const auto& poly : polygons) {
      if (poly.size() < 3) continue;
      std::vector<Vec2> p;
      p.reserve(poly.size());
      for (Vec2 v : poly) p.push_back(m.Apply(v));
      // Paths join: wind them all the same way.
      if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
      paths.push_back(std::move(p));
    }
  }
  if (paths.empty()) return;
  if (fill.a > 0) canvas.FillPath(paths, Paint::Of(fill));
  // Stroked after the fill, so the outline lies over the fill's edge.
  if (hasLine) {
    float w = outlineWidth * MapScale(worldToPixel);
    for (const auto& p : paths) canvas.StrokePolyline(p, w, line, true);
  }
}

bool ShapeRenderer::ShapeBounds(const Affine2& worldToPixel, float grow, Rect& pixels) const {
  // Starts inside out, so the first point sets both ends; if no point is taken, lo stays above hi.
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  auto take = [&](Vec2 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  };
  if (kind == Kind::Circle) {
    take(center - Vec2{radius, radius});
    take(center + Vec2{radius, radius});
  } else {
    for (const auto& poly : polygons)
      for (Vec2 v : poly) take(v);
  }
  if (!(lo.x <= hi.x && lo.y <= hi.y)) {  // nothing to draw (or a broken point)
    pixels = {};
    // True when no point was taken: it is known that nothing is touched, and the box is empty. If
    // x did come out in order, y is the broken one and the bounds are unknown.
    return lo.x > hi.x;
  }
  const float g = grow + outlineWidth;  // the outline is centred on the edge; a little more
  const Affine2 m = worldToPixel * gameObject().transform.WorldMatrix();
  Vec2 c[4] = {m.Apply({lo.x - g, lo.y - g}), m.Apply({hi.x + g, lo.y - g}), m.Apply({hi.x + g, hi.y + g}),
               m.Apply({lo.x - g, hi.y + g})};
  const Rect b = BoundsOf(c);
  pixels = {b.x - 2, b.y - 2, b.w + 4, b.h + 4};
  // A transform that is not finite makes the bounds unknown. pixels has been written by then, so
  // callers must look at the result first.
  return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.w) && std::isfinite(b.h);
}

bool ShapeRenderer::HashFrame(DrawHash& hash, bool) {
  hash.Add(kind);
  hash.Add(polygons.size());
  // Adding a vector also adds its length, so the same points split 3 and 4 feed the hash
  // differently from 4 and 3.
  for (const auto& p : polygons) hash.Add(p);
  hash.Add(center);
  hash.Add(radius);
  hash.Add(fillColor);
  hash.Add(outlineColor);
  hash.Add(outlineWidth);
  hash.Add(color);
  hash.Add(gameObject().transform.WorldMatrix());
  return true;
}

}  // namespace bf
