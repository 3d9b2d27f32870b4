// A headless UI scene: a screen size, a canvas with its scaler, and element builders.
#pragma once
#include <string>

#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/render_service.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf::testui {

constexpr float kFrame = 1.0f / 60.0f;

struct UIScene {
  explicit UIScene(int w = 1080, int h = 1920, float match = 0) {
    scene.GetService<RenderService>().SetScreenSize(w, h);
    canvasObj = scene.Instantiate({"Canvas", [match](GameObject& o) {
                                     o.AddComponent<RectTransform>();
                                     o.AddComponent<CanvasScaler>()->matchWidthOrHeight = match;
                                     o.AddComponent<UICanvas>();
                                   }});
    canvas = canvasObj->GetComponent<UICanvas>();
  }
  void Resize(int w, int h) {
    scene.GetService<RenderService>().SetScreenSize(w, h);
    canvas->Layout();
  }
  // An element with point anchors at `anchor` (pivot there too), at p, of size s.
  GameObject* Box(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 p, Vec2 s) {
    GameObject* o = scene.CreateObject(name, parent ? parent : canvasObj);
    o->AddComponent<RectTransform>()->SetPoint(anchor, p, s);
    return o;
  }
  UIImage* Image(GameObject* parent, const std::string& name, Vec2 p, Vec2 s, Color c = Color::White()) {
    GameObject* o = Box(parent, name, {0.5f, 0.5f}, p, s);
    auto* img = o->AddComponent<UIImage>();
    img->color = c;
    return img;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  // A tap as the window delivers it: down in one frame, up in the next.
  void Press(Vec2 p, int finger = 0) {
    scene.GetService<Input>().Push({PointerEvent::Down, finger, p});
    scene.Tick(kFrame);
  }
  void Move(Vec2 p, int finger = 0) {
    scene.GetService<Input>().Push({PointerEvent::Move, finger, p});
    scene.Tick(kFrame);
  }
  void Release(Vec2 p, int finger = 0) {
    scene.GetService<Input>().Push({PointerEvent::Up, finger, p});
    scene.Tick(kFrame);
  }
  void Tap(Vec2 p) {
    Press(p);
    Release(p);
  }

  Scene scene;
  GameObject* canvasObj = nullptr;
  UICanvas* canvas = nullptr;
};

}  // namespace bf::testui
