// World drawables: sprites, lines, world texts and filled shapes, each drawn at its transform
// through the main camera. All register with the render service while active.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/canvas.h"
#include "engine/render/font.h"
#include "engine/render/render_service.h"
#include "engine/render/texture.h"

namespace bf {

// A picture with its world size and pivot. Cheap to copy (the pixels are shared; a picture
// drawn on first use is drawn once for every copy).
struct Sprite {
  Texture texture;
  Rect rect;                  // texels used (y down from the top); empty: the whole texture
  float pixelsPerUnit = 100;  // texels per world unit
  Vec2 pivot{0.5f, 0.5f};     // normalised, (0,0) bottom left, (1,1) top right
  std::string name;

  bool valid() const { return texture && !texture.Empty(); }
  explicit operator bool() const { return valid(); }
  Rect textureRect() const;  // rect, or the whole texture
  Vec2 size() const;         // world units
  bool operator==(const Sprite& o) const {
    return texture == o.texture && rect.x == o.rect.x && rect.y == o.rect.y && rect.w == o.rect.w &&
           rect.h == o.rect.h;
  }

  static Sprite Create(Texture texture, float pixelsPerUnit = 100,
                       Vec2 pivot = {0.5f, 0.5f}, std::string name = {});
  // Maps texel space of the used rect ([0,w] x [0,h], y down) to the sprite's local space
  // (world units, y up, pivot at the origin), with optional mirroring about the pivot.
  Affine2 LocalFromTexel(bool flipX = false, bool flipY = false) const;
};

// Base of the world drawables: registers while active, sorts by sortingOrder, then depth (z).
class Renderer : public Component, public Drawable {
 public:
  int sortingOrder = 0;

  int SortOrder() const override { return sortingOrder; }
  float SortDepth() const override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

class SpriteRenderer : public Copyable<SpriteRenderer, Renderer> {
 public:
  Sprite sprite;
  Color color = Color::White();
  bool flipX = false, flipY = false;

  void Draw(Canvas& canvas, const Affine2& worldToPixel) override;
  bool HashFrame(DrawHash& hash, bool) override;
  bool PixelBounds(const Affine2& worldToPixel, Rect& pixels) override;
  bool CoveredCanvas() const override { return covered_; }
  // World bounds of the drawn sprite (empty rect without a sprite).
  Rect bounds() const;

 private:
  bool covered_ = false;  // the last drawing put opaque pixels over the whole canvas
};

class LineRenderer : public Copyable<LineRenderer, Renderer> {
 public:
  std::vector<Vec3> positions;  // z is kept for callers, not drawn
  bool useWorldSpace = true;    // false: positions are in the object's local space
  float startWidth = 0.1f, endWidth = 0.1f;  // world units
  Color color = Color::White();
  bool loop = false;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(n > 0 ? n : 0); }
  void SetPosition(int i, Vec3 p);
  void SetPosition(int i, Vec2 p) { SetPosition(i, Vec3{p.x, p.y, 0}); }
  Vec3 GetPosition(int i) const;
  void SetPositions(std::span<const Vec2> points);
  void SetWidth(float w) { startWidth = endWidth = w; }

  void Draw(Canvas& canvas, const Affine2& worldToPixel) override;
  bool HashFrame(DrawHash& hash, bool) override;
};

// Text placed in the world, set at an em of characterSize * fontSize / 10 world units
// (fontSize 0 means 13), so the defaults make a 1.3-unit em. Rasterised at the pixel size
// it is shown at, so it stays crisp at any camera size.
class TextMesh : public Copyable<TextMesh, Renderer> {
 public:
  std::string text;
  Color color = Color::White();
  float characterSize = 1;
  int fontSize = 0;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;

  float lineHeightWorld() const;  // the em in world units
  void Draw(Canvas& canvas, const Affine2& worldToPixel) override;
  bool HashFrame(DrawHash& hash, bool) override;
};

// A filled outline in local coordinates (stage obstacles drawn from their collider shapes).
class ShapeRenderer : public Copyable<ShapeRenderer, Renderer> {
 public:
  enum class Kind { Polygon, Circle };
  Kind kind = Kind::Polygon;
  std::vector<std::vector<Vec2>> polygons;  // local space; several paths join
  Vec2 center;                              // circle, local space
  float radius = 0.5f;                      // circle, local units
  Color fillColor = Color::White();
  Color outlineColor = Color::Clear();
  float outlineWidth = 0;                   // world units, centred on the outline
  Color color = Color::White();             // multiplies fill and outline (fades)

  void SetPolygon(std::vector<Vec2> points);
  void AddPolygon(std::vector<Vec2> points);
  void SetCircle(Vec2 c, float r);
  void Draw(Canvas& canvas, const Affine2& worldToPixel) override;
  bool HashFrame(DrawHash& hash, bool) override;
  bool PixelBounds(const Affine2& worldToPixel, Rect& pixels) override { return ShapeBounds(worldToPixel, 0, pixels); }

 protected:
  // Its pixels through worldToPixel, grown by `grow` local units (marks drawn beyond the edge).
  bool ShapeBounds(const Affine2& worldToPixel, float grow, Rect& pixels) const;
};

// Colour product used by every tinted draw (component-wise, alpha too).
constexpr Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace bf
