/*
 * Finds font files, opens a face per pixel size and style, and turns UTF-8 text into white
 * coverage pictures that DrawText tints at an anchor. Render looks in its cache first, then asks
 * FaceFor for a face, opened where possible from bytes that FileBytes has read; Measure and
 * LineHeight use the same faces without rasterising. The cache is a map plus a recency list, which
 * must change together with the byte total. Faces need both the stored file bytes and the started
 * library, so those have to outlive them.
 */
#include "engine/render/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace bf {

// Owns one opened SDL_ttf font. Closing it needs the library still running.
struct Fonts::Face {
  TTF_Font* font = nullptr;
  ~Face() {
    if (font) TTF_CloseFont(font);
  }
};

namespace {

size_t PictureBytes(const TextImage& t) { return t.image ? t.image->pixels.size() * sizeof(uint32_t) : 0; }

// Returns at least one line, so callers may subtract 1 from the size. "a\r\nb\n" gives "a", "b"
// and an empty last line, which still takes up height.
std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = s.find('\n', start);
    std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// The error_code overload turns a missing path or a refused folder into false where the plain one
// would throw.
bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// A search below root for the file, a few folders deep.
std::string FindBelow(const std::filesystem::path& root, const std::string& fileName) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) return {};
  std::filesystem::recursive_directory_iterator it(
      root, std::filesystem::directory_options::skip_permission_denied, ec);
  for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Entries directly in root have depth 0, so root/a/b/c/d/x.ttf at depth 4 is still looked at;
    // those at depth 5 are skipped and not entered.
    if (it.depth() > 4) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().filename() == fileName && IsFile(it->path())) return it->path().string();
  }
  return {};
}

// Counted by the library: each Fonts starts it once and quits once.
bool InitTtf() {
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "font: cannot start the font library: %s\n", TTF_GetError());
    return false;
  }
  return true;
}

}  // namespace

Vec2 AnchorFraction(TextAnchor a) {
  // Relies on the enum running row by row, three to a row: LowerCenter is 7, so 7 % 3 = 1 gives x
  // 0.5 and 7 / 3 = 2 gives y 1.
  int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

// Goes from cheap to costly: exact paths in the override, system and user folders, and only then
// the recursive walks. The first match wins, so BRIMFUL_FONT_DIR beats an installed copy; that
// folder is checked at its top level only.
std::string Fonts::FindFontFile(const std::string& fileName) {
  std::vector<std::filesystem::path> dirs;
  if (const char* env = std::getenv("BRIMFUL_FONT_DIR"); env && *env) dirs.emplace_back(env);
  dirs.insert(dirs.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                           "/usr/share/fonts/dejavu", "/usr/share/fonts/dejavu-sans-fonts",
                           "/usr/share/fonts/truetype", "/usr/local/share/fonts"});
  std::vector<std::filesystem::path> userDirs;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) userDirs.emplace_back(std::filesystem::path(xdg) / "fonts");
  if (const char* home = std::getenv("HOME"); home && *home) {
    userDirs.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    userDirs.emplace_back(std::filesystem::path(home) / ".fonts");
  }
  for (const auto& d : dirs)
    if (IsFile(d / fileName)) return (d / fileName).string();
  for (const auto& d : userDirs)
    if (IsFile(d / fileName)) return (d / fileName).string();
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"})
    if (std::string found = FindBelow(root, fileName); !found.empty()) return found;
  for (const auto& d : userDirs)
    if (std::string found = FindBelow(d, fileName); !found.empty()) return found;
  return {};
}

Fonts& Fonts::Get() {
  static Fonts fonts = [] {
    std::string regular = FindFontFile("DejaVuSans.ttf");
    std::string bold = FindFontFile("DejaVuSans-Bold.ttf");
    if (regular.empty())
      std::fprintf(stderr,
                   "font: DejaVuSans.ttf not found (install fonts-dejavu-core or set "
                   "BRIMFUL_FONT_DIR); texts will not be drawn\n");
    return Fonts(regular, bold);
  }();
  return fonts;
}

Fonts::Fonts(std::string regularPath, std::string boldPath) {
  paths_[0] = std::move(regularPath);
  paths_[1] = std::move(boldPath);
  ttfStarted_ = InitTtf();
  // With no library the paths are emptied, so FaceFor has no file to open and makes no TTF call.
  if (!ttfStarted_) paths_[0].clear(), paths_[1].clear();
}

