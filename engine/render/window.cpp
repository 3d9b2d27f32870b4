/*
 * Shows a canvas in an SDL window and turns SDL input into events whose positions are canvas
 * pixels, y up from the bottom left. Open settles on one way to present, the window's own surface
 * or an SDL renderer with a streaming texture, and Present follows it until Close. The surface
 * path copies just the damaged rows while the surface still holds the last frame; the renderer
 * path uploads the whole canvas. RefreshSize keeps the window and pixel sizes that event positions
 * are scaled by, so PollEvents calls it when the size changes.
 */
#include "engine/render/window.h"

#include <unistd.h>

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace bf {

namespace {
SDL_Window* Win(void* p) { return static_cast<SDL_Window*>(p); }
SDL_Renderer* Ren(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Texture* Tex(void* p) { return static_cast<SDL_Texture*>(p); }
}  // namespace

Window::~Window() { Close(); }

namespace {

// A GPU the accelerated renderer could use: without a render node there is none, and SDL
// would only find software GL.
bool HasGpuDevice() {
  // Tests only that a node exists, not that it can be opened; Open still handles a renderer that
  // fails or turns out to be software.
  for (const char* node : {"/dev/dri/renderD128", "/dev/dri/card0", "/dev/dri/card1"})
    if (access(node, F_OK) == 0) return true;
  return false;
}

// Whether the current GL context draws in software (llvmpipe and its kin).
bool SoftwareGl() {
  using GetString = const unsigned char* (*)(unsigned int);
  // Asked through SDL, and only meaningful once a GL renderer has made its context current. With
  // no context or no name the answer is false, which keeps the renderer.
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get || !SDL_GL_GetCurrentContext()) return false;
  const unsigned char* name = get(0x1F01);  // GL_RENDERER
  if (!name) return false;
  std::string s(reinterpret_cast<const char*>(name));
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software"})
    if (s.find(soft) != std::string::npos) return true;
  return false;
}

// Gives "surface", "renderer" or an empty string; empty means Open decides by itself, both when
// the variable is unset and when its value is unknown.
std::string PresentChoice() {
  const char* v = std::getenv("BRIMFUL_PRESENT");
  std::string s = v ? v : "";
  if (!s.empty() && s != "surface" && s != "renderer") {
    std::fprintf(stderr, "window: BRIMFUL_PRESENT is 'surface' or 'renderer', not '%s'; choosing for this machine\n",
                 s.c_str());
    s.clear();
  }
  return s;
}

}  // namespace

bool Window::Open(const std::string& title, int width, int height) {
  // A second Open keeps the existing window and ignores the new title and size.
  if (window_) return true;
  // The window's surface goes to X directly, never through a GL texture of SDL's own.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    // The game reads no typed text, so X's input method need not read the locale's compose
    // table (a tenth of a start); a table the player names is still read. Only while video
    // starts: programs started later keep theirs.
    const bool ownCompose = !std::getenv("XCOMPOSEFILE");
    if (ownCompose) setenv("XCOMPOSEFILE", "/dev/null", 1);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (ownCompose) unsetenv("XCOMPOSEFILE");
    if (!started) {
      std::fprintf(stderr, "window: cannot start video: %s\n", SDL_GetError());
      return false;
    }
    // Remembered so that Close shuts video down only if this window started it.
    ownsSdl_ = true;
  }
  // Touches arrive as finger events only; the mouse only as mouse events.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width > 0 ? width : 540, height > 0 ? height : 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    std::fprintf(stderr, "window: cannot open a window: %s\n", SDL_GetError());
    Close();
    return false;
  }
  // Stored before any renderer is tried, because OpenRenderer reads it and Close needs it to
  // destroy the window on failure.
  window_ = w;
  const std::string choice = PresentChoice();
  bool ready = false;
  // A forced "renderer" is taken without the software check; an automatic choice needs a GPU node
  // first and then has to pass SoftwareGl; "surface" skips this step.
  if (choice == "renderer" || (choice.empty() && HasGpuDevice())) {
    ready = OpenRenderer(true);
    if (ready && choice.empty() && SoftwareGl()) {
      // Software GL presents slower than the whole frame draws: the surface instead.
      SDL_DestroyRenderer(Ren(renderer_));
      // The renderer has to be gone before the surface is asked for, as SDL does not allow both on
      // one window, and the null keeps Close from destroying it twice.
      renderer_ = nullptr;
      ready = false;
    }
  }
  if (!ready && choice != "renderer") {
    surface_ = SDL_GetWindowSurface(w) != nullptr;
    ready = surface_;
  }
  // Last resort whatever was chosen: even with "surface" asked for, a renderer is tried before
  // giving up, accelerated first and then software.
  if (!ready) ready = OpenRenderer(true) || OpenRenderer(false);
  if (!ready) {
    std::fprintf(stderr, "window: cannot draw into the window: %s\n", SDL_GetError());
    Close();
    return false;
  }
  RefreshSize();
  return true;
}

