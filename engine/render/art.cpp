/*
 * Makes pictures from polygons and SVG files and shares them by name and size. The shape functions
 * build an outer and an inner point list and paint both on a canvas; SVG text is rasterised by
 * SDL_image and copied into the same premultiplied image type. ArtLibrary sits on top with two
 * maps: cache_ holds finished pictures, including null for failures, and later_ holds textures
 * created with a drawing function. Lookups come before any file access or drawing, so repeated
 * requests are cheap.
 */
#include "engine/render/art.h"

#include "build_info.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bf {

namespace art {

namespace {

// Moves every edge of a simple polygon inwards by d (mitred corners, limited at sharp tips).
std::vector<Vec2> Inset(const std::vector<Vec2>& pts, float d) {
  size_t n = pts.size();
  // Too few points or no width returns the outline unchanged, so callers need no special case.
  if (n < 3 || d <= 0) return pts;
  // Inward normal side depends on winding (y down image space).
  float sign = SignedArea(pts) > 0 ? 1.0f : -1.0f;
  std::vector<Vec2> out(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
    Vec2 e0 = (cur - prev).Normalized(), e1 = (next - cur).Normalized();
    Vec2 n0 = Vec2{-e0.y, e0.x} * sign, n1 = Vec2{-e1.y, e1.x} * sign;
    // The corner moves along the bisector of the two edge normals. c is the cosine between
    // bisector and normal, so d / c keeps each edge exactly d away: at a square corner c is about
    // 0.707, and for d = 2 the point moves 2.83, which is 2 along each axis. At sharp tips c nears
    // zero and the length would explode, hence the cap.
    Vec2 bis = (n0 + n1).Normalized();
    float c = Dot(bis, n1);
    float len = c > 0.25f ? d / c : d * 4;  // miter limit 4
    out[i] = cur + bis * len;
  }
  return out;
}

// Fill and inner outline of one outline shape on a fresh transparent canvas.
Image Shape(int width, int height, const std::vector<Vec2>& outer, const std::vector<Vec2>& inner,
            const ShapeStyle& style) {
  // A canvas of at least one pixel each way, so zero or negative sizes still give a valid image.
  Canvas c(std::max(1, width), std::max(1, height));
  bool outline = style.outline.a > 0 && style.outlineWidth > 0;
  if (outline) {
    // The outline is the whole outer shape in the outline colour with the fill laid over its
    // inside. When the outline is too wide to leave an inside, inner is empty and the outline
    // colour covers everything.
    c.FillPolygon(outer, style.outline);
    if (inner.size() >= 3) c.FillPolygon(inner, style.fill);
  } else {
    c.FillPolygon(outer, style.fill);
  }
  return std::move(c.image());
}

}  // namespace

std::vector<Vec2> CirclePoints(Vec2 centre, float radius, int segments) {
  return CirclePolygon(centre, radius, segments);
}

std::vector<Vec2> RoundedRectPoints(Rect r, float radius, int segmentsPerCorner) {
  // Limited to half the shorter side: a 100 x 40 box asked for radius 50 gets 20, a pill. A
  // negative radius becomes 0, which RoundedRect relies on when the outline is wider than the
  // corner radius.
  radius = std::clamp(radius, 0.0f, 0.5f * std::min(r.w, r.h));
  // Without a radius each corner would be a run of identical points, so the four plain corners are
  // returned.
  if (radius <= 0.01f) return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  // Larger corners get more segments: radius 12 gives 7.2, rounded up to 8, while tiny ones still
  // get 3.
  int n = segmentsPerCorner > 0 ? segmentsPerCorner : std::clamp(static_cast<int>(std::ceil(radius * 0.6f)), 3, 48);
  std::vector<Vec2> pts;
  pts.reserve(4 * (n + 1));
  // Corner centres clockwise on screen from the top left; angles in y-down space.
  Vec2 c[4] = {{r.x + radius, r.y + radius}, {r.x + r.w - radius, r.y + radius},
               {r.x + r.w - radius, r.y + r.h - radius}, {r.x + radius, r.y + r.h - radius}};
  // With y down, pi points left and 1.5 pi points up, so the first arc runs from the left side to
  // the top. Both ends of each arc are included, and the straight sides form between consecutive
  // arcs.
  float start[4] = {kPi, 1.5f * kPi, 0, 0.5f * kPi};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= n; ++i) {
      float a = start[k] + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(n);
      pts.push_back({c[k].x + radius * std::cos(a), c[k].y + radius * std::sin(a)});
    }
  return pts;
}