Fonts::~Fonts() {
  cache_.clear();
  // Closes the fonts while the library is still up; left to the member destructors, TTF_CloseFont
  // would run after TTF_Quit.
  faces_.clear();
  if (ttfStarted_) TTF_Quit();
}

bool Fonts::available() const { return !paths_[0].empty() && IsFile(paths_[0]); }

const std::string& Fonts::path(FontStyle style) const { return paths_[style == FontStyle::Bold ? 1 : 0]; }

// Reads a file once and returns a reference that stays good as the map grows, since std::map nodes
// don't move. The entry is made before the read, so a failure leaves an empty vector that is not
// tried again; FaceFor then opens the file by name.
const std::vector<char>& Fonts::FileBytes(const std::string& file) {
  auto [it, added] = bytes_.try_emplace(file);
  if (!added) return it->second;
  // A font is a few hundred KB; anything past this is no font file (it opens the old way).
  constexpr std::uintmax_t kFontFileLimit = 64u << 20;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size == 0 || size > kFontFileLimit) return it->second;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes(static_cast<size_t>(size));
  if (in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) it->second = std::move(bytes);
  return it->second;
}

// Opens a face at first use and keeps it by size and style. Callers clamp the size first. The
// pointer belongs to faces_ and is null when no font opens.
Fonts::Face* Fonts::FaceFor(int pixelSize, FontStyle style) {
  int s = style == FontStyle::Bold ? 1 : 0;
  auto key = std::make_pair(pixelSize, s);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
  // Bold without its own file: the regular face emboldened.
  const std::string& file = !paths_[s].empty() ? paths_[s] : paths_[0];
  auto face = std::make_unique<Face>();
  if (!file.empty()) {
    // Every size opens from the file's bytes read once: no reading and seeking per size.
    const std::vector<char>& bytes = FileBytes(file);
    // SDL reads from this memory for as long as the font is open, so the vector must not change
    // before the face is closed. The 1 passed to TTF_OpenFontRW hands rw over to be closed with
    // the font.
    SDL_RWops* rw = bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    face->font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : TTF_OpenFont(file.c_str(), pixelSize);
  }
  if (!face->font) {
    if (!warned_[s])
      std::fprintf(stderr, "font: cannot open '%s': %s; texts will not be drawn\n",
                   file.empty() ? "(none found)" : file.c_str(), file.empty() ? "no font" : TTF_GetError());
    warned_[s] = true;
    // A null entry remembers the failure, so later calls with this key return at the lookup above.
    faces_[key] = nullptr;
    return nullptr;
  }
  // The style is set on the face itself, which is why bold needs its own key even when it shares
  // the regular file.
  if (s == 1 && paths_[1].empty()) TTF_SetFontStyle(face->font, TTF_STYLE_BOLD);
  Face* raw = face.get();
  faces_[key] = std::move(face);
  return raw;
}

int Fonts::LineHeight(int pixelSize, FontStyle style) {
  Face* f = FaceFor(std::clamp(pixelSize, 1, 512), style);
  return f ? TTF_FontLineSkip(f->font) : 0;
}

Vec2 Fonts::Measure(const std::string& utf8, int pixelSize, FontStyle style) {
  if (utf8.empty()) return {};
  Face* f = FaceFor(std::clamp(pixelSize, 1, 512), style);
  if (!f) return {};
  auto lines = SplitLines(utf8);
  int w = 0;
  for (const auto& line : lines) {
    int lw = 0, lh = 0;
    if (!line.empty() && TTF_SizeUTF8(f->font, line.c_str(), &lw, &lh) == 0) w = std::max(w, lw);
  }
  // The last line takes its full height, those before it one skip each: 3 lines at skip 20 and
  // height 24 give 64. Render uses the same sum, so change both together.
  int h = TTF_FontLineSkip(f->font) * static_cast<int>(lines.size() - 1) + TTF_FontHeight(f->font);
  return {static_cast<float>(w), static_cast<float>(h)};
}

