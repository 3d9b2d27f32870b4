// Renders the HUD's screens headless into PNG files, for looking at them:
//   hud_shots [out_dir]   (default docs/)
// Stage list at 1080x1920, 1080x2340 and 1536x2048, the start overlay, the HUD mid-stage
// and with its options unfolded.
#include <cstdio>
#include <string>

#include "tests/hud/hud_scene.h"

using namespace bf;
using testhud::HudScene;

namespace {

// A player part way through chapter 2.
void Progress(UserData& u) {
  for (int s = 0; s < 27; ++s) u.AddProgress(s, 1 + (s * 7) % 3);
  u.AddProgress(27, 0);
  u.lastTryStage = 27;
  u.coins = 1480;
  u.infinityRecord = 0;
}

bool Save(HudScene& h, const std::string& path) {
  bool ok = h.Shot(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "docs";
  bool ok = true;
  const int sizes[3][2] = {{1080, 1920}, {1080, 2340}, {1536, 2048}};
  for (auto& s : sizes) {
    HudScene h(100, s[0], s[1], Progress);
    h.Frames(2);
    h.ui().NextGame();  // past the start overlay: the stage list
    h.Seconds(1.5f);
    ok &= Save(h, out + "/hud_stage_list_" + std::to_string(s[0]) + "x" + std::to_string(s[1]) + ".png");
  }
  {
    HudScene h(100, 1080, 1920, Progress);
    h.Seconds(1);
    ok &= Save(h, out + "/hud_start_overlay.png");
  }
  {
    HudScene h(100, 1080, 1920, [](UserData& u) {
      Progress(u);
      u.lastTryStage = 31;
      u.infinityRecord = 48.25f;
    });
    h.Frames(2);
    h.ui().NextGame();
    h.Seconds(1.5f);
    ok &= Save(h, out + "/hud_stage_list_endless_open.png");
  }
  {
    HudScene h(100, 1080, 1920, Progress);
    h.Frames(2);
    h.ui().NextGame();
    h.Frames(2);
    // Stage 12 (index 11): chosen from the list, then a cup that spilled to 55.
    h.list().buttons()[11]->OnSelect();
    h.Seconds(2);
    h.ui().ParticlesLeft(55, 100);
    h.ui().RefreshStars(55, 100);
    h.ui().StarEarned(0);
    h.Seconds(0.5f);
    ok &= Save(h, out + "/hud_ingame.png");
    h.ui().ShowOptionIngame();
    h.Seconds(0.5f);
    ok &= Save(h, out + "/hud_ingame_options.png");
  }
  {
    HudScene h(100, 1080, 1920, [](UserData& u) {
      Progress(u);
      u.lastTryStage = 31;
    });
    h.Frames(2);
    h.ui().NextGame();
    h.ui().StartInfiniteMode();
    h.Seconds(3);
    ok &= Save(h, out + "/hud_endless.png");
  }
  return ok ? 0 : 1;
}