std::vector<Vec2> StarPoints(Vec2 centre, float outer, float inner, int points) {
  points = std::max(2, points);
  std::vector<Vec2> pts;
  // Even steps are tips and odd ones notches, pi / points apart: five points give ten vertices at
  // 36 degree steps.
  for (int i = 0; i < points * 2; ++i) {
    float r = i % 2 == 0 ? outer : inner;
    float a = -0.5f * kPi + kPi * static_cast<float>(i) / static_cast<float>(points);  // first tip up
    pts.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return pts;
}

Image RoundedRect(int width, int height, float radius, const ShapeStyle& style) {
  Rect r{0, 0, static_cast<float>(width), static_cast<float>(height)};
  float w = std::max(0.0f, style.outlineWidth);
  // The inner box shrinks by w on each side and its radius by the same w, so the band is equally
  // wide around the corners. A 100 x 60 box with radius 12 and outline 3 gets a 94 x 54 inside
  // with radius 9.
  Rect in{w, w, r.w - 2 * w, r.h - 2 * w};
  auto inner = in.w > 0 && in.h > 0 ? RoundedRectPoints(in, radius - w) : std::vector<Vec2>{};
  return Shape(width, height, RoundedRectPoints(r, radius), inner, style);
}

Image Circle(int diameter, const ShapeStyle& style) {
  float r = 0.5f * static_cast<float>(diameter);
  float w = std::max(0.0f, style.outlineWidth);
  // An outline as wide as the radius leaves no inside, and Shape then paints the disc in the
  // outline colour.
  auto inner = r - w > 0 ? CirclePoints({r, r}, r - w) : std::vector<Vec2>{};
  return Shape(diameter, diameter, CirclePoints({r, r}, r), inner, style);
}

Image Star(int size, int points, float innerRatio, const ShapeStyle& style) {
  float r = 0.5f * static_cast<float>(size);
  // The ratio is clamped so notches neither collapse into the centre nor pass the tips. The inside
  // comes from Inset and not from a smaller star, since scaling would make the outline uneven
  // along the edges.
  auto outer = StarPoints({r, r}, r, r * std::clamp(innerRatio, 0.05f, 1.0f), points);
  return Shape(size, size, outer, Inset(outer, style.outlineWidth), style);
}

Image Polygon(int width, int height, std::span<const Vec2> unitPoints, const ShapeStyle& style) {
  std::vector<Vec2> pts;
  for (Vec2 p : unitPoints) pts.push_back({p.x * static_cast<float>(width), p.y * static_cast<float>(height)});
  // Fewer than three points enclose nothing; the caller still gets an image of the requested size.
  if (pts.size() < 3) return MakeImage(std::max(1, width), std::max(1, height));
  return Shape(width, height, pts, Inset(pts, style.outlineWidth), style);
}

Image Gradient(int width, int height, Color from, Color to, bool vertical) {
  Canvas c(std::max(1, width), std::max(1, height));
  float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
  // The start colour lies on the top edge when vertical, else on the left edge, and the gradient
  // spans the full canvas.
  Paint p = vertical ? Paint::LinearGradient({0, 0}, from, {0, h}, to) : Paint::LinearGradient({0, 0}, from, {w, 0}, to);
  std::vector<Vec2> all{{0, 0}, {w, 0}, {w, h}, {0, h}};
  c.FillPolygon(all, p);
  return std::move(c.image());
}

std::optional<Image> RasterizeSvg(const std::string& svgText, int width, int height) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "art: bad SVG size %dx%d\n", width, height);
    return std::nullopt;
  }
  if (svgText.find("<svg") == std::string::npos) {
    std::fprintf(stderr, "art: not an SVG text\n");
    return std::nullopt;
  }
  // SDL reads straight from the string without copying it, so svgText must stay alive until the
  // stream is closed. The sized SVG loader does not close the stream itself, hence the close below
  // on success and failure alike.
  SDL_RWops* rw = SDL_RWFromConstMem(svgText.data(), static_cast<int>(svgText.size()));
  SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!raw || raw->w <= 0 || raw->h <= 0) {
    std::fprintf(stderr, "art: cannot rasterise SVG: %s\n", raw ? "empty picture" : IMG_GetError());
    if (raw) SDL_FreeSurface(raw);
    return std::nullopt;
  }
  // One fixed 32-bit layout lets the copy below read pixels as uint32_t whatever format the loader
  // chose.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  if (!s) {
    std::fprintf(stderr, "art: cannot convert SVG picture: %s\n", SDL_GetError());
    return std::nullopt;
  }
  // The picture keeps its aspect inside width x height: centre it there.
  Image img = MakeImage(width, height);
  // A 100 x 50 result in a 100 x 100 request gives oy = 25, leaving equal margins above and below.
  // The range checks in the loops guard against a result larger than the request, where the
  // offsets turn negative.
  int ox = (width - s->w) / 2, oy = (height - s->h) / 2;
  for (int y = 0; y < s->h; ++y) {
    if (oy + y < 0 || oy + y >= height) continue;
    // pitch is the row length in bytes and may include padding, so the step is taken in bytes
    // before the cast.
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if (ox + x < 0 || ox + x >= width) continue;
      img.At(ox + x, oy + y) = PremultiplyPixel(row[x]);
    }
  }
  SDL_FreeSurface(s);
  return img;
}

