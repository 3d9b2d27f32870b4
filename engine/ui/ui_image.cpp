#include "engine/ui/ui_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace bf {

namespace {

// Radial fills start at the bottom, right, top or left (fillOrigin 0..3).
float OriginAngle(int origin) {
  switch (origin & 3) {
    case 1: return 0;             // right
    case 2: return kPi * 0.5f;    // top
    case 3: return kPi;           // left
    default: return -kPi * 0.5f;  // bottom
  }
}

// Whether direction d (from the centre, y up, in the unit square the rect is mapped to, so
// the pie looks the same on any aspect) lies inside a pie of `amount` sweeping from
// `origin`, clockwise or not.
bool InPie(Vec2 d, int origin, float amount, bool clockwise) {
  if (amount >= 1) return true;
  if (amount <= 0) return false;
  float a = std::atan2(d.y, d.x) - OriginAngle(origin);
  if (clockwise) a = -a;
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a <= amount * 2 * kPi;
}

// The point where a ray from the centre of r at `angle` leaves r.
Vec2 RayToEdge(const Rect& r, float angle) {
  Vec2 c = r.Center();
  Vec2 d{std::cos(angle), std::sin(angle)};
  float tx = std::fabs(d.x) > 1e-6f ? (r.w * 0.5f) / std::fabs(d.x) : 1e30f;
  float ty = std::fabs(d.y) > 1e-6f ? (r.h * 0.5f) / std::fabs(d.y) : 1e30f;
  return c + d * std::min(tx, ty);
}

// The pie as a polygon inside r: the centre, where the sweep starts on the edge, every
// corner it passes, and where it ends. Straight edges between corners make it exact. Angles
// are taken in the unit square, as InPie does.
std::vector<Vec2> PiePolygon(const Rect& r, int origin, float amount, bool clockwise) {
  const Rect unit{-1, -1, 2, 2};
  const float a0 = OriginAngle(origin), dir = clockwise ? -1.0f : 1.0f, sweep = amount * 2 * kPi;
  std::vector<std::pair<float, Vec2>> along;  // (swept angle, unit point)
  const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (Vec2 k : corners) {
    float a = (std::atan2(k.y, k.x) - a0) * dir;
    a = std::fmod(a, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    if (a > 0 && a < sweep) along.push_back({a, k});
  }
  std::sort(along.begin(), along.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Vec2> unitPts{{0, 0}, RayToEdge(unit, a0)};
  for (const auto& [a, k] : along) unitPts.push_back(k);
  unitPts.push_back(RayToEdge(unit, a0 + dir * sweep));
  const Vec2 c = r.Center();
  std::vector<Vec2> pts;
  for (Vec2 u : unitPts) pts.push_back({c.x + u.x * r.w * 0.5f, c.y + u.y * r.h * 0.5f});
  return pts;
}

bool AxisAligned(const Affine2& m) { return std::fabs(m.a.y) < 1e-6f && std::fabs(m.b.x) < 1e-6f; }

Rect PixelBounds(const Affine2& m, const Rect& r) {
  std::array<Vec2, 4> p = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                           m.Apply({r.x + r.w, r.y + r.h})};
  float x0 = p[0].x, x1 = x0, y0 = p[0].y, y1 = y0;
  for (Vec2 v : p) {
    x0 = std::min(x0, v.x); x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y); y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Rect UIImage::DrawRect() const {
  RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  if (!preserveAspect || !sprite.valid()) return r;
  Rect tr = sprite.textureRect();
  if (tr.w <= 0 || tr.h <= 0 || r.w <= 0 || r.h <= 0) return r;
  float aspect = tr.w / tr.h;
  Vec2 pivot = rt->pivot;
  if (r.w / r.h > aspect) {
    float w = r.h * aspect;
    r.x += (r.w - w) * pivot.x;
    r.w = w;
  } else {
    float h = r.w / aspect;
    r.y += (r.h - h) * pivot.y;
    r.h = h;
  }
  return r;
}

void UIImage::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite.valid()) return;
  Rect tr = sprite.textureRect();
  rt->sizeDelta = {tr.w, tr.h};
}

bool UIImage::HitTest(Vec2 local) const {
  if (!UIGraphic::HitTest(local)) return false;
  // An empty fill catches nothing; a partial one catches only what it shows.
  if (type != ImageType::Filled || fillAmount >= 1) return true;
  Rect r = DrawRect();
  float f = Clamp01(fillAmount);
  switch (fillMethod) {
    case FillMethod::Horizontal:
      return fillOrigin == 1 ? local.x >= r.x + r.w * (1 - f) : local.x <= r.x + r.w * f;
    case FillMethod::Vertical:
      return fillOrigin == 1 ? local.y >= r.y + r.h * (1 - f) : local.y <= r.y + r.h * f;
    case FillMethod::Radial360:
      return r.w > 0 && r.h > 0 &&
             InPie({(local.x - r.Center().x) * 2 / r.w, (local.y - r.Center().y) * 2 / r.h}, fillOrigin, f,
                   fillClockwise);
  }
  return true;
}

bool UIImage::LookKey(std::string& key, std::shared_ptr<const void>& keep) const {
  if (!sprite.valid() || (type == ImageType::Filled && fillAmount < 1)) return false;
  const Rect tr = sprite.textureRect(), r = DrawRect();
  const void* texture = sprite.texture.id();
  key.append(reinterpret_cast<const char*>(&texture), sizeof texture);
  key.append(reinterpret_cast<const char*>(&tr), sizeof tr);
  key.append(reinterpret_cast<const char*>(&r), sizeof r);
  keep = sprite.texture.keep();
  return true;
}

bool UIImage::HashLook(DrawHash& hash) const {
  hash.Add(sprite.texture.id());
  hash.Add(sprite.textureRect());
  hash.Add(DrawRect());
  hash.Add(type);
  hash.Add(fillMethod);
  hash.Add(fillOrigin);
  hash.Add(fillAmount);
  hash.Add(fillClockwise);
  return true;
}

bool UIImage::FillsUnderLater(const UIDrawContext& ctx, int canvasWidth, int canvasHeight) const {
  // An invisible catcher of taps (a carousel's) draws nothing to leave out.
  if (sprite.valid() || (type == ImageType::Filled && fillAmount < 1) || !AxisAligned(ctx.pixelFromLocal) ||
      !(DrawColor(ctx).a > 0))
    return false;
  const Rect px = PixelBounds(ctx.pixelFromLocal, DrawRect());
  return px.w * px.h * 8 >= static_cast<float>(canvasWidth) * static_cast<float>(canvasHeight);
}

const Image& UIImage::RadialImage() {
  if (!radial_) radial_ = std::make_shared<RadialCache>();
  RadialCache& c = *radial_;
  Rect tr = sprite.textureRect();
  bool same = c.source == sprite.texture && c.texels.x == tr.x && c.texels.y == tr.y && c.texels.w == tr.w &&
              c.texels.h == tr.h && c.origin == fillOrigin && c.amount == fillAmount && c.clockwise == fillClockwise;
  if (same) return c.image;
  c.source = sprite.texture;
  c.texels = tr;
  c.origin = fillOrigin;
  c.amount = fillAmount;
  c.clockwise = fillClockwise;
  const Image& src = *sprite.texture;
  int x0 = std::clamp(static_cast<int>(tr.x), 0, src.width), y0 = std::clamp(static_cast<int>(tr.y), 0, src.height);
  int w = std::clamp(static_cast<int>(tr.w), 0, src.width - x0), h = std::clamp(static_cast<int>(tr.h), 0, src.height - y0);
  c.image = MakeImage(w, h);
  float f = Clamp01(fillAmount);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Texel centre relative to the picture's centre, y up, in the unit square.
      Vec2 d{(x + 0.5f) * 2 / w - 1, 1 - (y + 0.5f) * 2 / h};
      if (InPie(d, fillOrigin, f, fillClockwise)) c.image.At(x, y) = src.At(x0 + x, y0 + y);
    }
  return c.image;
}

