/*
 * Records which screen areas ad views must avoid and computes where a view fits around them. Each
 * enabled component publishes its element's bounds on every update under its own address, and the
 * service raises its serial only when something really changed. A user of the service compares
 * serials and passes the areas, in canvas units, to PlaceView, which depends on nothing but its
 * arguments.
 */
#include "engine/platform/ad_keep_clear.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace bf {

namespace {

bool Same(Rect a, Rect b) {
  return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f && std::fabs(a.w - b.w) < 0.5f &&
         std::fabs(a.h - b.h) < 0.5f;
}

bool Overlap(Rect a, Rect b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

}  // namespace

// The stored rect stays when the new one is within half a pixel, so slow drift is measured from
// the last accepted rect and still registers once it adds up to 0.5.
void AdKeepClearService::Set(const void* owner, Rect r) {
  auto it = areas_.find(owner);
  if (it != areas_.end() && Same(it->second, r)) return;
  areas_[owner] = r;
  ++serial_;
}

void AdKeepClearService::Release(const void* owner) {
  if (areas_.erase(owner)) ++serial_;
}

std::vector<Rect> AdKeepClearService::areas() const {
  std::vector<Rect> out;
  for (const auto& [owner, r] : areas_) out.push_back(r);
  return out;
}

void AdKeepClear::Publish() {
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  auto c = rt->WorldCorners();
  // The corners may be rotated, so the area is their axis-aligned bounding box.
  Vec2 lo{std::min({c[0].x, c[1].x, c[2].x, c[3].x}), std::min({c[0].y, c[1].y, c[2].y, c[3].y})};
  Vec2 hi{std::max({c[0].x, c[1].x, c[2].x, c[3].x}), std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
  scene().GetService<AdKeepClearService>().Set(this, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
}

void AdKeepClear::OnDisable() { scene().GetService<AdKeepClearService>().Release(this); }

void AdKeepClear::OnDestroy() {
  if (auto* s = scene().FindService<AdKeepClearService>()) s->Release(this);
}

ViewPlacement PlaceView(Vec2 screen, Vec2 size, ViewSide asked, const std::vector<Rect>& keepClear) {
  // Takes the height as an argument because a shrunk view sits closer to its edge. On a 1920 high
  // screen, Top gives 1779 for height 250.
  auto askedCentre = [&](float h) {
    switch (asked) {
      case ViewSide::Top: return screen.y - kViewMargin - h * 0.5f;
      case ViewSide::Bottom: return kViewMargin + h * 0.5f;
      case ViewSide::Centre: break;
    }
    return screen.y * 0.5f;
  };
  ViewPlacement p;
  p.centre = {screen.x * 0.5f, askedCentre(size.y)};
  const Rect where{p.centre.x - size.x * 0.5f, p.centre.y - size.y * 0.5f, size.x, size.y};
  if (std::none_of(keepClear.begin(), keepClear.end(), [&](Rect r) { return Overlap(r, where); })) return p;

  // The free bands between the kept areas, across the view's width.
  std::vector<std::pair<float, float>> blocked;
  for (Rect r : keepClear)
    if (r.x < where.x + where.w && where.x < r.x + r.w) blocked.push_back({r.y, r.y + r.h});
  std::sort(blocked.begin(), blocked.end());
  std::vector<std::pair<float, float>> free;
  float from = 0;
  for (auto [lo, hi] : blocked) {
    if (lo > from) free.push_back({from, lo});
    // The maximum matters for nested areas: after 100..500, an area 200..300 must not pull the
    // sweep back to 300.
    from = std::max(from, hi);
  }
  if (from < screen.y) free.push_back({from, screen.y});

  const float widthScale = std::min(1.0f, (screen.x - 2 * kViewMargin) / size.x);
  float best = -1, bestDistance = 0;
  for (auto [lo, hi] : free) {
    // Both margins come off the band first: a 300 high band holds a 500 high view at (300 - 32) /
    // 500 = 0.536.
    const float s = std::min(widthScale, (hi - lo - 2 * kViewMargin) / size.y);
    if (s <= 0) continue;
    const float h = size.y * s;
    // Hug the band's edge on the asked side, else sit in its middle.
    const float centre = asked == ViewSide::Top      ? hi - kViewMargin - h * 0.5f
                         : asked == ViewSide::Bottom ? lo + kViewMargin + h * 0.5f
                                                     : (lo + hi) * 0.5f;
    const float distance = std::fabs(centre - askedCentre(h));
    // Scales within 0.001 count as equal, and then the nearer band wins.
    if (s > best + 1e-3f || (std::fabs(s - best) <= 1e-3f && distance < bestDistance)) {
      best = s;
      bestDistance = distance;
      p.centre.y = centre;
    }
  }
  // When no band is usable best is still -1, so the view is hidden and the scale means nothing.
  p.scale = std::min(1.0f, best);
  p.visible = best >= kMinViewScale;
  return p;
}

}  // namespace bf