std::optional<Image> RasterizeSvgFile(const std::string& path, int width, int height) {
  std::error_code ec;
  // On an error file_size returns the largest possible value, which also exceeds the limit, so a
  // file that vanishes between the two checks is refused.
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kArtFileLimit || ec) {
    std::fprintf(stderr, "art: %s is not a regular file of at most 4 MiB\n", path.c_str());
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "art: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  auto img = RasterizeSvg(ss.str(), width, height);
  // RasterizeSvg has already printed the reason but does not know the file; this line adds the
  // path.
  if (!img) std::fprintf(stderr, "art: %s is not a usable SVG\n", path.c_str());
  return img;
}

}  // namespace art

namespace {

bool IsDir(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

// The content folder: the one named by BRIMFUL_CONTENT_DIR; else an installed game's
// share/brimful beside its bin/; else content/ up from the program (build trees); else the
// working folder's.
std::string FindArtDir() {
  // Taken without checking that the folder exists: a wrong value shows up as missing pictures,
  // with no fall back to the other places.
  if (const char* env = std::getenv("BRIMFUL_CONTENT_DIR"); env && *env) return (std::filesystem::path(env) / "art").string();
  if (char* base = SDL_GetBasePath()) {
    std::filesystem::path p(base);
    SDL_free(base);
    if (IsDir(p / BF_BIN_TO_DATA / "art")) return (p / BF_BIN_TO_DATA / "art").lexically_normal().string();
    // SDL's base path ends in a separator, so the first parent_path merely strips it. From
    // "/a/b/c/" the four tries are "/a/b/c/", "/a/b/c", "/a/b" and "/a".
    for (int i = 0; i < 4 && !p.empty(); ++i, p = p.parent_path())
      if (IsDir(p / "content/art")) return (p / "content/art").string();
  }
  return "content/art";
}

// Names are plain file stems: nothing that climbs out of the art folder.
bool SafeName(const std::string& n) {
  // Separators are outside the accepted set, and ".." is refused although single dots are allowed,
  // so "icon.v2" passes and "a..b" does not.
  if (n.empty() || n.size() > 128) return false;
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return n.find("..") == std::string::npos;
}

}  // namespace

ArtLibrary& ArtLibrary::Get() {
  // The folder is searched for once, on the first call; later changes to the environment have no
  // effect.
  static ArtLibrary lib(FindArtDir());
  return lib;
}

ArtLibrary::ArtLibrary(std::string artDir) : dir_(std::move(artDir)) {}

// A null img is stored as well and marks a failure, so a caller that finds an entry must expect
// null.
std::shared_ptr<const Image> ArtLibrary::Remember(const Key& k, std::shared_ptr<const Image> img) {
  // A small cache: when full, start again (pictures still in use stay alive in their users).
  if (cache_.size() >= cacheLimit) cache_.clear();
  cache_[k] = img;
  return img;
}

// Returns the file's path, or "" when the name or file will not do. reported_ is keyed by name
// alone, so asking for one missing picture in many sizes prints one message.
std::string ArtLibrary::UsableFile(const std::string& name) {
  if (!SafeName(name)) {
    if (!reported_[name]) std::fprintf(stderr, "art: bad picture name '%s'\n", name.c_str());
    reported_[name] = true;
    return "";
  }
  std::string path = (std::filesystem::path(dir_) / (name + ".svg")).string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (!reported_[name]) std::fprintf(stderr, "art: missing picture %s\n", path.c_str());
    reported_[name] = true;
    return "";
  }
  return path;
}

