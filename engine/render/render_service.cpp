#include "engine/render/render_service.h"

#include <algorithm>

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
  unchanged_ = skipUnchanged && SameAsLastFrame(canvas, first, cam, worldToPixel);
  if (unchanged_) {
    drawing_.clear();
    return;
  }
  rendering_ = true;
  if (!cover_) canvas.Clear(cam ? cam->backgroundColor : fallbackBackground);
  DrawFrom(canvas, first, cam, worldToPixel);
  rendering_ = false;
  drawing_.clear();
}

bool RenderService::SameAsLastFrame(const Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel) {
  DrawHash h;
  h.Add(canvas.image().pixels.data());
  h.Add(canvas.width());
  h.Add(canvas.height());
  h.Add(cover_);
  if (!cover_) h.Add(cam ? cam->backgroundColor : fallbackBackground);
  h.Add(worldToPixel);
  bool known = true;
  for (size_t i = first; i < drawing_.size() && known; ++i) {
    const Entry& e = drawing_[i];
    if (e.space == DrawSpace::World && !cam) continue;
    h.Add(e.d);
    known = e.d->HashFrame(h, e.d == cover_);
  }
  const bool same = known && haveLook_ && h.value == lastLook_;
  haveLook_ = known;
  lastLook_ = h.value;
  return same;
}

void RenderService::DrawFrom(Canvas& canvas, size_t first, Camera* cam, const Affine2& worldToPixel) {
  const Drawable* skippedTo = cover_;
  const Drawable* covered = nullptr;
  for (size_t i = first; i < drawing_.size(); ++i) {
    const Entry& e = drawing_[i];
    if (!e.d) continue;
    if (e.space == DrawSpace::World && !cam) continue;
    e.d->SetSkipHidden(e.d == skippedTo);
    e.d->Draw(canvas, e.space == DrawSpace::World ? worldToPixel : Affine2{});
    // A drawer that forgot to pop its clip must not cut the ones after it.
    while (canvas.clipDepth() > 0) canvas.PopClip();
    const bool covers = e.d->CoveredCanvas();
    if (e.d == skippedTo && !covers) {
      // It no longer covers: what was left out shows. The whole frame again, from the clear.
      cover_ = nullptr;
      canvas.Clear(cam ? cam->backgroundColor : fallbackBackground);
      DrawFrom(canvas, 0, cam, worldToPixel);
      return;
    }
    if (covers) covered = e.d;
  }
  cover_ = covered;
}

}  // namespace bf
