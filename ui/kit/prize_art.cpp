/*
 * Draws prize pictures in code and animates light rays. The sprite functions hand ArtLibrary a
 * name, a size and a drawing function, then wrap the resulting image in a sprite with a central
 * pivot. RayRing works differently: it turns its rect and the draw context into a ray fan in
 * canvas pixels at each draw. RewardSpin only changes its object's rotation, which RayRing picks
 * up through the context's matrix.
 */
#include "ui/kit/prize_art.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/art.h"
#include "engine/render/canvas.h"
#include "engine/render/rays.h"
#include "engine/ui/rect_transform.h"

namespace bf {

namespace rewardart {

namespace {
// Puts the colour into the picture's name, so two colours don't share one: opaque white with
// "glow" and 0 gives "reward-glow-0-1.000-1.000-1.000-1.000". A longer name would be cut at the
// buffer's end, not overrun it.
std::string Tag(const char* what, Color c, int n) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "reward-%s-%d-%.3f-%.3f-%.3f-%.3f", what, n, static_cast<double>(c.r),
                static_cast<double>(c.g), static_cast<double>(c.b), static_cast<double>(c.a));
  return buf;
}
}  // namespace

Sprite Glow(int size, Color inner) {
  auto img = ArtLibrary::Get().Shape(Tag("glow", inner, 0), size, size, [=] {
    Canvas canvas(size, size);
    canvas.Clear(Color::Clear());
    const float r = size * 0.5f;
    const Vec2 c{r, r};
    std::vector<Vec2> disc = art::CirclePoints(c, r);
    // The fade ends in the same colour at alpha 0, so the hue holds right to the edge.
    canvas.FillPolygon(disc, Paint::RadialGradient(c, r, inner, inner.WithAlpha(0)));
    // A brighter heart, so the prize seems lit from behind.
    std::vector<Vec2> heart = art::CirclePoints(c, r * 0.45f);
    canvas.FillPolygon(heart, Paint::RadialGradient(c, r * 0.45f, inner.WithAlpha(inner.a * 0.6f),
                                                    inner.WithAlpha(0)));
    return canvas.image();
  });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, "reward-glow");
}

Sprite Medal(int size) {
  auto img = ArtLibrary::Get().Shape("reward-medal", size, size, [=] {
    Canvas canvas(size, size);
    canvas.Clear(Color::Clear());
    const float r = size * 0.5f;
    const Vec2 c{r, r};
    // The full disc shows only as a rim, since the next one covers 90% of its radius: at size 200
    // the rim is 10 pixels wide.
    canvas.FillCircle(c, r, Color::Bytes(150, 196, 255));
    canvas.FillPolygon(art::CirclePoints(c, r * 0.9f),
                       Paint::LinearGradient({0, 0}, Color::White(), {0, static_cast<float>(size)},
                                             Color::Bytes(214, 232, 255)));
    return canvas.image();
  });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, "reward-medal");
}

Sprite Pointer(int size, bool pointsLeft) {
  // Multiplying before dividing keeps the ratio in whole numbers: 50 gives 60, while 6 / 5 on its
  // own would be 1.
  const int h = size * 6 / 5;
  auto img = ArtLibrary::Get().Shape(pointsLeft ? "reward-pointer-l" : "reward-pointer-r", size, h, [=] {
    // Corners are shares of the picture's width and height. The two sets mirror each other in x,
    // and each direction has its own name above.
    const Vec2 left[3] = {{0.06f, 0.5f}, {0.94f, 0.08f}, {0.94f, 0.92f}};
    const Vec2 right[3] = {{0.94f, 0.5f}, {0.06f, 0.08f}, {0.06f, 0.92f}};
    return art::Polygon(size, h, pointsLeft ? left : right,
                        ShapeStyle::Outlined(Color::Bytes(255, 204, 84), Color::Bytes(214, 120, 30), size * 0.08f));
  });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, "reward-pointer");
}

