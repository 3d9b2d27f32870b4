// The desktop window: shows the software frame as it is and turns SDL input into plain events.
//
// How the frame reaches the screen is chosen for the machine: without a real GPU the frame
// is written straight into the window's own surface (a software GL renderer would cost more
// to present than the whole frame costs to draw); with one, an accelerated renderer shows
// it as a texture. BRIMFUL_PRESENT=surface or =renderer picks one by hand.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas.h"

namespace bf {

struct WindowEvent {
  enum Kind { PointerDown, PointerMove, PointerUp, Back, Quit, Resize, Key } kind = Quit;
  int fingerId = 0;  // mouse is finger 0; touch fingers are 1, 2, ... while down
  Vec2 position;     // canvas pixels, origin BOTTOM LEFT, y up
  int width = 0, height = 0;  // Resize: the new canvas size in pixels
  std::string key;            // Key: the key's lower-case name ("space", "return", "r", ...)
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens a resizable window; false with a line on stderr when no display can be had.
  bool Open(const std::string& title = "Brimful", int width = 540, int height = 960);
  void Close();
  bool isOpen() const { return window_ != nullptr; }

  // Everything that happened since the last call, in order.
  std::vector<WindowEvent> PollEvents();
  // Shows the canvas, stretched to the window if their sizes differ. Only the rows written
  // since the last Present go to the screen when the window still shows that frame; the
  // canvas's screen damage is taken.
  void Present(Canvas& canvas);
  // Pixels the last Present sent to the screen.
  int64_t lastPresentedPixels() const { return presented_; }
  // How frames are shown: "window surface" or "renderer NAME".
  std::string presentPath() const;
  // Whether the screen lost the window's picture since the last Present (it was uncovered
  // or shown again): an unchanged frame must be shown once more then.
  bool exposed() const { return exposed_; }

  // The drawable size in pixels (what the canvas should be).
  int width() const { return width_; }
  int height() const { return height_; }
  void SetTitle(const std::string& title);

 private:
  int FingerFor(int64_t sdlFinger, bool create);
  Vec2 FromWindowPoint(int x, int y) const;
  void RefreshSize();
  bool OpenRenderer(bool wantAccelerated);
  void PresentToSurface(const Canvas& canvas, const RowDamage* changed);
  void PresentWithRenderer(const Canvas& canvas);

  void* window_ = nullptr;    // SDL_Window
  void* renderer_ = nullptr;  // SDL_Renderer
  void* texture_ = nullptr;   // SDL_Texture, streaming, canvas sized
  bool surface_ = false;      // frames go to the window's own surface, no renderer
  bool exposed_ = true;
  // The surface that holds the last frame shown (anything else: show it all again).
  const void* shownSurface_ = nullptr;
  int shownW_ = 0, shownH_ = 0;
  int64_t presented_ = 0;
  int texW_ = 0, texH_ = 0;
  int width_ = 0, height_ = 0;    // renderer output pixels
  int winW_ = 0, winH_ = 0;       // window coordinates (differ on HiDPI)
  bool mouseDown_ = false;
  bool ownsSdl_ = false;
  std::map<int64_t, int> fingers_;  // SDL finger id -> our id
};

}  // namespace bf
