// Renders the stage-clear reward panel and the free-gift popup headless into PNG files:
//   reward_shots [out_dir]   (default docs/)
// results_reward.png: the three-star reel spinning, the item revealed with its buttons, and
// the item owned after its last video (three frames side by side); results_free_gift.png:
// the first clear's gift popup.
#include <cstdio>
#include <string>
#include <vector>

#include "data/data_control.h"
#include "engine/render/canvas.h"
#include "engine/render/render_service.h"
#include "services/social_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/hud/ui_control.h"
#include "ui/results/reward_panel.h"
#include "ui/results/stage_clear.h"

using namespace bf;
using testhud::HudScene;

namespace {

// A player part way into chapter 1, about to win stage 7 (index 6) for the first time.
void Progress(UserData& u) {
  for (int s = 0; s < 6; ++s) u.AddProgress(s, 2 + s % 2);
  u.AddProgress(6, 0);
  u.lastTryStage = 6;
  u.coins = 1480;
}

Image Frame(HudScene& h) {
  RenderService& render = h.scene->GetService<RenderService>();
  Canvas canvas(render.screenWidth(), render.screenHeight());
  render.Render(canvas);
  return canvas.image();
}

bool Save(const Image& img, const std::string& path) {
  const bool ok = SavePng(img, path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

// Frames of one size side by side with a gap.
Image SideBySide(const std::vector<Image>& frames, int gap) {
  const int w = frames.front().width, h = frames.front().height;
  const int n = static_cast<int>(frames.size());
  Canvas out(n * w + (n - 1) * gap, h);
  out.Clear(Color::Bytes(24, 30, 44));
  for (int i = 0; i < n; ++i)
    out.DrawImage(frames[i], Rect{static_cast<float>(i * (w + gap)), 0, static_cast<float>(w), static_cast<float>(h)},
                  Color::White());
  return out.image();
}

// Plays stage `played` (index) for a moment, then opens the stage-clear screen over it as
// the won evaluation does, with lastTryStage moved on.
UI_stageClear* OpenClear(HudScene& h, int played, int stars, bool firstClear) {
  h.Frames(2);
  h.ui().NextGame();  // past the start overlay: the stage list
  h.Frames(2);
  h.list().buttons()[played]->OnSelect();
  h.Seconds(1.5f);
  DataControl::USER_DATA.AddProgress(played, stars);
  DataControl::USER_DATA.lastTryStage = played + 1;
  GameObject* o = h.scene->Instantiate(MakeStageClearTemplate(), h.hud.popupParent);
  auto* sc = o->GetComponent<UI_stageClear>();
  sc->SetStarEarned(stars);
  if (firstClear) sc->GiveGold();
  return sc;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "docs";
  bool ok = true;
  {
    HudScene h(100, 1080, 1920, Progress, 21);
    UI_stageClear* sc = OpenClear(h, 6, 3, true);
    sc->SetCupEarn();
    h.Frames(1);
    // The opening: stars by 1.3 s, then the reel; mid-spin at about 2.6 s.
    h.Seconds(2.1f);
    const Image spinning = Frame(h);
    h.Seconds(3.6f);
    const Image revealed = Frame(h);
    // Two views watched already; the third video pays and the item is the player's.
    UI_rewardPanel* panel = sc->reward.Get();
    if (panel->isFace)
      DataControl::USER_DATA.AddFaceViewCount(panel->ItemKey(), panel->VideoCount() - 1);
    else
      DataControl::USER_DATA.AddSkinViewCount(panel->ItemKey(), panel->VideoCount() - 1);
    panel->RefreshCupData();
    panel->WatchVideoForCup();
    h.social->FinishRewarded(true);
    h.Seconds(0.5f);
    const Image owned = Frame(h);
    ok &= Save(SideBySide({spinning, revealed, owned}, 40), out + "/results_reward.png");
  }
  {
    HudScene h(100, 1080, 1920, {}, 3);
    UI_stageClear* sc = OpenClear(h, 0, 3, true);  // stage 1, won for the first time
    sc->SetFreeGift("CUP_LEGEND_002");
    h.Frames(1);
    for (int i = 0; i < 300 && sc->isTouchBlock; ++i) h.Frames(1);
    h.Seconds(0.8f);  // the frame is open, the confetti in the air
    ok &= Save(Frame(h), out + "/results_free_gift.png");
  }
  return ok ? 0 : 1;
}