// Leaves renderer_ null on failure, so another attempt can follow. The accelerated one waits for
// the display's refresh when presenting; the software one does not ask for that.
bool Window::OpenRenderer(bool accelerated) {
  SDL_Renderer* r = SDL_CreateRenderer(Win(window_), -1,
                                       accelerated ? SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC
                                                   : SDL_RENDERER_SOFTWARE);
  renderer_ = r;
  return r != nullptr;
}

std::string Window::presentPath() const {
  if (surface_) return "window surface";
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(Ren(renderer_), &info) == 0) return std::string("renderer ") + info.name;
  return "none";
}

// Also serves a half-finished Open and repeated calls, since each handle is tested and then
// nulled. The texture goes before the renderer that owns it, and the renderer before its window.
// The window surface belongs to SDL and is only forgotten.
void Window::Close() {
  if (texture_) SDL_DestroyTexture(Tex(texture_));
  if (renderer_) SDL_DestroyRenderer(Ren(renderer_));
  if (window_) SDL_DestroyWindow(Win(window_));
  texture_ = renderer_ = window_ = nullptr;
  surface_ = false;
  shownSurface_ = nullptr;
  texW_ = texH_ = 0;
  fingers_.clear();
  mouseDown_ = false;
  if (ownsSdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  ownsSdl_ = false;
}

void Window::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(Win(window_), title.c_str());
}

// Reads two sizes: window units, in which SDL gives mouse positions, and real pixels, which are
// larger on HiDPI screens. Without a renderer, or if it cannot tell, the window itself is asked
// for the pixels.
void Window::RefreshSize() {
  if (!window_) return;
  SDL_GetWindowSize(Win(window_), &winW_, &winH_);
  if (!renderer_ || SDL_GetRendererOutputSize(Ren(renderer_), &width_, &height_) != 0)
    SDL_GetWindowSizeInPixels(Win(window_), &width_, &height_);
  if (width_ < 1) width_ = 1;
  if (height_ < 1) height_ = 1;
}

Vec2 Window::FromWindowPoint(int x, int y) const {
  // Window coordinates to canvas pixels (HiDPI doubles them), then flipped to bottom left.
  float sx = winW_ > 0 ? static_cast<float>(width_) / static_cast<float>(winW_) : 1.0f;
  float sy = winH_ > 0 ? static_cast<float>(height_) / static_cast<float>(winH_) : 1.0f;
  // In a 540x960 window of 1080x1920 pixels both scales are 2, so the point (270, 240) becomes
  // (540, 1920 - 480) = (540, 1440).
  return {static_cast<float>(x) * sx, static_cast<float>(height_) - static_cast<float>(y) * sy};
}

int Window::FingerFor(int64_t sdlFinger, bool create) {
  if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The smallest id from 1 not in use: fingers are numbered as they touch, mouse is 0.
  int id = 1;
  // The scan starts over after each clash because the map is keyed by SDL's finger, not by id.
  // With 1 and 3 in use it stops at 2.
  for (bool used = true; used; ) {
    used = false;
    for (auto& [k, v] : fingers_)
      if (v == id) { used = true; ++id; break; }
  }
  fingers_[sdlFinger] = id;
  return id;
}

