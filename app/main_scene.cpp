// The main scene. Until the game's controllers arrive this is a small smoke scene: a
// camera, a cup drawn from shapes, a world text and a button that reacts to taps.
#include <string>

#include "app/game_app.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace bf {

namespace {

struct TapCounter : Copyable<TapCounter> {
  Ref<UIText> label;
  Ref<UIImage> face;
  int taps = 0;
  void Tapped() {
    ++taps;
    if (label) label->text = "tapped " + std::to_string(taps);
    if (face) face->color = taps % 2 ? Color::Bytes(255, 190, 60) : Color::Bytes(90, 200, 255);
  }
  void RemapRefs(const RefRemap& m) override {
    label.Remap(m);
    face.Remap(m);
  }
};

void BuildSmoke(GameObject& root) {
  GameObject* cam = root.AddChild("Main Camera");
  cam->AddComponent<Camera>()->orthographicSize = 6;

  GameObject* cup = root.AddChild("Cup");
  auto* body = cup->AddComponent<ShapeRenderer>();
  body->SetPolygon({{-0.6f, 0.8f}, {-0.45f, -0.8f}, {0.45f, -0.8f}, {0.6f, 0.8f}});
  body->fillColor = Color::Bytes(240, 240, 250);
  body->outlineColor = Color::Bytes(40, 50, 80);
  body->outlineWidth = 0.06f;
  GameObject* water = cup->AddChild("Water");
  auto* w = water->AddComponent<ShapeRenderer>();
  w->SetPolygon({{-0.52f, 0.3f}, {-0.42f, -0.72f}, {0.42f, -0.72f}, {0.52f, 0.3f}});
  w->fillColor = Color::Bytes(60, 150, 255);
  w->sortingOrder = 1;

  GameObject* title = root.AddChild("Title");
  title->transform.localPosition = {0, 3};
  auto* text = title->AddComponent<TextMesh>();
  text->text = "Brimful";
  text->characterSize = 0.6f;
  text->anchor = TextAnchor::MiddleCenter;
  text->alignment = TextAlignment::Center;

  GameObject* canvas = root.AddChild("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<UICanvas>();
  canvas->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
  GameObject* button = canvas->AddChild("Button");
  auto* rt = button->AddComponent<RectTransform>();
  rt->SetPoint({0.5f, 0}, {0, 300}, {560, 160});
  auto* img = button->AddComponent<UIImage>();
  img->color = Color::Bytes(90, 200, 255);
  auto* btn = button->AddComponent<Button>();
  GameObject* labelObj = button->AddChild("Label");
  labelObj->AddComponent<RectTransform>()->StretchToParent();
  auto* label = labelObj->AddComponent<UIText>();
  label->text = "tap me";
  label->fontSize = 64;
  label->color = Color::Bytes(20, 30, 60);
  auto* counter = button->AddComponent<TapCounter>();
  counter->label = label;
  counter->face = img;
  btn->AddListener([counter] { counter->Tapped(); });
}

}  // namespace

void BuildMainScene(Scene& scene, AppContext&) { scene.Instantiate({"Main", BuildSmoke}); }

}  // namespace bf