Sprite ReelGlass(int width, int height, float radius, Color rim, float rimWidth) {
  auto img = ArtLibrary::Get().Shape(Tag("glass", rim, static_cast<int>(radius * 10 + rimWidth)), width, height, [=] {
    Canvas canvas(width, height);
    canvas.Clear(Color::Clear());
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const std::vector<Vec2> body = art::RoundedRectPoints({0, 0, w, h}, radius);
    const Color shade = Color::Bytes(20, 28, 52, 150);
    // Each shade fades out towards the middle. At height 300 the top one ends at 102 and the
    // bottom one begins at 198, which leaves the centre of the window clear.
    canvas.FillPolygon(body, Paint::LinearGradient({0, 0}, shade, {0, h * 0.34f}, shade.WithAlpha(0)));
    canvas.FillPolygon(body, Paint::LinearGradient({0, h}, shade, {0, h * 0.66f}, shade.WithAlpha(0)));
    // A thin gloss line under the top rim.
    const std::vector<Vec2> gloss = art::RoundedRectPoints({w * 0.12f, h * 0.05f, w * 0.76f, h * 0.05f}, h * 0.025f);
    canvas.FillPolygon(gloss, Color{1, 1, 1, 0.35f});
    // The stroke runs along the middle of the rim, so the path is inset by half its width to stay
    // inside the picture. A rim of 8 on radius 24 gives an inset of 4 and a path radius of 20.
    const std::vector<Vec2> rimLine =
        art::RoundedRectPoints({rimWidth * 0.5f, rimWidth * 0.5f, w - rimWidth, h - rimWidth}, radius - rimWidth * 0.5f);
    canvas.StrokePolyline(rimLine, rimWidth, rim, true);
    return canvas.image();
  });
  return Sprite::Create(img, 100, {0.5f, 0.5f}, "reward-glass");
}

}  // namespace rewardart

void RayRing::DrawUI(Canvas& canvas, const UIDrawContext& ctx) {
  const RectTransform* rt = rectTransform();
  if (!rt || rays <= 0) return;
  const Rect r = rt->rect();
  const Affine2& m = ctx.pixelFromLocal;
  RayFan fan;
  fan.centre = m.Apply(r.Center());
  // The root of the matrix's area factor serves as its scale. A 300 x 200 rect drawn at scale 2
  // has factor 4, so the radius is 100 x 2 = 200 pixels.
  fan.radius = 0.5f * std::min(r.w, r.h) * std::sqrt(std::fabs(Cross(m.a, m.b)));
  fan.rays = rays;
  fan.turn = std::atan2(m.a.y, m.a.x);  // the first ray lies along the rect's x axis
  // Half of one slice, times the filled share. 12 rays have slices of 30 degrees, so at 0.45 the
  // half width is 6.75 degrees; at 1 neighbouring rays meet.
  fan.halfWidth = kPi / static_cast<float>(rays) * Clamp01(fill);
  fan.color = DrawColor(ctx);
  FillRayFan(canvas, fan, ctx.later);
}

bool RayRing::FillsUnderLater(const UIDrawContext& ctx, int canvasWidth, int canvasHeight) const {
  const RectTransform* rt = rectTransform();
  if (!rt || rays <= 0 || !(DrawColor(ctx).a > 0)) return false;
  // Only a ring large on the screen is worth looking ahead for.
  const Rect r = rt->rect();
  const float side = std::min(r.w, r.h) * std::sqrt(std::fabs(Cross(ctx.pixelFromLocal.a, ctx.pixelFromLocal.b)));
  // True once the ring's square covers an eighth of the canvas. On 1920 x 1080 that takes a side
  // of about 510 pixels.
  return side * side * 8 >= static_cast<float>(canvasWidth) * static_cast<float>(canvasHeight);
}

// Adds the settings that shape the fan. A new field that DrawUI reads belongs here too, or
// changing it would leave the hash as it was.
bool RayRing::HashLook(DrawHash& hash) const {
  hash.Add(rays);
  hash.Add(fill);
  if (const RectTransform* rt = rectTransform()) hash.Add(rt->rect());
  return true;
}

// Scaling by the frame time keeps the turn steady at any frame rate; at 0.35 a full circle takes
// about 18 seconds.
void RewardSpin::Update() { gameObject().transform.localRotation += speed * scene().time.deltaTime; }

}  // namespace bf