std::vector<WindowEvent> Window::PollEvents() {
  std::vector<WindowEvent> out;
  if (!window_) return out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowEvent we;
    switch (e.type) {
      case SDL_QUIT:
        we.kind = WindowEvent::Quit;
        out.push_back(we);
        break;
      case SDL_WINDOWEVENT:
        // Damage records only what the canvas wrote, not what the screen lost, so the next Present
        // must send the whole frame.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
          exposed_ = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          shownSurface_ = nullptr;  // a new surface that shows nothing yet
          int ow = width_, oh = height_;
          RefreshSize();
          // SDL can send both size events for one resize; the second finds the size unchanged and
          // reports nothing.
          if (ow != width_ || oh != height_) {
            we.kind = WindowEvent::Resize;
            we.width = width_;
            we.height = height_;
            out.push_back(we);
          }
        }
        break;
      case SDL_KEYDOWN:
        // A held key gives one event, at the first press.
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
          we.kind = WindowEvent::Back;
        } else {
          we.kind = WindowEvent::Key;
          we.key = SDL_GetKeyName(e.key.keysym.sym);
          for (char& c : we.key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        out.push_back(we);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events made up from touches are dropped here as well, or one tap would count as
        // both a finger and a mouse press.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = true;
        SDL_CaptureMouse(SDL_TRUE);  // the release outside the window still arrives
        we.kind = WindowEvent::PointerDown;
        we.position = FromWindowPoint(e.button.x, e.button.y);
        out.push_back(we);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // Motion is reported with the button up too, so a caller that wants drags must follow the
        // press itself.
        we.kind = WindowEvent::PointerMove;
        we.position = FromWindowPoint(e.motion.x, e.motion.y);
        out.push_back(we);
        break;
      case SDL_MOUSEBUTTONUP:
        // A release counts only after a press seen here, so mouse downs and ups stay paired.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        SDL_CaptureMouse(SDL_FALSE);
        we.kind = WindowEvent::PointerUp;
        we.position = FromWindowPoint(e.button.x, e.button.y);
        out.push_back(we);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        bool down = e.type == SDL_FINGERDOWN;
        // Only a touch going down may be given an id; motion and release must find theirs.
        int id = FingerFor(static_cast<int64_t>(e.tfinger.fingerId), down);
        if (id < 0) break;  // motion of a finger that went down before the window saw it
        we.kind = down ? WindowEvent::PointerDown : e.type == SDL_FINGERUP ? WindowEvent::PointerUp
                                                                           : WindowEvent::PointerMove;
        we.fingerId = id;
        // Touch positions are 0..1 of the window.
        we.position = {e.tfinger.x * static_cast<float>(width_), (1.0f - e.tfinger.y) * static_cast<float>(height_)};
        // The event already holds the id, so the number is freed for the next touch.
        if (e.type == SDL_FINGERUP) fingers_.erase(static_cast<int64_t>(e.tfinger.fingerId));
        out.push_back(we);
        break;
      }
      default:
        break;
    }
  }
  return out;
}

// The damage is reset once the frame has been handed on, so the next call sees only what was
// written since. An empty canvas returns early and keeps its record and the exposed flag.
void Window::Present(Canvas& canvas) {
  RowDamage& changed = canvas.damage(Canvas::Reader::Screen);
  if (canvas.width() <= 0 || canvas.height() <= 0) return;
  const bool whole = exposed_;
  exposed_ = false;
  presented_ = 0;
  if (surface_) PresentToSurface(canvas, whole ? nullptr : &changed);
  else if (renderer_) PresentWithRenderer(canvas);
  changed.Reset(canvas.height());
}

namespace {

// Canvas rows (bytes R, G, B, A) into rows whose 32-bit pixels hold B, G, R, A: red and
// blue change places, nothing else moves.
void SwapRedBlue(const uint32_t* src, uint32_t* dst, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i ga = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), lo = _mm_set1_epi32(0xFF);
  // Four pixels at a time, with unaligned access because a changed span can start at any column.
  // The loop below takes the remainder, or the whole row without SSE2.
  for (; i + 4 <= n; i += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i q = _mm_or_si128(_mm_and_si128(p, ga),
                             _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, lo), 16),
                                          _mm_and_si128(_mm_srli_epi32(p, 16), lo)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), q);
  }
#endif
  for (; i < n; ++i) {
    uint32_t p = src[i];
    // For example 0x44332211 (R 11, G 22, B 33, A 44) becomes 0x44112233.
    dst[i] = (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF);
  }
}

}  // namespace

namespace {

// The written rows as bands to send: runs of rows with little clean between them, each as
// wide as its widest row. Too many bands become one.
std::vector<SDL_Rect> ChangedBands(const RowDamage& d) {
  constexpr int kGap = 8, kMost = 48;
  std::vector<SDL_Rect> bands;
  int clean = 0;
  for (int y = d.top(); y < d.bottom(); ++y) {
    const auto [x0, x1] = d.Row(y);
    if (x1 <= x0) {
      ++clean;
      continue;
    }
    // Rows 10 and 15 have four clean rows between them and share one band, y 10 and height 6; rows
    // 10 and 19 have eight and start separate bands.
    if (!bands.empty() && clean < kGap) {
      SDL_Rect& b = bands.back();
      // The right edge is taken before b.x moves, since the width is measured from the old left
      // edge.
      const int r = std::max(b.x + b.w, x1);
      b.x = std::min(b.x, x0);
      b.w = r - b.x;
      b.h = y + 1 - b.y;
    } else {
      bands.push_back({x0, y, x1 - x0, 1});
    }
    clean = 0;
  }
  // Past the limit a single bounding rectangle is sent: more area, but one update instead of a
  // long list.
  if (bands.size() > static_cast<size_t>(kMost)) {
    SDL_Rect all = bands.front();
    for (const SDL_Rect& b : bands) SDL_UnionRect(&all, &b, &all);
    bands.assign(1, all);
  }
  return bands;
}

}  // namespace

