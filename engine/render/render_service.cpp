#include "engine/render/render_service.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/camera.h"

namespace bf {

void RenderService::Register(Drawable* d, DrawSpace space) {
  if (!d) return;
  for (Entry& e : entries_)
    if (e.d == d) {  // already in: keeps its place in the order
      e.space = space;
      return;
    }
  entries_.push_back({d, space, seq_++});
}

void RenderService::Unregister(Drawable* d) {
  if (cover_ == d) cover_ = nullptr;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [d](const Entry& e) { return e.d == d; }),
                 entries_.end());
  // A drawable that leaves while the frame is drawn (it destroyed itself) is skipped.
  if (rendering_)
    for (Entry& e : drawing_)
      if (e.d == d) e.d = nullptr;
}

bool RenderService::IsRegistered(const Drawable* d) const {
  return std::any_of(entries_.begin(), entries_.end(), [d](const Entry& e) { return e.d == d; });
}

size_t RenderService::drawableCount() const { return entries_.size(); }

void RenderService::AddCamera(Camera* c) {
  if (!c) return;
  RemoveCamera(c);
  cameras_.push_back(c);
  camera_ = c;
}

void RenderService::RemoveCamera(Camera* c) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
  if (camera_ == c) camera_ = cameras_.empty() ? nullptr : cameras_.back();
}

void RenderService::Render(Canvas& canvas) {
  if (canvas.width() <= 0 || canvas.height() <= 0) return;
  SetScreenSize(canvas.width(), canvas.height());
  ++renders_;
  inRender_ = true;
  while (canvas.clipDepth() > 0) canvas.PopClip();
  Camera* cam = camera_;
  Affine2 worldToPixel = cam ? cam->WorldToPixel(canvas.width(), canvas.height()) : Affine2{};

  drawing_ = entries_;
  std::stable_sort(drawing_.begin(), drawing_.end(), [](const Entry& a, const Entry& b) {
    if (a.space != b.space) return a.space == DrawSpace::World;
    int oa = a.d->SortOrder(), ob = b.d->SortOrder();
    if (oa != ob) return oa < ob;
    float da = a.d->SortDepth(), db = b.d->SortDepth();
    if (da != db) return da > db;
    return a.seq < b.seq;
  });
  // Start at what covered the canvas last frame, if it still stands: nothing beneath it
  // (nor the clear) could show.
  size_t first = 0;
  if (cover_) {
    auto it = std::find_if(drawing_.begin(), drawing_.end(), [&](const Entry& e) { return e.d == cover_; });
    if (it == drawing_.end() || (it->space == DrawSpace::World && !cam)) cover_ = nullptr;
    else first = static_cast<size_t>(it - drawing_.begin());
  }
  MarkHidden(canvas, first, cam, worldToPixel);
  const bool hashed = skipUnchanged || keepLayer;
  uint64_t whole = 0;
  const bool known = hashed && HashLooks(canvas, first, cam, worldToPixel, whole);
  unchanged_ = false;
  if (skipUnchanged) {
    unchanged_ = known && haveLook_ && whole == lastLook_;
    haveLook_ = known;
    lastLook_ = whole;
  }
  partsKept_ = 0;
  if (unchanged_) {
    drawing_.clear();
    if (keepLayer) lastLooks_.swap(looks_);
    inRender_ = false;
    return;
  }
  int from = 0, keepAfter = -1;
  if (keepLayer) {
    const int n = static_cast<int>(looks_.size());
    if (layer_ && layer_->parts <= n && looks_[static_cast<size_t>(layer_->parts - 1)] == layer_->look &&
        layer_->pixels.width == canvas.width() && layer_->pixels.height == canvas.height())
      from = layer_->parts;
    // Parts that look as they did last frame are likely to stay: keep them once they are more
    // than the layer holds (a single part is as cheap to draw as the layer is to copy).
    int same = 0;
    while (same < n && same < static_cast<int>(lastLooks_.size()) && looks_[static_cast<size_t>(same)] == lastLooks_[static_cast<size_t>(same)])
      ++same;
    if (same > from && same >= 2) keepAfter = same - 1;
  }
  rendering_ = true;
  if (from > 0) {
    // A layer taken again this frame holds the canvas before the pictures above it are drawn:
    // it must not hold what they were to cover.
    RestoreLayer(canvas, first, keepAfter < 0);
    partsKept_ = from;
  } else if (!cover_) {
    canvas.Clear(cam ? cam->backgroundColor : fallbackBackground);
  }
  DrawFrom(canvas, first, cam, worldToPixel, from, keepAfter);
  rendering_ = false;
  inRender_ = false;
  drawing_.clear();
  if (keepLayer) lastLooks_.swap(looks_);
}

