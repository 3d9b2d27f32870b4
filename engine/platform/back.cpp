#include "engine/platform/back.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "engine/ui/ui_canvas.h"

namespace bf {

void BackHandler::OnEnable() { scene().GetService<BackService>().Add(this); }
void BackHandler::OnDisable() { scene().GetService<BackService>().Remove(this); }
void BackHandler::OnDestroy() {
  if (BackService* s = scene().FindService<BackService>()) s->Remove(this);
}

int BackHandler::layer() const {
  const UICanvas* canvas = CanvasOf(gameObject());
  return canvas ? canvas->sortOrder : 0;
}

BackService::BackService(Scene& scene) : scene_(scene) {
  // After Input's own step, so the press of this frame is known; before the updates, so a
  // screen closed by back is gone from this frame's play.
  scene.GetService<Input>();
  scene.AddSystem(Phase::Input, [this](float) {
    if (scene_.GetService<Input>().backPressed()) Dispatch();
  });
}

void BackService::Add(BackHandler* h) {
  Remove(h);
  h->activation_ = nextActivation_++;
  handlers_.push_back(h);
}

void BackService::Remove(BackHandler* h) { std::erase(handlers_, h); }

std::vector<BackHandler*> BackService::Stack() const {
  std::vector<BackHandler*> live;
  for (BackHandler* h : handlers_)
    if (h->IsAlive() && h->gameObject().IsAlive() && h->gameObject().activeInHierarchy() && h->onBack)
      live.push_back(h);
  std::sort(live.begin(), live.end(), [](const BackHandler* a, const BackHandler* b) {
    if (a->layer() != b->layer()) return a->layer() > b->layer();
    if (a->priority != b->priority) return a->priority > b->priority;
    return a->activation() > b->activation();
  });
  return live;
}

BackHandler* BackService::Top() const {
  auto stack = Stack();
  return stack.empty() ? nullptr : stack.front();
}

bool BackService::Dispatch() {
  ++presses_;
  // Asked in the order of the press; one that closes a screen may change the stack.
  for (BackHandler* h : Stack()) {
    auto onBack = h->onBack;
    if (onBack()) return true;
  }
  return false;
}

}  // namespace bf
