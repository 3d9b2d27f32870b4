/*
 * Paints stretched pictures and shapes once at their shown size and copies them afterwards. Draw
 * has Place turn the map, bounds and look into a pixel box and a key; a known key is copied, an
 * unknown one painted, measured and kept. The row stretches from Measure let BlitPicture skip
 * clear pixels and copy opaque ones. The recency list owns the entries and the hash map points
 * into it, so both change together with the byte count. DrawPicture is the way in for sprites and
 * draws directly where a kept picture doesn't fit.
 */
#include "engine/render/picture_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bf {

// Must run after the pixels change, as BlitPicture goes by the rows. Alphas 0, 0, 128, 255, 255, 0
// (the clear pixels all zero) give x0 = 2, x1 = 5, o0 = 3, o1 = 5. A wholly clear row ends with x0
// = x1 = w.
void Picture::Measure() {
  const int w = image.width, h = image.height;
  rows.assign(static_cast<size_t>(std::max(0, h)), Row{});
  opaque = w > 0 && h > 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* p = image.pixels.data() + static_cast<size_t>(y) * w;
    Row& r = rows[static_cast<size_t>(y)];
    int x0 = 0, x1 = w;
    while (x0 < w && p[x0] == 0) ++x0;
    while (x1 > x0 && p[x1 - 1] == 0) --x1;
    r.x0 = x0;
    r.x1 = x1;
    // The longest opaque stretch: it is copied, the rest blended.
    for (int x = x0; x < x1;) {
      if ((p[x] >> 24) != 255) {
        ++x;
        continue;
      }
      int e = x + 1;
      while (e < x1 && (p[e] >> 24) == 255) ++e;
      if (e - x > r.o1 - r.o0) r.o0 = x, r.o1 = e;
      x = e;
    }
    r.uniform = r.o1 > r.o0 && std::all_of(p + r.o0, p + r.o1, [&](uint32_t v) { return v == p[r.o0]; });
    if (r.o0 != 0 || r.o1 != w) opaque = false;
  }
}

void BlitPicture(Canvas& canvas, const Picture& pic, int x, int y, Color tint) {
  const bool white = tint.r >= 1 && tint.g >= 1 && tint.b >= 1 && tint.a >= 1;
  const Image& src = pic.image;
  Image& dst = canvas.TouchedImage({static_cast<float>(x), static_cast<float>(y), static_cast<float>(src.width),
                                    static_cast<float>(src.height)});
  const Rect clip = canvas.clip();
  const int cx0 = static_cast<int>(clip.x), cy0 = static_cast<int>(clip.y);
  const int cx1 = cx0 + static_cast<int>(clip.w), cy1 = cy0 + static_cast<int>(clip.h);
  const int y0 = std::max(cy0, y), y1 = std::min(cy1, y + src.height);
  for (int py = y0; py < y1; ++py) {
    const Picture::Row& r = pic.rows[static_cast<size_t>(py - y)];
    // Row stretches in canvas pixels, cut to the clip.
    const int a = std::max(cx0, x + r.x0), b = std::min(cx1, x + r.x1);
    if (b <= a) continue;
    // Shifted back by x so that s and d take the same canvas column as index.
    const uint32_t* s = src.pixels.data() + static_cast<size_t>(py - y) * src.width - x;
    uint32_t* d = dst.pixels.data() + static_cast<size_t>(py) * dst.width;
    // Keeps a <= o0 <= o1 <= b whatever the clip cuts. With x = 10, a = 12, b = 20 and an opaque
    // [0, 8), the copied part is [12, 18).
    const int o0 = std::clamp(x + r.o0, a, b), o1 = std::clamp(x + r.o1, o0, b);
    // A tint changes colours or makes opaque pixels see-through, so no stretch can be copied as it
    // is.
    if (!white) {
      BlendRow(d + a, s + a, b - a, tint);
    } else if (o1 > o0) {
      BlendRow(d + a, s + a, o0 - a);
      if (r.uniform) std::fill(d + o0, d + o1, s[o0]);
      else std::memcpy(d + o0, s + o0, static_cast<size_t>(o1 - o0) * 4);
      BlendRow(d + o1, s + o1, b - o1);
    } else {
      BlendRow(d + a, s + a, b - a);
    }
  }
}