void RenderService::MarkOnLayer(Canvas& canvas) {
  canvas.damage(Canvas::Reader::Layer).Reset(canvas.height());
  onLayer_ = {&canvas, std::as_const(canvas).image().pixels.data(), canvas.width(), canvas.height()};
}

void RenderService::RestoreLayer(Canvas& canvas, size_t first, bool skipCovered) {
  const Image& from = layer_->pixels;
  const OnLayer now{&canvas, std::as_const(canvas).image().pixels.data(), canvas.width(), canvas.height()};
  restored_ = 0;
  if (!(now == onLayer_)) {
    canvas.TouchAll();
    std::copy(from.pixels.begin(), from.pixels.end(), canvas.TouchedImage({}).pixels.begin());
    restored_ = static_cast<int64_t>(from.pixels.size());
    MarkOnLayer(canvas);
    return;
  }
  // The canvas is the layer but for what was drawn on it since: only that is put back, less
  // what opaque pictures after the layer will replace this frame anyway.
  const RowDamage& since = canvas.damage(Canvas::Reader::Layer);
  static const std::vector<const RowCover*> none;
  const std::vector<const RowCover*>& covers = skipCovered ? CoversAfterLayer(canvas, first, since) : none;
  static thread_local std::vector<std::pair<int, int>> runs, left;
  struct Skipped {
    int y, x0, x1;
  };
  static thread_local std::vector<Skipped> skipped;
  skipped.clear();
  Image& img = canvas.TouchedImage({});
  for (int y = since.top(); y < since.bottom(); ++y) {
    const auto [x0, x1] = since.Row(y);
    if (x1 <= x0) continue;
    runs.clear();
    for (const RowCover* c : covers) c->Covered(y, runs);
    OpenRuns(x0, x1, runs, left);
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(img.width);
    for (const auto& [a, b] : left) {
      std::copy(from.pixels.begin() + static_cast<std::ptrdiff_t>(at + a),
                from.pixels.begin() + static_cast<std::ptrdiff_t>(at + b),
                img.pixels.begin() + static_cast<std::ptrdiff_t>(at + a));
      canvas.Touch(a, y, b, y + 1);
      restored_ += b - a;
    }
    if (left.size() != 1 || left[0] != std::pair{x0, x1}) skipped.push_back({y, x0, x1});
  }
  MarkOnLayer(canvas);
  // What was left as it was still differs from the layer until a picture covers it.
  RowDamage& still = canvas.damage(Canvas::Reader::Layer);
  for (const Skipped& s : skipped) still.Add(s.x0, s.y, s.x1, s.y + 1);
}

const std::vector<const RowCover*>& RenderService::CoversAfterLayer(const Canvas& canvas, size_t first,
                                                                      const RowDamage& within) {
  static thread_local std::vector<const RowCover*> covers;
  covers.clear();
  if (within.clean()) return covers;
  int part = 0;  // parts before this entry, as DrawFrom counts them
  for (size_t i = first; i < drawing_.size(); ++i) {
    const Entry& e = drawing_[i];
    const int parts = partsOf_[i] < 0 ? 1 << 30 : partsOf_[i];
    const int at = part;
    part += parts;
    if (at + parts <= layer_->parts || e.space != DrawSpace::Screen || !e.d) continue;
    if (const RowCover* c = e.d->CoverAhead(canvas, e.d == cover_, std::max(0, layer_->parts - at)))
      covers.push_back(&c->Within(0, within.top(), canvas.width(), within.bottom()));
  }
  return covers;
}

namespace {

// Whether the covered runs of every row of r (canvas pixels) leave none of it showing.
bool WhollyCovered(const std::vector<const RowCover*>& covers, const Rect& r, int w, int h) {
  const int x0 = std::max(0, static_cast<int>(std::floor(r.x))), x1 = std::min(w, static_cast<int>(std::ceil(r.x + r.w)));
  const int y0 = std::max(0, static_cast<int>(std::floor(r.y))), y1 = std::min(h, static_cast<int>(std::ceil(r.y + r.h)));
  if (x1 <= x0 || y1 <= y0) return true;  // nothing of it on the canvas
  static thread_local std::vector<const RowCover*> near;
  near.clear();
  for (const RowCover* c : covers) near.push_back(&c->Within(x0, y0, x1, y1));
  static thread_local std::vector<std::pair<int, int>> runs;
  for (int y = y0; y < y1; ++y) {
    runs.clear();
    for (const RowCover* c : near) c->Covered(y, runs);
    std::sort(runs.begin(), runs.end());
    int at = x0;
    for (const auto& [a, b] : runs) {
      if (a > at) break;
      at = std::max(at, b);
      if (at >= x1) break;
    }
    if (at < x1) return false;
  }
  return true;
}

}  // namespace

