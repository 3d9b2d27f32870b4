#include "game/stage_play.h"

#include <algorithm>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/fluid/fluid_emitter.h"  // the renderer header needs it
#include "engine/fluid/fluid_renderer.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "game/camera_control.h"
#include "game/cup_template.h"
#include "game/game_control.h"
#include "game/sound_control.h"
#include "game/touch_effect.h"
#include "ui/hud/ui_control.h"

namespace bf {

namespace {
constexpr float kCameraDepth = -10;     // the child camera sits in front of the stage
constexpr int kBackgroundOrder = -100;  // behind everything of the stage

// Keeps the chapter's background covering the whole view, whatever its picture's size and
// the screen's shape (it rides on the camera rig).
class BackgroundFit : public Copyable<BackgroundFit> {
 public:
  Ref<SpriteRenderer> render;
  void RemapRefs(const RefRemap& m) override { render.Remap(m); }
  void Update() override {
    const Camera* cam = CameraControl::mainCamera.Get();
    const SpriteRenderer* r = render.Get();
    if (!cam || !r || !r->sprite) return;
    Vec2 size = r->sprite.size();
    if (size.x <= 0 || size.y <= 0) return;
    float h = 2 * cam->orthographicSize, w = h * cam->aspect();
    float k = std::max(w / size.x, h / size.y);
    gameObject().transform.localScale = {k, k};
  }
};
}  // namespace

StagePlay AddStagePlay(GameObject& root) {
  Scene& scene = root.scene();
  // Taps are read from the first touch of this frame.
  scene.GetService<Input>();

  StagePlay out;
  out.stageParent = root.AddChild("StageParent");

  GameObject* rig = root.AddChild("CameraRig");
  GameObject* cam = rig->AddChild("Main Camera");
  cam->transform.z = kCameraDepth;
  cam->AddComponent<Camera>();
  cam->AddComponent<FluidRenderer>();
  GameObject* bg = rig->AddChild("Background");
  auto* bgRenderer = bg->AddComponent<SpriteRenderer>();
  bgRenderer->sortingOrder = kBackgroundOrder;
  bg->AddComponent<BackgroundFit>()->render = bgRenderer;
  out.camera = rig->AddComponent<CameraControl>();

  GameObject* gcObj = root.AddChild("GameControl");
  out.game = gcObj->AddComponent<GameControl>();
  out.game->_StageParent = out.stageParent;
  out.game->camera = out.camera;
  out.game->bgRenderer = bgRenderer;

  out.sound = AddSoundControl(root);
  return out;
}

void FillStagePlayCatalogue(ResourceControl& catalogue) {
  catalogue.touchEffect = MakeTouchEffectTemplate();
  for (Cups& cup : catalogue.cupData) {
    CupLook look;
    look.key = cup.cupKey;
    look.shape = cup.shape;
    look.paint = cup.paint;
    look.liquid = cup.waterColor;
    cup.cupIngamePrefab = MakeCupTemplate(look);
  }
}

void PlayLastTriedStage() {
  GameControl* gc = GameControl::_instance;
  if (!gc) return;
  gc->SetStage(DataControl::USER_DATA.lastTryStage);
  if (UIControl* ui = UIControl::_instance) {
    ui->HideGamestarter();
    ui->HideStageList();
  }
  gc->GameStart();
}

}  // namespace bf