TextImage Fonts::Render(const std::string& utf8, int pixelSize, FontStyle style, TextAlignment align) {
  if (utf8.empty()) return {};
  pixelSize = std::clamp(pixelSize, 1, 512);
  // Alignment makes no difference to a single line, so it goes in as 0 and the alignments share
  // one picture.
  Key key{utf8, pixelSize, static_cast<int>(style), utf8.find('\n') == std::string::npos ? 0 : static_cast<int>(align)};
  if (auto it = cache_.find(key); it != cache_.end()) {
    // splice moves the node without invalidating the iterator stored in cache_.
    lru_.splice(lru_.begin(), lru_, it->second.second);
    return it->second.first;
  }
  Face* f = FaceFor(pixelSize, style);
  if (!f) return {};
  auto lines = SplitLines(utf8);
  int skip = TTF_FontLineSkip(f->font), height = TTF_FontHeight(f->font);
  std::vector<SDL_Surface*> surfaces;
  int w = 0;
  for (const auto& line : lines) {
    SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(f->font, line.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* c = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    // Null is pushed for a blank or failed line too, so that the index still gives the line's
    // vertical place.
    surfaces.push_back(c);
    if (c) w = std::max(w, c->w);
  }
  TextImage out;
  out.lineHeight = skip;
  out.ascent = TTF_FontAscent(f->font);
  out.lines = static_cast<int>(lines.size());
  int h = skip * (out.lines - 1) + height;
  if (w > 0 && h > 0) {
    auto img = std::make_shared<Image>(MakeImage(w, h));
    for (size_t i = 0; i < surfaces.size(); ++i) {
      SDL_Surface* s = surfaces[i];
      if (!s) continue;
      // In a block 100 wide, a line of 40 starts at 30 when centred and at 60 when right aligned.
      int ox = align == TextAlignment::Left ? 0 : align == TextAlignment::Center ? (w - s->w) / 2 : w - s->w;
      int oy = static_cast<int>(i) * skip;
      for (int y = 0; y < s->h && oy + y < h; ++y) {
        // pitch counts bytes and may include padding, so rows are stepped as bytes before the
        // cast.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < s->w && ox + x < w; ++x) {
          uint32_t a = row[x] >> 24;  // white glyphs: coverage is all there is
          if (!a) continue;
          uint32_t& d = img->At(ox + x, oy + y);
          uint32_t prev = d >> 24;
          a = std::max(a, prev);  // lines may overlap by a pixel
          // White premultiplied by its coverage has the same value in all four channels: 0x80 is
          // stored as 0x80808080.
          d = a | (a << 8) | (a << 16) | (a << 24);
        }
      }
    }
    out.image = std::move(img);
  }
  for (SDL_Surface* s : surfaces)
    if (s) SDL_FreeSurface(s);
  // The list comes first, as the cache entry stores an iterator to this node.
  lru_.push_front(key);
  cache_[key] = {out, lru_.begin()};
  cacheBytes_ += PictureBytes(out);
  // The newest text stays, whatever its size.
  while ((cache_.size() > cacheLimit || cacheBytes_ > cacheByteLimit) && lru_.size() > 1) {
    // The bytes come off while the entry can still be read. Images are shared, so a TextImage a
    // caller still holds keeps its picture.
    auto old = cache_.find(lru_.back());
    cacheBytes_ -= PictureBytes(old->second.first);
    cache_.erase(old);
    lru_.pop_back();
  }
  return out;
}

// Opened faces and file bytes stay, so the next Render need not open them again.
void Fonts::ClearCache() {
  cache_.clear();
  lru_.clear();
  cacheBytes_ = 0;
}

void DrawText(Canvas& canvas, const TextImage& text, Vec2 pos, TextAnchor anchor, Color color) {
  if (text.Empty()) return;
  Vec2 f = AnchorFraction(anchor);
  Vec2 topLeft{pos.x - f.x * static_cast<float>(text.image->width), pos.y - f.y * static_cast<float>(text.image->height)};
  // Rounding keeps glyph pixels on canvas pixels: a picture 31 wide centred at x = 100 starts at
  // 84.5, which becomes 85.
  canvas.DrawImage(*text.image, Affine2{{1, 0}, {0, 1}, {std::round(topLeft.x), std::round(topLeft.y)}}, color);
}

}  // namespace bf
