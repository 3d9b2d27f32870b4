#include "engine/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/render/picture_cache.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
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

// What a component is, asked once per kind of component: the walks below ask every element
// several times a frame, and each failed dynamic_cast compares type names.
template <class T>
T* As(Component* c) {
  static thread_local std::unordered_map<const std::type_info*, bool> known;
  const std::type_info* kind = &typeid(*c);
  auto it = known.find(kind);
  if (it == known.end()) it = known.emplace(kind, dynamic_cast<T*>(c) != nullptr).first;
  return it->second ? static_cast<T*>(c) : nullptr;
}

template <class T>
T* FirstOf(const GameObject& o) {
  for (const auto& c : o.components())
    if (c->IsAlive())
      if (T* t = As<T>(c.get())) return t;
  return nullptr;
}

// The live components of one kind on an element, in order, without a heap allocation for
// the usual one or two.
template <class T>
struct AllOf {
  T* few[4];
  std::vector<T*> more;
  size_t n = 0;
  explicit AllOf(const GameObject& o) {
    for (const auto& c : o.components())
      if (c->IsAlive())
        if (T* t = As<T>(c.get())) {
          if (n < 4) few[n] = t;
          else more.push_back(t);
          ++n;
        }
  }
  struct It {
    const AllOf* all;
    size_t i;
    T* operator*() const { return i < 4 ? all->few[i] : all->more[i - 4]; }
    It& operator++() { return ++i, *this; }
    bool operator!=(const It& o) const { return i != o.i; }
  };
  It begin() const { return {this, 0}; }
  It end() const { return {this, n}; }
};

// What is inherited down the tree while walking it.
struct WalkState {
  float alpha = 1;
  bool blocks = true;
  bool clipped = false;
  Rect clip;  // screen pixels, origin bottom left
};

// Visits every active element below (and on) root in draw order. enter(obj, state) sees an
// element before its children; leave(obj, entered mask) after them.
template <class Enter, class Leave>
void WalkTree(GameObject& o, WalkState st, Enter&& enter, Leave&& leave) {
  if (!o.activeSelf() || !o.IsAlive()) return;
  for (CanvasGroup* g : AllOf<CanvasGroup>(o)) {
    if (!g->enabled()) continue;
    st.alpha *= g->alpha;
    if (!g->blocksRaycasts) st.blocks = false;
  }
  bool masked = false;
  if (RectMask* m = FirstOf<RectMask>(o); m && m->enabled())
    if (RectTransform* rt = RectTransformOf(&o)) {
      Rect r = Bounds(rt->WorldCorners());
      st.clip = st.clipped ? Intersect(st.clip, r) : r;
      st.clipped = true;
      masked = true;
    }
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

// Lays the tree out from the top, each element against its parent's rectangle handed down
// (an element without a rect transform hands down none: an empty one).
void SyncTree(GameObject& o, const Rect& parentRect) {
  RectTransform* rt = RectTransformOf(&o);
  const Rect own = rt ? rt->SyncWithin(parentRect) : Rect{};
  for (size_t i = 0; i < o.childCount(); ++i) SyncTree(*o.GetChild(i), own);
}

}  // namespace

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

void UICanvas::Layout() {
  RenderService& rs = scene().GetService<RenderService>();
  int w = std::max(1, rs.screenWidth()), h = std::max(1, rs.screenHeight());
  CanvasScaler* scaler = gameObject().GetComponent<CanvasScaler>();
  scale_ = scaler && scaler->enabled() ? scaler->ScaleFactor(w, h) : 1.0f;
  if (!(scale_ > 0)) scale_ = 1;
  size_ = {static_cast<float>(w) / scale_, static_cast<float>(h) / scale_};
  if (RectTransform* rt = gameObject().GetComponent<RectTransform>()) {
    rt->pivot = {0.5f, 0.5f};
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = size_;
    gameObject().transform.localRotation = 0;
    gameObject().transform.localScale = {scale_, scale_};
    rt->SetAnchoredPosition({w * 0.5f, h * 0.5f});
  }
  const RectTransform* top = gameObject().GetComponent<RectTransform>();
  SyncTree(gameObject(), top ? top->parentRect() : Rect{});
}

void UICanvas::FreshLayout() {
  const uint64_t now = scene().GetService<RenderService>().currentRender();
  if (now != 0 && laidOutIn_ == now) return;
  Layout();
  laidOutIn_ = now;
}

const RowCover* UICanvas::CoverAhead(const Canvas& canvas, bool skipHidden) {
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
  if (same) return later.shown.empty() ? nullptr : &later;
  later.shown.clear();
  later.complete = true;
  later.after = -1;
  const Affine2 flip{{1, 0}, {0, -1}, {0, static_cast<float>(canvas.height())}};
  CollectLater(gameObject(), flip, scale_, this, skipHidden ? coverOrdinal_ : -1, canvas.width(), canvas.height(), later);
  return later.shown.empty() ? nullptr : &later;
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
  FreshLayout();
  const uint64_t now = scene().GetService<RenderService>().currentRender();
  if (now != 0 && surveyedIn_ == now && surveySkip_ == skipHidden) return;
  surveyedIn_ = now;
  surveySkip_ = skipHidden;
  const int skipTo = skipHidden ? coverOrdinal_ : -1;
  int ordinal = 0;
  surveyKnown_ = true;
  partLooks_.clear();
  DrawHash all;
  all.Add(scale_);
  all.Add(skipTo);
  WalkTree(
      gameObject(), WalkState{},
      [&](GameObject& o, const WalkState& st, bool) {
        if (!surveyKnown_ || (st.clipped && (st.clip.w <= 0 || st.clip.h <= 0))) return;
        UIDrawContext ctx;
        ctx.alpha = st.alpha;
        for (UIGraphic* g : AllOf<UIGraphic>(o)) {
          if (!g->enabled()) continue;
          DrawHash h;
          if (ordinal++ >= skipTo) {
            const char* kind = typeid(*g).name();
            h.Add(kind);
            h.Add(o.transform.WorldMatrix());
            h.Add(g->DrawColor(ctx));
            h.Add(st.clipped);
            if (st.clipped) h.Add(st.clip);
            if (!g->HashLook(h)) {
              surveyKnown_ = false;
              return;
            }
          }
          partLooks_.push_back(h.value);
          all.Add(h.value);
        }
      },
      [](GameObject&, bool) {});
  surveyLook_ = all.value;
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
