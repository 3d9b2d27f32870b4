// The UI canvas: the root of a UI tree, fitted to the screen and drawn over the world.
//
// The canvas object needs a RectTransform (added if missing); the canvas owns it and its
// transform: the root rectangle is the screen in canvas units (screen pixels / scale), and
// the canvas transform maps canvas units to screen pixels with origin bottom left. So the
// world position of any UI element is its screen pixel position, which is what Input gives.
// Keep the canvas object at the scene root (or under untransformed parents).
//
// CanvasScaler on the same object chooses the scale (without one the scale is 1).
// Layout happens every frame in the input step (before updates, so code reads fresh
// positions) and again before drawing.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_service.h"
#include "engine/ui/component_kind.h"

namespace bf {

class CanvasGroup;
class GameObject;
class RectMask;
class RectTransform;
class UIGraphic;

// Reference resolution and match, as a UI scaler blends them: the scale is
// 2^lerp(log2(screenW / refW), log2(screenH / refH), match). match 0 fits the width, 1 the height.
class CanvasScaler : public Copyable<CanvasScaler> {
 public:
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  float ScaleFactor(int screenWidth, int screenHeight) const;
};

class UICanvas : public Copyable<UICanvas>, public Drawable {
 public:
  // Canvases with higher order draw later (on top) and are hit first.
  int sortOrder = 0;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  void Draw(Canvas& canvas, const Affine2& worldToPixel) override;
  // Its parts are its graphics in drawing order.
  void DrawParts(Canvas& canvas, const Affine2& worldToPixel, const PartDraw& parts) override;
  bool HashParts(DrawHash& hash, bool skipHidden, std::vector<uint64_t>& after) override;
  // The opaque kept pictures it will copy: the world beneath them is not drawn.
  const RowCover* CoverAhead(const Canvas& canvas, bool skipHidden, int fromPart = 0) override;
  int SortOrder() const override { return sortOrder; }
  bool CoveredCanvas() const override { return covered_; }
  bool HashFrame(DrawHash& hash, bool skipHidden) override;
  void SetSkipHidden(bool skip) override { skipHidden_ = skip; }

  // Fits the root to the screen (RenderService's screen size) and syncs every rect transform.
  void Layout();
  float scaleFactor() const { return scale_; }
  // The root rectangle's size in canvas units.
  Vec2 size() const { return size_; }
  // Screen pixels (origin bottom left) <-> canvas units (origin bottom left).
  Vec2 ScreenToCanvas(Vec2 screen) const { return screen / scale_; }
  Vec2 CanvasToScreen(Vec2 units) const { return units * scale_; }

  // Raycast targets under a screen point in this canvas, topmost first.
  std::vector<GameObject*> RaycastAll(Vec2 screen) const;

  uint64_t registration() const { return registration_; }

 private:
  float scale_ = 1;
  Vec2 size_{540, 960};
  uint64_t registration_ = 0;
  // The graphic (by its place in drawing order) that covered the whole canvas last frame.
  int coverOrdinal_ = -1;
  bool skipHidden_ = false;
  bool covered_ = false;
  int layerCover_ = -1;     // coverOrdinal_ when the kept layer was taken within this canvas
  uint64_t laidOutIn_ = 0;  // the render it was laid out for: fresh for all of that render
  // What CoverAhead found, its own in every copy of the canvas.
  struct Ahead {
    std::unique_ptr<RowCover> cover;
    std::unique_ptr<RowCover> from;  // the same, from a later part on
    bool known = false;  // found for these looks at this size:
    uint64_t look = 0;
    int width = 0, height = 0;
    Ahead() = default;
    Ahead(const Ahead&) {}
    Ahead& operator=(const Ahead&) { return *this; }
  } ahead_;
  void FreshLayout();
  // The tree below the canvas (the canvas included) in drawing order, as the scene's shape
  // stood when it was made: made again whenever that shape moves on (Scene::treeVersion).
  // Its own in every copy of the canvas.
  struct Outline {
    struct Node {
      GameObject* object = nullptr;
      RectTransform* rect = nullptr;
      RectMask* mask = nullptr;
      int parent = -1;
      int end = 0;  // one past its last descendant
      int groups = 0, groupsEnd = 0;
      int graphics = 0, graphicsEnd = 0;
      bool walked = false;  // active and alive: it and what lies below it draw
    };
    std::vector<Node> nodes;
    std::vector<CanvasGroup*> groups;
    std::vector<UIGraphic*> graphics;
    void Add(GameObject& o, int parent);
  };
  ShapeKept<Outline> outline_;
  const Outline& FreshOutline();
  uint64_t layoutStamp_ = 0;  // of its latest layout
  // Fits the root to the screen; gives the rectangle its parent hands down.
  Rect FitRoot();
  // One pass down the outline: lays it out, tells its looks (Survey), or both.
  void Walk(bool lay, bool survey, bool skipHidden);
  // Each graphic's look, once per render: what HashParts and CoverAhead both need.
  std::vector<uint64_t> partLooks_;
  bool surveyKnown_ = false, surveySkip_ = false;
  uint64_t surveyLook_ = 0, surveyedIn_ = 0;
  void Survey(bool skipHidden);
};

// The canvas an element belongs to (the nearest one above it), or nullptr.
UICanvas* CanvasOf(const GameObject& obj);

}  // namespace bf