void UIImage::DrawUI(Canvas& canvas, const UIDrawContext& ctx) {
  Color c = DrawColor(ctx);
  if (c.a <= 0) return;
  Rect r = DrawRect();
  if (r.w <= 0 || r.h <= 0) return;
  const Affine2& M = ctx.pixelFromLocal;
  const bool filled = type == ImageType::Filled && fillAmount < 1;
  const float f = Clamp01(fillAmount);
  if (filled && f <= 0) return;

  // The shown part of the rect for a straight fill.
  Rect part = r;
  if (filled && fillMethod == FillMethod::Horizontal) {
    part.w = r.w * f;
    if (fillOrigin == 1) part.x = r.x + r.w - part.w;
  } else if (filled && fillMethod == FillMethod::Vertical) {
    part.h = r.h * f;
    if (fillOrigin == 1) part.y = r.y + r.h - part.h;
  }
  const bool radial = filled && fillMethod == FillMethod::Radial360;

  if (!sprite.valid()) {
    if (radial) {
      std::vector<Vec2> pts = PiePolygon(r, fillOrigin, f, fillClockwise);
      for (Vec2& p : pts) p = M.Apply(p);
      canvas.FillPolygon(pts, c);
      return;
    }
    if (AxisAligned(M)) {  // a plain rect: rows filled straight, no edge raster
      canvas.FillRect(PixelBounds(M, part), c, ctx.later);
      return;
    }
    std::array<Vec2, 4> quad = {M.Apply({part.x, part.y}), M.Apply({part.x + part.w, part.y}),
                                M.Apply({part.x + part.w, part.y + part.h}), M.Apply({part.x, part.y + part.h})};
    canvas.FillPolygon(quad, c);
    return;
  }

  Rect tr = sprite.textureRect();
  // Texels of the used rect ([0,w] x [0,h], y down) onto the draw rect (y up).
  Affine2 localFromTexel{{r.w / tr.w, 0}, {0, -r.h / tr.h}, {r.x, r.y + r.h}};
  Affine2 m = M * localFromTexel;
  if (radial) {
    const Image& img = RadialImage();
    canvas.DrawImage(img, m, c);
    return;
  }
  if (!filled) {
    canvas.DrawImageRegion(*sprite.texture, tr, m, c);
    return;
  }
  if (AxisAligned(M)) {
    // Smooth fill: the whole picture, clipped to the shown part.
    canvas.PushClip(PixelBounds(M, part));
    canvas.DrawImageRegion(*sprite.texture, tr, m, c);
    canvas.PopClip();
    return;
  }
  // Rotated: the shown texels only (whole texels, so the edge steps by one texel).
  Rect src = tr;
  if (fillMethod == FillMethod::Horizontal) {
    src.w = std::max(1.0f, std::round(tr.w * f));
    if (fillOrigin == 1) src.x = tr.x + tr.w - src.w;
    part.w = r.w * src.w / tr.w;
    if (fillOrigin == 1) part.x = r.x + r.w - part.w;
  } else {
    src.h = std::max(1.0f, std::round(tr.h * f));
    if (fillOrigin == 0) src.y = tr.y + tr.h - src.h;  // from the bottom: the lower texel rows
    part.h = r.h * src.h / tr.h;
    if (fillOrigin == 1) part.y = r.y + r.h - part.h;
  }
  Affine2 partFromTexel{{part.w / src.w, 0}, {0, -part.h / src.h}, {part.x, part.y + part.h}};
  canvas.DrawImageRegion(*sprite.texture, src, M * partFromTexel, c);
}

}  // namespace bf
