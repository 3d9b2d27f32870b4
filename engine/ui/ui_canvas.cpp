#include "engine/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/render/picture_cache.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/component_kind.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_graphic.h"

namespace bf {

float CanvasScaler::ScaleFactor(int screenWidth, int screenHeight) const {
  if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  float logW = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
  float logH = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
  return std::exp2(Lerp(logW, logH, Clamp01(matchWidthOrHeight)));
}

UICanvas* CanvasOf(const GameObject& obj) {
  UICanvas* found = nullptr;
  for (const GameObject* o = &obj; o; o = o->parent())
    if (UICanvas* c = o->GetComponent<UICanvas>()) found = c;  // the outermost one is the root
  return found;
}

namespace {

// The canvas owns the root only when no canvas lies above it (a nested one is just a part).
bool IsRoot(const UICanvas& c) {
  const GameObject* p = c.owner()->parent();
  return !p || CanvasOf(*p) == nullptr;
}

Rect Intersect(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Bounds(const std::array<Vec2, 4>& p) {
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& v : p) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// What is inherited down the tree while walking it.
struct WalkState {
  float alpha = 1;
  bool blocks = true;
  bool clipped = false;
  Rect clip;  // screen pixels, origin bottom left
};

// Visits every active element below (and on) root in draw order. enter(obj, state) sees an
// element before its children; leave(obj, entered mask) after them.
// What the walk hands down to the children of an element with these groups and mask: its
// state after them (masked: the element's mask clips).
template <class Groups>
WalkState Within(const Groups& groups, RectTransform* rt, RectMask* mask, WalkState st, bool& masked) {
  for (CanvasGroup* g : groups) {
    if (!g->enabled()) continue;
    st.alpha *= g->alpha;
    if (!g->blocksRaycasts) st.blocks = false;
  }
  masked = false;
  if (mask && mask->enabled() && rt) {
    Rect r = Bounds(rt->WorldCorners());
    st.clip = st.clipped ? Intersect(st.clip, r) : r;
    st.clipped = true;
    masked = true;
  }
  return st;
}

template <class Enter, class Leave>
void WalkTree(GameObject& o, WalkState st, Enter&& enter, Leave&& leave) {
  if (!o.activeSelf() || !o.IsAlive()) return;
  bool masked = false;
  st = Within(AllOf<CanvasGroup>(o), RectTransformOf(&o), FirstOf<RectMask>(o), st, masked);
  enter(o, st, masked);
  for (size_t i = 0; i < o.childCount(); ++i) WalkTree(*o.GetChild(i), st, enter, leave);
  leave(o, masked);
}

// What the graphics of an element are drawn with, this frame.
UIDrawContext ContextFor(const GameObject& o, const WalkState& st, const Affine2& flip, float scale, UICanvas* canvas) {
  UIDrawContext ctx;
  ctx.pixelFromLocal = flip * o.transform.WorldMatrix();
  ctx.alpha = st.alpha;
  ctx.pixelsPerUnit = scale;
  ctx.canvas = canvas;
  return ctx;
}

// The name a graphic's kept picture goes by (false: it has none).
bool KeptLook(const UIGraphic& g, const UIDrawContext& ctx, std::string& key, std::shared_ptr<const void>& keep) {
  const char* kind = typeid(g).name();
  key.assign(reinterpret_cast<const char*>(&kind), sizeof kind);
  if (!g.LookKey(key, keep)) return false;
  key.append(reinterpret_cast<const char*>(&ctx.pixelsPerUnit), sizeof ctx.pixelsPerUnit);
  return true;
}

// Draws a graphic with a look from a kept picture; false when it has none.
bool DrawKept(Canvas& canvas, const UIGraphic& g, const UIDrawContext& ctx, bool& covered) {
  static std::string key;
  std::shared_ptr<const void> keep;
  if (!KeptLook(g, ctx, key, keep)) return false;
  const Color c = g.DrawColor(ctx);
  if (!(c.a > 0)) return true;
  auto paint = [&](Canvas& target, const Affine2& m, Color) {
    UIDrawContext own = ctx;
    own.pixelFromLocal = m;
    own.fullAlpha = true;
    const_cast<UIGraphic&>(g).DrawUI(target, own);
  };
  PictureCache& cache = PictureCache::Get();
  if (!cache.Draw(canvas, ctx.pixelFromLocal, g.DrawBounds(), key, paint, c, std::move(keep))) return false;
  covered = cache.lastCoveredCanvas();
  return true;
}

// The opaque kept pictures of one frame that are already kept, by their place in drawing
// order: what each will put over the canvas is known before it is drawn, so a large plain
// fill beneath them (a dim) leaves those pixels alone.
struct LaterPictures final : RowCover {
  struct Shown {
    int ordinal = 0;
    std::shared_ptr<const Picture> picture;
    int x = 0, y = 0;              // its top left on the canvas
    int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;  // the clip it is drawn in, a pixel inside to be safe
  };
  std::vector<Shown> shown;
  int after = 0;           // only pictures drawn after this graphic count...
  int upTo = 1 << 30;      // ...up to this one (what a kept layer is taken after)
  bool complete = true;    // every opaque picture of the frame was kept already

  // As BlitPicture copies a row: its opaque stretch, cut to the clip.
  void Covered(int y, std::vector<std::pair<int, int>>& runs) const override {
    for (const Shown& s : shown) {
      if (s.ordinal <= after || s.ordinal > upTo || y < s.cy0 || y >= s.cy1 || y < s.y || y >= s.y + s.picture->image.height) continue;
      const Picture::Row& r = s.picture->rows[static_cast<size_t>(y - s.y)];
      const int a = std::max(s.cx0, s.x + r.x0), b = std::min(s.cx1, s.x + r.x1);
      if (b <= a) continue;
      const int o0 = std::clamp(s.x + r.o0, a, b), o1 = std::clamp(s.x + r.o1, o0, b);
      if (o1 > o0) runs.emplace_back(o0, o1);
    }
  }
  // Only the pictures that reach into the rectangle.
  const RowCover& Within(int x0, int y0, int x1, int y1) const override {
    if (!narrowed_) narrowed_ = std::make_unique<LaterPictures>();
    narrowed_->shown.clear();
    narrowed_->after = after;
    narrowed_->upTo = upTo;
    for (const Shown& s : shown)
      if (s.y < y1 && s.y + s.picture->image.height > y0 && s.x < x1 && s.x + s.picture->image.width > x0 &&
          s.cy0 < y1 && s.cy1 > y0 && s.cx0 < x1 && s.cx1 > x0)
        narrowed_->shown.push_back(s);
    return *narrowed_;
  }
  mutable std::unique_ptr<LaterPictures> narrowed_;
};

// Every graphic of the frame from skipTo on, in drawing order, that will copy an opaque kept
// picture, into later.
void CollectLater(GameObject& root, const Affine2& flip, float scale, UICanvas* canvas, int skipTo, int W, int Hc,
                  LaterPictures& later) {
  const float H = static_cast<float>(Hc);
  int n = 0;
  std::string key;
  auto edge = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
  WalkTree(
      root, WalkState{},
      [&](GameObject& o, const WalkState& st, bool) {
        if (st.clipped && (st.clip.w <= 0 || st.clip.h <= 0)) return;
        const UIDrawContext ctx = ContextFor(o, st, flip, scale, canvas);
        for (UIGraphic* g : AllOf<UIGraphic>(o)) {
          if (!g->enabled()) continue;
          const int at = n++;
          std::shared_ptr<const void> keep;
          if (at < skipTo || !KeptLook(*g, ctx, key, keep)) continue;
          const Color c = g->DrawColor(ctx);
          if (!(c.a >= 1)) continue;
          LaterPictures::Shown s;
          s.picture = PictureCache::Get().Peek(ctx.pixelFromLocal, g->DrawBounds(), key, c, s.x, s.y);
          if (!s.picture) {
            later.complete = false;  // made when drawn: known next frame
            continue;
          }
          s.ordinal = at;
          s.cx0 = 0, s.cy0 = 0, s.cx1 = W, s.cy1 = Hc;
          if (st.clipped) {
            const float top = H - (st.clip.y + st.clip.h);
            s.cx0 = std::max(0, edge(st.clip.x) + 1);
            s.cy0 = std::max(0, edge(top) + 1);
            s.cx1 = std::min(W, edge(st.clip.x + st.clip.w) - 1);
            s.cy1 = std::min(Hc, edge(top + st.clip.h) - 1);
          }
          later.shown.push_back(std::move(s));
        }
      },
      [](GameObject&, bool) {});
}

// A stretch of an outline's list, walked as a range.
template <class T>
struct Span {
  T* const* from;
  T* const* to;
  T* const* begin() const { return from; }
  T* const* end() const { return to; }
};

}  // namespace

void UICanvas::Outline::Add(GameObject& o, int parent) {
  const int at = static_cast<int>(nodes.size());
  Node n;
  n.object = &o;
  n.parent = parent;
  n.walked = o.activeSelf() && o.IsAlive();
  n.rect = RectTransformOf(&o);
  n.mask = FirstOf<RectMask>(o);
  n.groups = static_cast<int>(groups.size());
  for (CanvasGroup* g : AllOf<CanvasGroup>(o)) groups.push_back(g);
  n.groupsEnd = static_cast<int>(groups.size());
  n.graphics = static_cast<int>(graphics.size());
  for (UIGraphic* g : AllOf<UIGraphic>(o)) graphics.push_back(g);
  n.graphicsEnd = static_cast<int>(graphics.size());
  nodes.push_back(n);
  for (size_t i = 0; i < o.childCount(); ++i) Add(*o.GetChild(i), at);
  nodes[static_cast<size_t>(at)].end = static_cast<int>(nodes.size());
}

const UICanvas::Outline& UICanvas::FreshOutline() {
  Outline& tree = outline_.value;
  if (outline_.Fresh(gameObject())) return tree;
  tree.nodes.clear();
  tree.groups.clear();
  tree.graphics.clear();
  tree.Add(gameObject(), -1);
  return tree;
}

void UICanvas::OnCreate() {
  if (!gameObject().GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void UICanvas::OnEnable() {
  if (!IsRoot(*this)) return;
  static uint64_t next = 0;
  registration_ = ++next;
  scene().GetService<RenderService>().Register(this, DrawSpace::Screen);
  scene().GetService<UIEventSystem>().Register(this);
  Layout();
}

void UICanvas::OnDisable() {
  if (RenderService* r = scene().FindService<RenderService>()) r->Unregister(this);
  if (UIEventSystem* e = scene().FindService<UIEventSystem>()) e->Unregister(this);
}

Rect UICanvas::FitRoot() {
  RenderService& rs = scene().GetService<RenderService>();
  int w = std::max(1, rs.screenWidth()), h = std::max(1, rs.screenHeight());
  CanvasScaler* scaler = FirstOf<CanvasScaler>(gameObject());
  scale_ = scaler && scaler->enabled() ? scaler->ScaleFactor(w, h) : 1.0f;
  if (!(scale_ > 0)) scale_ = 1;
  size_ = {static_cast<float>(w) / scale_, static_cast<float>(h) / scale_};
  RectTransform* rt = RectTransformOf(&gameObject());
  if (rt) {
    rt->pivot = {0.5f, 0.5f};
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = size_;
    gameObject().transform.localRotation = 0;
    gameObject().transform.localScale = {scale_, scale_};
    rt->SetAnchoredPosition({w * 0.5f, h * 0.5f});
  }
  return rt ? rt->parentRect() : Rect{};
}

void UICanvas::Layout() { Walk(true, false, false); }

void UICanvas::FreshLayout() {
  const uint64_t now = scene().GetService<RenderService>().currentRender();
  if (now != 0 && laidOutIn_ == now) return;
  Layout();
  laidOutIn_ = now;
}

const RowCover* UICanvas::CoverAhead(const Canvas& canvas, bool skipHidden, int fromPart) {
  Survey(skipHidden);
  if (!ahead_.cover) ahead_.cover = std::make_unique<LaterPictures>();
  auto& later = static_cast<LaterPictures&>(*ahead_.cover);
  // The same looks at the same size cover the same pixels (a picture kept since then only
  // covers more; one let go since is made again alike).
  const bool same = surveyKnown_ && ahead_.known && later.complete && ahead_.look == surveyLook_ &&
                    ahead_.width == canvas.width() && ahead_.height == canvas.height();
  ahead_.known = surveyKnown_;
  ahead_.look = surveyLook_;
  ahead_.width = canvas.width();
  ahead_.height = canvas.height();
  if (!same) {
    later.shown.clear();
    later.complete = true;
    later.after = -1;
    const Affine2 flip{{1, 0}, {0, -1}, {0, static_cast<float>(canvas.height())}};
    CollectLater(gameObject(), flip, scale_, this, skipHidden ? coverOrdinal_ : -1, canvas.width(), canvas.height(), later);
  }
  if (fromPart <= 0) return later.shown.empty() ? nullptr : &later;
  if (!ahead_.from) ahead_.from = std::make_unique<LaterPictures>();
  auto& from = static_cast<LaterPictures&>(*ahead_.from);
  from.shown.clear();
  from.after = fromPart - 1;
  for (const LaterPictures::Shown& s : later.shown)
    if (s.ordinal >= fromPart) from.shown.push_back(s);
  return from.shown.empty() ? nullptr : &from;
}

void UICanvas::Draw(Canvas& canvas, const Affine2& worldToPixel) { DrawParts(canvas, worldToPixel, PartDraw{}); }

void UICanvas::DrawParts(Canvas& canvas, const Affine2&, const PartDraw& parts) {
  FreshLayout();
  const float H = static_cast<float>(canvas.height());
  // Screen pixels (y up) to canvas pixels (y down).
  const Affine2 flip{{1, 0}, {0, -1}, {0, H}};
  // Graphics beneath the one that covered the canvas last frame are left out; covered_ says
  // whether one still covers it from there on.
  const int skipTo = skipHidden_ ? coverOrdinal_ : -1;
  int ordinal = 0;
  // What covered the canvas within the kept layer still does.
  coverOrdinal_ = parts.from > 0 ? layerCover_ : -1;
  covered_ = coverOrdinal_ >= 0;
  LaterPictures later;
  bool lookedAhead = false;
  auto lookAhead = [&] {
    lookedAhead = true;
    CollectLater(gameObject(), flip, scale_, this, skipTo, canvas.width(), canvas.height(), later);
  };
  WalkTree(
      gameObject(), WalkState{},
      [&](GameObject& o, const WalkState& st, bool masked) {
        if (masked) canvas.PushClip({st.clip.x, H - (st.clip.y + st.clip.h), st.clip.w, st.clip.h});
        if (st.clipped && (st.clip.w <= 0 || st.clip.h <= 0)) return;
        UIDrawContext ctx = ContextFor(o, st, flip, scale_, this);
        for (UIGraphic* g : AllOf<UIGraphic>(o)) {
          if (!g->enabled()) continue;
          const int at = ordinal++;
          if (at >= skipTo && at >= parts.from) {
            bool covers = false;
            if (!DrawKept(canvas, *g, ctx, covers)) {
              ctx.later = nullptr;
              if (g->FillsUnderLater(ctx, canvas.width(), canvas.height())) {
                if (!lookedAhead) lookAhead();
                later.after = at;
                // A dim kept in the layer outlives the pictures drawn over it after the layer.
                later.upTo = parts.keepAfter >= at ? parts.keepAfter : 1 << 30;
                ctx.later = &later;
              }
              g->DrawUI(canvas, ctx);
            }
            if (covers) {
              coverOrdinal_ = at;
              covered_ = true;
            }
          }
          if (at == parts.keepAfter && parts.keep) {
            layerCover_ = coverOrdinal_;
            parts.keep();
          }
        }
      },
      [&](GameObject&, bool masked) {
        if (masked) canvas.PopClip();
      });
}

bool UICanvas::HashFrame(DrawHash& hash, bool skipHidden) {
  static thread_local std::vector<uint64_t> after;
  after.clear();
  return HashParts(hash, skipHidden, after);
}

void UICanvas::Survey(bool skipHidden) {
  const uint64_t now = scene().GetService<RenderService>().currentRender();
  const bool lay = now == 0 || laidOutIn_ != now;
  if (!lay && surveyedIn_ == now && surveySkip_ == skipHidden) return;
  Walk(lay, true, skipHidden);
  laidOutIn_ = now;
  surveyedIn_ = now;
  surveySkip_ = skipHidden;
}

void UICanvas::Walk(bool lay, bool survey, bool skipHidden) {
  // From the top, each element against its parent's rectangle handed down (an element
  // without a rect transform hands down none: an empty one).
  const Rect above = lay ? FitRoot() : Rect{};
  const Outline& tree = FreshOutline();
  if (lay) layoutStamp_ = RectTransform::NewLayoutStamp();
  // Laid out in this render (just now, or before it and nothing ran since): a graphic's
  // rectangle is the one laid.
  RectTransform::HoldLayout held(layoutStamp_);
  const int skipTo = skipHidden ? coverOrdinal_ : -1;
  int ordinal = 0;
  DrawHash all;
  if (survey) {
    surveyKnown_ = true;
    partLooks_.clear();
    all.Add(scale_);
    all.Add(skipTo);
  }
  // Down the outline, each element's rectangle, walk state and place (its local poses up to
  // the canvas, folded: what its world matrix is made of) from its parent's.
  static thread_local std::vector<Rect> own;
  static thread_local std::vector<WalkState> states;
  static thread_local std::vector<uint64_t> places;
  static thread_local std::vector<uint8_t> walked;
  const size_t count = tree.nodes.size();
  own.resize(count);
  states.resize(count);
  places.resize(count);
  walked.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const Outline::Node& n = tree.nodes[i];
    // What the next few elements will read is asked for now: the tree lies all over memory.
    if (i + 12 < count) {
      const Outline::Node& ahead = tree.nodes[i + 12];
      const char* o = reinterpret_cast<const char*>(ahead.object);
      __builtin_prefetch(o + 64);
      __builtin_prefetch(o + 128);
      if (ahead.rect) {
        __builtin_prefetch(ahead.rect);
        __builtin_prefetch(reinterpret_cast<const char*>(ahead.rect) + 64);
      }
      if (survey)
        for (int k = ahead.graphics; k < ahead.graphicsEnd && k < ahead.graphics + 2; ++k) {
          const char* g = reinterpret_cast<const char*>(tree.graphics[static_cast<size_t>(k)]);
          __builtin_prefetch(g);
          __builtin_prefetch(g + 64);
          __builtin_prefetch(g + 128);
        }
    }
    const size_t up = static_cast<size_t>(n.parent);
    if (lay) own[i] = n.rect ? n.rect->SyncWithin(n.parent < 0 ? above : own[up], layoutStamp_) : Rect{};
    walked[i] = survey && surveyKnown_ && n.walked && (n.parent < 0 || walked[up]);
    if (!walked[i]) {
      if (!lay) i = static_cast<size_t>(n.end) - 1;  // nothing below it to lay out or tell
      continue;
    }
    GameObject& o = *n.object;
    DrawHash place;
    if (n.parent < 0) {
      place.Add(o.transform.WorldMatrix());
    } else {
      place.value = places[up];
      place.Add(o.transform.localPosition);
      place.Add(o.transform.localRotation);
      place.Add(o.transform.localScale);
    }
    places[i] = place.value;
    bool masked = false;
    const WalkState st = Within(Span<CanvasGroup>{tree.groups.data() + n.groups, tree.groups.data() + n.groupsEnd},
                                n.rect, n.mask, n.parent < 0 ? WalkState{} : states[up], masked);
    states[i] = st;
    if (st.clipped && (st.clip.w <= 0 || st.clip.h <= 0)) continue;
    UIDrawContext ctx;
    ctx.alpha = st.alpha;
    for (int k = n.graphics; k < n.graphicsEnd && surveyKnown_; ++k) {
      UIGraphic* g = tree.graphics[static_cast<size_t>(k)];
      if (!g->enabled()) continue;
      DrawHash h;
      if (ordinal++ >= skipTo) {
        const char* kind = typeid(*g).name();
        h.Add(kind);
        h.Add(place.value);
        h.Add(g->DrawColor(ctx));
        h.Add(st.clipped);
        if (st.clipped) h.Add(st.clip);
        if (!g->HashLook(h)) {
          surveyKnown_ = false;
          break;
        }
      }
      partLooks_.push_back(h.value);
      all.Add(h.value);
    }
  }
  if (survey) surveyLook_ = all.value;
}

bool UICanvas::HashParts(DrawHash& hash, bool skipHidden, std::vector<uint64_t>& after) {
  Survey(skipHidden);
  hash.Add(scale_);
  hash.Add(skipHidden ? coverOrdinal_ : -1);
  for (uint64_t look : partLooks_) {
    hash.Add(look);
    after.push_back(hash.value);
  }
  return surveyKnown_;
}

std::vector<GameObject*> UICanvas::RaycastAll(Vec2 screen) const {
  std::vector<GameObject*> hits;
  if (!owner() || !gameObject().activeInHierarchy()) return hits;
  WalkTree(
      gameObject(), WalkState{},
      [&](GameObject& o, const WalkState& st, bool) {
        if (!st.blocks) return;
        if (st.clipped && !st.clip.Contains(screen)) return;
        Vec2 local = o.transform.InverseTransformPoint(screen);
        for (UIGraphic* g : AllOf<UIGraphic>(o))
          if (g->enabled() && g->raycastTarget && g->HitTest(local)) {
            hits.push_back(&o);
            break;
          }
      },
      [](GameObject&, bool) {});
  std::reverse(hits.begin(), hits.end());
  return hits;
}

}  // namespace bf