PictureCache& PictureCache::Get() {
  static PictureCache cache;
  return cache;
}

void PictureCache::Clear() {
  lru_.clear();
  entries_.clear();
  bytes_ = 0;
}

namespace {
// Rounds to the nearest 1/steps, so maps that differ by float noise can share a key: 0.3 in 64ths
// becomes 19/64.
float Quantised(float v, float steps) { return std::round(v * steps) / steps; }

// Keys compare byte for byte, so T has to be plain data without padding.
template <class T>
void AppendBytes(std::string& s, const T& v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Whether the picture's opaque stretches hold every pixel of the canvas.
bool CoversCanvas(const Picture& pic, int x, int y, int w, int h) {
  // Comes first because it also keeps py - y inside rows in the loop below.
  if (x > 0 || y > 0 || x + pic.image.width < w || y + pic.image.height < h) return false;
  for (int py = 0; py < h; ++py) {
    const Picture::Row& r = pic.rows[static_cast<size_t>(py - y)];
    if (x + r.o0 > 0 || x + r.o1 < w) return false;
  }
  return true;
}
}  // namespace

// On false, p may be partly filled and must not be used. The scale tests are written as !(x <= y)
// so that NaN fails them.
bool PictureCache::Place(const Affine2& map, Rect bounds, Color tint, const std::string& look, Placement& p) {
  if (!(std::fabs(map.a.y) <= 1e-6f * std::fabs(map.a.x)) || !(std::fabs(map.b.x) <= 1e-6f * std::fabs(map.b.y)))
    return false;
  const float sx = Quantised(map.a.x, 65536), sy = Quantised(map.b.y, 65536);
  if (!(std::fabs(sx) > 1e-4f) || !(std::fabs(sy) > 1e-4f)) return false;
  float xa = bounds.x * sx + map.t.x, xb = (bounds.x + bounds.w) * sx + map.t.x;
  float ya = bounds.y * sy + map.t.y, yb = (bounds.y + bounds.h) * sy + map.t.y;
  // A negative scale mirrors the picture and swaps its edges.
  if (xa > xb) std::swap(xa, xb);
  if (ya > yb) std::swap(ya, yb);
  // These checks precede the casts, since converting a float outside int's range is undefined.
  if (!std::isfinite(xa) || !std::isfinite(xb) || !std::isfinite(ya) || !std::isfinite(yb)) return false;
  if (xa < -65536 || ya < -65536 || xb > 65536 || yb > 65536) return false;
  // One pixel of margin each side for the anti-aliased edge.
  p.ox = static_cast<int>(std::floor(xa)) - 1;
  p.oy = static_cast<int>(std::floor(ya)) - 1;
  // Edges at 10.3 and 20.6 give ox = 9 and w = 21 + 1 - 9 = 13, columns 9 to 21.
  p.w = static_cast<int>(std::ceil(xb)) + 1 - p.ox;
  p.h = static_cast<int>(std::ceil(yb)) + 1 - p.oy;
  if (p.w <= 0 || p.h <= 0 || p.w > 8192 || p.h > 8192 || static_cast<int64_t>(p.w) * p.h > (int64_t{16} << 20))
    return false;
  // Only the offset within the box is kept, so a move by whole pixels reuses the picture: with
  // bounds from 0, t.x of 10.25 and of 50.25 both leave 1.25.
  p.local = {{sx, 0}, {0, sy}, {Quantised(map.t.x - static_cast<float>(p.ox), 64),
                                Quantised(map.t.y - static_cast<float>(p.oy), 64)}};
  p.colour = {Clamp01(tint.r), Clamp01(tint.g), Clamp01(tint.b), 1};
  p.key = look;
  AppendBytes(p.key, p.colour);
  AppendBytes(p.key, p.local);
  AppendBytes(p.key, p.w);
  AppendBytes(p.key, p.h);
  return true;
}

// Works in peek_, leaving place_ and the recency order alone; x and y are set only when a picture
// is found.
std::shared_ptr<const Picture> PictureCache::Peek(const Affine2& map, Rect bounds, const std::string& look, Color tint,
                                                  int& x, int& y) {
  if (!Place(map, bounds, tint, look, peek_)) return nullptr;
  auto it = entries_.find(peek_.key);
  if (it == entries_.end()) return nullptr;
  x = peek_.ox;
  y = peek_.oy;
  return it->second->picture;
}

bool PictureCache::Draw(Canvas& canvas, const Affine2& map, Rect bounds, const std::string& look, const Paint& paint,
                        Color tint, std::shared_ptr<const void> keep) {
  lastCovered_ = false;
  if (!(PackPremultiplied(tint) >> 24)) return true;  // nothing to show
  // p is read again after paint returns, so paint must not call Draw on this cache, which would
  // overwrite place_.
  Placement& p = place_;
  if (!Place(map, bounds, tint, look, p)) return false;
  const int ox = p.ox, oy = p.oy, w = p.w, h = p.h;
  // Wholly outside the clip (a carousel page off screen): nothing to show, nothing to make.
  const Rect shown = canvas.clip();
  if (static_cast<float>(ox) >= shown.x + shown.w || static_cast<float>(ox + w) <= shown.x ||
      static_cast<float>(oy) >= shown.y + shown.h || static_cast<float>(oy + h) <= shown.y)
    return true;
  auto it = entries_.find(p.key);
  if (it != entries_.end()) {
    ++hits;
    lru_.splice(lru_.begin(), lru_, it->second);
  } else {
    ++misses;
    Canvas target(w, h);
    paint(target, p.local, p.colour);
    auto made = std::make_shared<Picture>(Picture{std::move(target.image()), {}, false});
    made->Measure();
    lru_.push_front(Entry{p.key, std::move(made), std::move(keep)});
    entries_.emplace(p.key, lru_.begin());
    bytes_ += static_cast<size_t>(w) * h * 4;
    while (bytes_ > byteBudget && lru_.size() > 1) {
      const Entry& old = lru_.back();
      // old refers into the list, so its size and key are read before pop_back destroys it.
      bytes_ -= old.picture->image.pixels.size() * 4;
      entries_.erase(old.key);
      lru_.pop_back();
    }
  }
  // Hit or miss, the wanted picture is now at the front, and eviction leaves the front entry in
  // place.
  const Picture& pic = *lru_.front().picture;
  BlitPicture(canvas, pic, ox, oy, Color{1, 1, 1, Clamp01(tint.a)});
  if (tint.a < 1) return true;
  const Rect clip = canvas.clip();
  // A narrower clip would leave part of the canvas untouched even under an opaque picture.
  lastCovered_ = clip.x <= 0 && clip.y <= 0 && clip.w >= static_cast<float>(canvas.width()) &&
                 clip.h >= static_cast<float>(canvas.height()) &&
                 CoversCanvas(pic, ox, oy, canvas.width(), canvas.height());
  return true;
}

bool DrawPicture(Canvas& canvas, const Sprite& sprite, const Affine2& m, Color tint) {
  if (!sprite.valid()) return false;
  const Rect tr = sprite.textureRect();
  const Image& img = *sprite.texture;
  auto near = [](float v, float w) { return std::fabs(v - w) < 1e-4f; };
  // At scale 1 on whole pixels nothing needs resampling, so no picture is kept. Coverage isn't
  // worked out on this path, hence the false.
  if (near(m.a.x, 1) && near(m.a.y, 0) && near(m.b.x, 0) && near(m.b.y, 1) && near(m.t.x, std::round(m.t.x)) &&
      near(m.t.y, std::round(m.t.y))) {
    canvas.DrawImageRegion(img, tr, m, tint);  // texel for pixel: copied as it is
    return false;
  }
  std::string look = "picture:";
  AppendBytes(look, tr);
  // The address identifies the texture only while it lives, which is why its keep handle goes to
  // Draw as well.
  AppendBytes(look, &img);
  auto paint = [&](Canvas& target, const Affine2& local, Color c) { target.DrawImageRegion(img, tr, local, c); };
  PictureCache& cache = PictureCache::Get();
  if (cache.Draw(canvas, m, {0, 0, tr.w, tr.h}, look, paint, tint, sprite.texture.keep()))
    return cache.lastCoveredCanvas();
  // Draw leaves the canvas untouched when it returns false, so the picture isn't drawn twice.
  canvas.DrawImageRegion(img, tr, m, tint);
  return false;
}

}  // namespace bf