std::shared_ptr<const Image> ArtLibrary::Svg(const std::string& name, int width, int height) {
  Key k{"svg:" + name, width, height};
  // A hit may be a remembered failure: a file repaired on disk stays null at this size until the
  // cache is emptied.
  if (auto it = cache_.find(k); it != cache_.end()) return it->second;
  const std::string path = UsableFile(name);
  // A missing file is remembered, but a malformed name is not: UsableFile turns it away again
  // without touching the disk.
  if (path.empty()) return SafeName(name) ? Remember(k, nullptr) : nullptr;
  auto img = art::RasterizeSvgFile(path, width, height);
  if (!img) {
    reported_[name] = true;
    return Remember(k, nullptr);  // broken files are not read again every frame
  }
  return Remember(k, std::make_shared<const Image>(std::move(*img)));
}

Texture ArtLibrary::SvgLater(const std::string& name, int width, int height) {
  Key k{"svg:" + name, width, height};
  // A null entry is skipped here, since this function answers failures with an empty texture from
  // later_.
  if (auto it = cache_.find(k); it != cache_.end() && it->second) return it->second;
  if (auto it = later_.find(k); it != later_.end()) return it->second;
  if (later_.size() >= cacheLimit) later_.clear();
  std::string path = UsableFile(name);
  std::error_code ec;
  // Checked before the texture is made, so an oversized file yields an empty texture at once.
  if (!path.empty() && std::filesystem::file_size(path, ec) > art::kArtFileLimit) {
    std::fprintf(stderr, "art: %s is not a regular file of at most 4 MiB\n", path.c_str());
    reported_[name] = true;
    path.clear();
  }
  // The empty texture is stored too, which spares later calls the file checks.
  if (path.empty() || width <= 0 || height <= 0) return later_[k] = Texture();
  // A file that will not draw says so (RasterizeSvgFile) and shows clear.
  return later_[k] = Texture::Later(width, height, [path, width, height] {
    // The function holds its own copies and no reference to the library, so it stays valid after
    // later_ is cleared. Its fallback has the promised width and height.
    auto img = art::RasterizeSvgFile(path, width, height);
    return img ? std::move(*img) : MakeImage(width, height);
  }, name);
}

std::shared_ptr<const Image> ArtLibrary::Shape(const std::string& name, int width, int height,
                                               const std::function<Image()>& make) {
  // The prefix keeps a drawn shape apart from an SVG file of the same name. make is not part of
  // the key: the first picture made answers for that name and size, so a different drawing needs a
  // different name.
  Key k{"shape:" + name, width, height};
  if (auto it = cache_.find(k); it != cache_.end()) return it->second;
  // A shape already requested through ShapeLater is taken from its texture and entered in cache_,
  // without calling make.
  if (auto it = later_.find(k); it != later_.end()) return Remember(k, it->second.image());
  // With an empty make the call is a pure lookup, and the miss is not remembered, so a later call
  // can still supply the drawing.
  if (!make) return nullptr;
  return Remember(k, std::make_shared<const Image>(make()));
}

Texture ArtLibrary::ShapeLater(const std::string& name, int width, int height, std::function<Image()> make) {
  Key k{"shape:" + name, width, height};
  // A finished picture wins over a pending texture; make is moved from once both lookups miss.
  if (auto it = cache_.find(k); it != cache_.end()) return it->second;
  if (auto it = later_.find(k); it != later_.end()) return it->second;
  if (!make) return {};
  if (later_.size() >= cacheLimit) later_.clear();  // as the drawn ones: pictures in use live on
  return later_[k] = Texture::Later(width, height, std::move(make), name);
}

}  // namespace bf
