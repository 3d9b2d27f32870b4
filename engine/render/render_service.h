// The scene's drawing server: world drawables through the camera, then screen drawables.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/canvas.h"

namespace bf {

class Camera;

enum class DrawSpace { World, Screen };

// Everything a frame's drawing depends on, folded into 64 bits: FNV-1a eight bytes at a
// time, each step's high bits folded back down so that every bit reaches every other (a
// still screen tells some thousand looks a frame).
struct DrawHash {
  uint64_t value = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (; n >= 8; b += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, b, 8);
      Mix(w);
    }
    if (n > 0) {  // with its length in the top byte, so a tail of zeros still counts
      uint64_t w = 0;
      std::memcpy(&w, b, n);
      Mix(w ^ (uint64_t{n} << 56));
    }
  }
  void Mix(uint64_t w) {
    value = (value ^ w) * 1099511628211ull;
    value ^= value >> 29;
  }
  template <class T>
  void Add(const T& v) {
    Add(&v, sizeof v);
  }
  void Add(const std::string& s) {
    Add(s.size());
    Add(s.data(), s.size());
  }
  template <class T>
  void Add(const std::vector<T>& v) {
    Add(v.size());
    Add(v.data(), v.size() * sizeof(T));
  }
};

// How a drawable of several parts is drawn this frame beneath and above the kept layer.
struct PartDraw {
  int from = 0;                  // parts before it are on the canvas already (the layer)
  int keepAfter = -1;            // once this part is drawn, `keep` takes the canvas as the layer
  std::function<void()> keep;
};

// Implemented by components that draw (sprites, lines, world texts, liquid, UI canvases).
class Drawable {
 public:
  virtual ~Drawable() = default;
  // worldToPixel maps world units to canvas pixels (identity for Screen drawables).
  virtual void Draw(Canvas& canvas, const Affine2& worldToPixel) = 0;
  // Lower draws first; equal orders draw in registration order.
  virtual int SortOrder() const { return 0; }
  // Within one order, farther (larger depth, the transform's z) draws first; default 0.
  virtual float SortDepth() const { return 0; }
  // Whether the last Draw put opaque pixels on every pixel of the canvas (from where it
  // began drawing): what lies beneath it could not be seen. Default: never.
  virtual bool CoveredCanvas() const { return false; }
  // Set before Draw: it may leave out its own parts beneath what covered the canvas last
  // frame (CoveredCanvas then says whether that still held).
  virtual void SetSkipHidden(bool) {}
  // Folds everything its next Draw (with skipHidden as given) would depend on into hash;
  // false when it cannot tell, and then every frame is drawn. Default: cannot tell.
  virtual bool HashFrame(DrawHash&, bool /*skipHidden*/) { return false; }
  // The same, part by part in drawing order (a UI canvas: each graphic): the hash after each
  // part is appended to `after`; stops at the first part that cannot tell (false). Default:
  // one part.
  virtual bool HashParts(DrawHash& hash, bool skipHidden, std::vector<uint64_t>& after) {
    if (!HashFrame(hash, skipHidden)) return false;
    after.push_back(hash.value);
    return true;
  }
  // What its next Draw will put opaque pixels over, known before it draws (the kept pictures
  // it will copy), with skipHidden as given, from its part fromPart on; null: nothing known. A
  // drawable beneath it whose pixels all lie inside is not drawn, and the kept layer is not
  // put back there (they are replaced anyway).
  virtual const RowCover* CoverAhead(const Canvas&, bool /*skipHidden*/, int /*fromPart*/ = 0) { return nullptr; }
  // The canvas pixels (y down) its next Draw may touch through worldToPixel, a little more
  // is fine; false: not known.
  virtual bool PixelBounds(const Affine2& /*worldToPixel*/, Rect& /*pixels*/) { return false; }
  // Draw with parts before `parts.from` left out and the layer taken after `parts.keepAfter`.
  // Only called with from > 0 or keepAfter inside it for a drawable of more than one part.
  virtual void DrawParts(Canvas& canvas, const Affine2& worldToPixel, const PartDraw& parts) {
    Draw(canvas, worldToPixel);
    if (parts.keepAfter == 0 && parts.keep) parts.keep();
  }
};