// A null `changed` asks for the whole frame.
void Window::PresentToSurface(const Canvas& canvas, const RowDamage* changed) {
  SDL_Surface* s = SDL_GetWindowSurface(Win(window_));
  if (!s) return;
  const Image& img = canvas.image();
  const Uint32 f = s->format->format;
  // The X formats ignore the fourth byte, so the canvas alpha can be copied into it unchanged.
  const bool same = f == SDL_PIXELFORMAT_ABGR8888 || f == SDL_PIXELFORMAT_XBGR8888;
  const bool swapped = f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_XRGB8888;
  if (s->w == img.width && s->h == img.height && (same || swapped)) {
    // The surface still shows the last frame: only what was written since goes to it.
    const bool since = changed && s == shownSurface_ && s->w == shownW_ && s->h == shownH_;
    std::vector<SDL_Rect> bands;
    if (since) bands = ChangedBands(*changed);
    else bands.push_back({0, 0, img.width, img.height});
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    auto copy = [&](int y, int x0, int x1) {
      // Canvas rows follow each other without gaps, while surface rows are `pitch` bytes apart and
      // may be padded, so the two offsets are computed differently.
      const uint32_t* src = img.pixels.data() + static_cast<size_t>(y) * img.width + x0;
      auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch) + x0;
      if (same) std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * 4);
      else SwapRedBlue(src, dst, x1 - x0);
      // Counts pixels really copied, which can be fewer than the area of the bands.
      presented_ += x1 - x0;
    };
    for (const SDL_Rect& b : bands)
      for (int y = b.y; y < b.y + b.h; ++y) {
        // Inside a band each row copies only its own span; clean rows are skipped, as the surface
        // already holds their pixels.
        const auto [x0, x1] = since ? changed->Row(y) : std::pair<int, int>{0, img.width};
        if (x1 > x0) copy(y, x0, x1);
      }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    // Later frames may be partial only while surface and size match these; a new surface or size
    // gets a full copy.
    shownSurface_ = s;
    shownW_ = s->w;
    shownH_ = s->h;
    // Comes after the unlock, and is left out when no row changed.
    if (!bands.empty()) SDL_UpdateWindowSurfaceRects(Win(window_), bands.data(), static_cast<int>(bands.size()));
    return;
  }
  // A size caught mid-resize or an unusual screen format: SDL converts and stretches.
  shownSurface_ = nullptr;
  // Wraps the canvas pixels without copying them; the blit only reads them, which is what makes
  // the const_cast acceptable.
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(img.pixels.data()), img.width,
                                                         img.height, 32, img.width * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!from) return;
  // SDL blends surfaces with alpha by default; the canvas must replace the old frame instead.
  SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_BlitScaled(from, nullptr, s, nullptr);
  SDL_FreeSurface(from);
  presented_ = static_cast<int64_t>(s->w) * s->h;
  SDL_UpdateWindowSurface(Win(window_));
}

void Window::PresentWithRenderer(const Canvas& canvas) {
  // The texture is kept between frames and made anew only when the canvas size changes.
  if (!texture_ || texW_ != canvas.width() || texH_ != canvas.height()) {
    if (texture_) SDL_DestroyTexture(Tex(texture_));
    texture_ = SDL_CreateTexture(Ren(renderer_), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                 canvas.width(), canvas.height());
    if (!texture_) {
      std::fprintf(stderr, "window: cannot make the frame texture: %s\n", SDL_GetError());
      // With no texture and zero sizes, the next frame tries to make it again.
      texW_ = texH_ = 0;
      return;
    }
    SDL_SetTextureBlendMode(Tex(texture_), SDL_BLENDMODE_NONE);
    texW_ = canvas.width();
    texH_ = canvas.height();
  }
  SDL_UpdateTexture(Tex(texture_), nullptr, canvas.image().pixels.data(), canvas.width() * 4);
  presented_ = static_cast<int64_t>(canvas.width()) * canvas.height();
  SDL_SetRenderDrawColor(Ren(renderer_), 0, 0, 0, 255);
  // SDL does not promise the back buffer's contents after a present, so each frame starts from a
  // clear.
  SDL_RenderClear(Ren(renderer_));
  // Null rectangles stretch the whole canvas over the whole output, so a canvas of another size
  // still fills the window.
  SDL_RenderCopy(Ren(renderer_), Tex(texture_), nullptr, nullptr);
  SDL_RenderPresent(Ren(renderer_));
}

}  // namespace bf
