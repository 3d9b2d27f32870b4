/*
 * Builds a card with a title, wrapped text and an OK button on its own canvas; closing destroys
 * that canvas's root object and then calls the caller's function.
 */
#include "engine/platform/notice.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/platform/ad_sdk_ui.h"

namespace bf {

namespace pal = overlay::palette;

Notice* Notice::Open(Scene& scene, const std::string& title, const std::string& text,
                     std::function<void()> onClose) {
  using namespace overlay;
  Notice* notice = nullptr;
  MakeCanvas(scene, "Notice", kPromptOrder + 10, [&](GameObject& root) {
    notice = root.AddComponent<Notice>();
    notice->onClose = std::move(onClose);
    Vec2 size;
    GameObject* card = PromptCard(scene, root, 760, size);
    Label(*Place(*card, "Title", {0.5f, 1}, {0, -70}, {size.x - 80, 100}), title, 64, pal::kInk, true);
    UIText* body = Label(*Place(*card, "Text", {0.5f, 1}, {0, -180}, {size.x - 120, 360}), text, 40, pal::kMuted);
    body->wrap = true;
    // The button outlives this call, so its handler captures a copy of the pointer and not the
    // local variable notice.
    Notice* n = notice;
    notice->ok = PillButton(*card, "OK", {0.5f, 0}, {0, 70}, {480, 130}, "OK", pal::kSky, Color::White(),
                            [n] { n->Close(); });
  });
  return notice;
}

void Notice::RemapRefs(const RefRemap& m) { ok.Remap(m); }

void Notice::Close() {
  if (closed_) return;
  closed_ = true;
  // Moved to a local first, so the callback does not depend on this component once Destroy has
  // been called.
  auto tell = std::move(onClose);
  onClose = {};
  scene().Destroy(&gameObject());
  if (tell) tell();
}

}  // namespace bf