void RenderService::MarkHidden(const Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel) {
  hidden_.assign(drawing_.size(), 0);
  hiddenCount_ = 0;
  if (!hideCovered || !cam) return;
  // World drawables that can say where they draw; only then are the screens asked.
  static thread_local std::vector<std::pair<size_t, Rect>> candidates;
  candidates.clear();
  for (size_t i = first; i < drawing_.size(); ++i) {
    const Entry& e = drawing_[i];
    Rect px;
    if (e.space == DrawSpace::World && e.d != cover_ && e.d->PixelBounds(worldToPixel, px)) candidates.emplace_back(i, px);
  }
  if (candidates.empty()) return;
  std::vector<const RowCover*> covers;
  for (size_t i = first; i < drawing_.size(); ++i)
    if (drawing_[i].space == DrawSpace::Screen)
      if (const RowCover* c = drawing_[i].d->CoverAhead(canvas, drawing_[i].d == cover_)) covers.push_back(c);
  if (covers.empty()) return;
  for (const auto& [i, px] : candidates)
    if (WhollyCovered(covers, px, canvas.width(), canvas.height())) {
      hidden_[i] = 1;
      ++hiddenCount_;
    }
}

bool RenderService::HashLooks(const Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel,
                              uint64_t& whole) {
  looks_.clear();
  partsOf_.assign(drawing_.size(), 0);
  DrawHash h;
  h.Add(canvas.image().pixels.data());
  h.Add(canvas.width());
  h.Add(canvas.height());
  h.Add(cover_);
  if (!cover_) h.Add(cam ? cam->backgroundColor : fallbackBackground);
  h.Add(worldToPixel);
  for (size_t i = first; i < drawing_.size(); ++i) {
    const Entry& e = drawing_[i];
    if (e.space == DrawSpace::World && !cam) continue;
    h.Add(e.d);
    if (hidden_[i]) {  // nothing of it shows
      h.Add(uint8_t{0xC0});
      looks_.push_back(h.value);
      partsOf_[i] = 1;
      continue;
    }
    const size_t before = looks_.size();
    if (!e.d->HashParts(h, e.d == cover_, looks_)) {
      partsOf_[i] = -1;  // how many it has is not known: every part from here on is its
      return false;
    }
    partsOf_[i] = static_cast<int>(looks_.size() - before);
  }
  whole = h.value;
  return true;
}

void RenderService::DrawFrom(Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel, int from,
                             int keepAfter) {
  const Drawable* skippedTo = cover_;
  const Drawable* covered = nullptr;
  auto keep = [&, this] {
    if (!layer_) layer_ = std::make_unique<Layer>();
    layer_->pixels = std::as_const(canvas).image();
    MarkOnLayer(canvas);
    layer_->parts = keepAfter + 1;
    layer_->look = looks_[static_cast<size_t>(keepAfter)];
    layer_->cover = covered;
  };
  const bool partsKnown = from > 0 || keepAfter >= 0;
  int part = 0;  // parts before this entry
  for (size_t i = first; i < drawing_.size(); ++i) {
    const Entry& e = drawing_[i];
    const int parts = !partsKnown ? 1 : partsOf_[i] < 0 ? 1 << 30 : partsOf_[i];
    const int at = part;
    part += parts;
    if (!e.d) continue;
    if (e.space == DrawSpace::World && !cam) continue;
    if (at + parts <= from) {  // the layer holds it
      if (e.d == layer_->cover) covered = e.d;
      continue;
    }
    if (hidden_[i]) {
      if (keepAfter == at) keep();
      continue;
    }
    e.d->SetSkipHidden(e.d == skippedTo);
    const Affine2& m = e.space == DrawSpace::World ? worldToPixel : Affine2{};
    const bool keepsHere = keepAfter >= at && keepAfter < at + parts;
    if (parts > 1 && (from > at || keepsHere)) {
      PartDraw p;
      p.from = std::max(0, from - at);
      if (keepsHere) {
        p.keepAfter = keepAfter - at;
        p.keep = keep;
      }
      e.d->DrawParts(canvas, m, p);
    } else {
      e.d->Draw(canvas, m);
    }
    // A drawer that forgot to pop its clip must not cut the ones after it.
    while (canvas.clipDepth() > 0) canvas.PopClip();
    const bool covers = e.d->CoveredCanvas();
    if (e.d == skippedTo && !covers) {
      // It no longer covers: what was left out shows. The whole frame again, from the clear.
      cover_ = nullptr;
      canvas.Clear(cam ? cam->backgroundColor : fallbackBackground);
      partsKept_ = 0;
      DrawFrom(canvas, 0, cam, worldToPixel);
      return;
    }
    if (covers) covered = e.d;
    if (keepsHere && parts == 1) keep();
    // A layer taken after its last part holds it whole: it covers the canvas in that layer too.
    else if (covers && keepsHere && keepAfter == at + parts - 1) layer_->cover = e.d;
  }
  cover_ = covered;
}

}  // namespace bf
