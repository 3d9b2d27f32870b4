/*
 * Each hook records the game's request in the log and gives no answer, so an ad waits until an
 * answer is played by hand. The queries count that log or filter the live ads, keeping their
 * order.
 */
#include "engine/platform/ad_sdk_scripted.h"

namespace bf {

int ScriptedAdSdk::Count(Request::Kind kind, AdKind ad) const {
  int n = 0;
  for (const Request& r : log)
    if (r.kind == kind && r.ad == ad) ++n;
  return n;
}

std::vector<std::shared_ptr<Ad>> ScriptedAdSdk::All(AdKind kind) const {
  std::vector<std::shared_ptr<Ad>> out;
  for (auto& ad : LiveAds())
    if (ad->kind() == kind) out.push_back(ad);
  return out;
}

std::shared_ptr<Ad> ScriptedAdSdk::Latest(AdKind kind) const {
  auto all = All(kind);
  // The empty test must come first, since back() on an empty vector is undefined.
  return all.empty() ? nullptr : all.back();
}

void ScriptedAdSdk::OnLoad(Ad& ad) { log.push_back({Request::Load, ad.kind(), ad.unitId()}); }

void ScriptedAdSdk::OnShow(Ad& ad) {
  log.push_back({Request::Show, ad.kind(), ad.unitId(), ad.position()});
}

void ScriptedAdSdk::OnHide(Ad& ad) { log.push_back({Request::Hide, ad.kind(), ad.unitId()}); }

void ScriptedAdSdk::OnDestroy(Ad& ad) { log.push_back({Request::Destroy, ad.kind(), ad.unitId()}); }

}  // namespace bf