class RenderService : public Service {
 public:
  explicit RenderService(Scene& scene) : scene_(scene) {}
  // Drawables register while active (OnEnable) and leave when inactive (OnDisable / destroy).
  void Register(Drawable* d, DrawSpace space);
  void Unregister(Drawable* d);
  // The camera that world drawables are seen through (the latest enabled one).
  void SetMainCamera(Camera* c) { camera_ = c; }
  Camera* mainCamera() const { return camera_; }
  // Cameras call these from OnEnable / OnDisable: the newest enabled camera is main; when
  // the main one leaves, the newest remaining one takes over (none: world is not drawn).
  void AddCamera(Camera* c);
  void RemoveCamera(Camera* c);
  bool IsRegistered(const Drawable* d) const;
  size_t drawableCount() const;
  // Draws one frame: clear with the camera's background, world, then screen. Takes the
  // canvas size as the screen size first, so cameras map to the frame being drawn. What
  // was wholly covered by an opaque drawable last frame is left out (the clear too) as long
  // as that drawable still covers the canvas; the frame is drawn again in full when not.
  void Render(Canvas& canvas);
  // When set (the window), a frame whose drawables all tell their look, and whose looks are
  // those of the frame before, is not drawn again: the canvas already holds it.
  bool skipUnchanged = false;
  // Whether the last Render left the canvas as it was.
  bool lastUnchanged() const { return unchanged_; }
  // Keeps the frame up to the last part that looked the same as the frame before (the world
  // and screens beneath a result card) and copies it instead of drawing it again while
  // those parts keep their look. Off: every part is drawn every frame.
  bool keepLayer = true;
  // Parts the last Render copied from the kept layer instead of drawing (0: none).
  int lastPartsKept() const { return partsKept_; }
  // Pixels the last Render put back from the kept layer (only what was drawn over it since
  // it was last on the canvas).
  int64_t lastRestored() const { return partsKept_ > 0 ? restored_ : 0; }
  // Counts Render calls (from 1 during the first).
  uint64_t renderNumber() const { return renders_; }
  // The render under way (0: none is): a drawable may lay itself out once for it.
  uint64_t currentRender() const { return inRender_ ? renders_ : 0; }
  // World drawables wholly beneath what an opaque kept picture above them will replace are
  // left out (neither drawn nor hashed) when set.
  bool hideCovered = true;
  // World drawables the last Render left out as covered.
  int lastHidden() const { return hiddenCount_; }
  // Without a camera the frame clears to this.
  Color fallbackBackground = Color::Black();
  // Size of the last frame drawn (the window or screenshot size), for screen fitting.
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  void SetScreenSize(int w, int h) { width_ = w; height_ = h; }

 private:
  struct Entry {
    Drawable* d;
    DrawSpace space;
    uint64_t seq;
  };
  Scene& scene_;
  std::vector<Entry> entries_;
  std::vector<Entry> drawing_;  // the sorted list of the frame being drawn
  std::vector<Camera*> cameras_;
  uint64_t seq_ = 0;
  bool rendering_ = false;
  Camera* camera_ = nullptr;
  int width_ = 540, height_ = 960;
  const Drawable* cover_ = nullptr;  // covered the canvas last frame
  bool unchanged_ = false;
  bool haveLook_ = false;
  uint64_t lastLook_ = 0;
  // The kept layer: the canvas after `part` parts of the frame whose hash was `look`.
  struct Layer {
    Image pixels;
    int parts = 0;
    uint64_t look = 0;
    const Drawable* cover = nullptr;  // what covered the canvas within those parts
  };
  std::unique_ptr<Layer> layer_;
  // The canvas that held the layer exactly when its layer damage was last reset: from then
  // on, that damage is all that differs from the layer.
  struct OnLayer {
    const Canvas* canvas = nullptr;
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool operator==(const OnLayer&) const = default;
  } onLayer_;
  int64_t restored_ = 0;
  void MarkOnLayer(Canvas& canvas);
  // Makes the canvas the layer again (all of it, or what was drawn over it since), but for
  // what the parts after the layer will cover with opaque pictures when skipCovered.
  void RestoreLayer(Canvas& canvas, size_t first, bool skipCovered);
  // What the screen drawables' parts after the layer will cover with opaque pictures, cut to
  // the rows of `within`.
  const std::vector<const RowCover*>& CoversAfterLayer(const Canvas& canvas, size_t first, const RowDamage& within);
  std::vector<uint64_t> looks_, lastLooks_;  // the hash after each part, this and last frame
  std::vector<int> partsOf_;                 // parts of each entry from `first`
  int partsKept_ = 0;
  uint64_t renders_ = 0;
  bool inRender_ = false;
  std::vector<uint8_t> hidden_;  // per entry of drawing_: wholly covered, left out
  int hiddenCount_ = 0;
  void MarkHidden(const Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel);
  // Hashes the frame part by part into looks_ (whole: all of it); false when some part
  // cannot tell.
  bool HashLooks(const Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel, uint64_t& whole);
  void DrawFrom(Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel, int from = 0,
                int keepAfter = -1);
};

}  // namespace bf
