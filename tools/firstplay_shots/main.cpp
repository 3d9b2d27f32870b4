// Pictures of what a new player meets in the first minutes, rendered headless:
//   firstplay_shots [out_dir]   (default docs/pictures/firstplay)
// The options with the consent switch, the clear card after the first clear's gift and after
// a three-star replay, the failed card for a spill and for a fall past the goal, and the
// native ad view beside the failed card on a phone and on a tablet.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/platform/ad_sdk_house.h"
#include "engine/render/canvas.h"
#include "game/game_control.h"
#include "game/stage_play.h"
#include "services/social_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/results/stage_clear.h"

using namespace bf;
using testhud::HudScene;

namespace {

bool Save(HudScene& h, const std::string& path) {
  bool ok = h.Shot(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

// Stage 3 played and lost the way asked, the failed card at rest.
void Lose(HudScene& h, int water) {
  PlayLastTriedStage();
  h.Seconds(1.2f);
  GameControl& gc = *h.play.game;
  gc.waterInCup = water;
  h.ui().ParticlesLeft(water, 100);  // the gauge behind the card shows the same water
  gc.CheckGameOver(false);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "docs/pictures/firstplay";
  bool ok = true;
  auto atStage3 = [](UserData& u) { u.lastTryStage = 2; };
  {
    HudScene h(10, 1080, 1920, atStage3);
    h.Frames(1);
    h.ui().NextGame();
    h.ui().ShowOption();
    h.Seconds(0.6f);
    ok &= Save(h, out + "/options_consent.png");
  }
  // The clear card: the first clear's gift (under its popup, closed), and a three-star replay.
  for (bool replay : {false, true}) {
    HudScene h(10, 1080, 1920, [replay](UserData& u) { u.lastTryStage = replay ? 5 : 1; });
    h.Frames(1);
    PlayLastTriedStage();
    h.Frames(2);
    h.ui().ShowNext(false, false, 3, replay ? 3 : -1);
    h.Seconds(3);
    if (!replay) {
      GameObject* popups = h.hud.popupParent;
      if (auto* sc = popups->GetChild(popups->childCount() - 1)->GetComponent<UI_stageClear>()) sc->CloseFreeGift();
      h.Seconds(0.6f);
    }
    ok &= Save(h, out + (replay ? "/clear_three_stars_again.png" : "/clear_first_gift.png"));
  }
  for (int water : {6, 100}) {
    HudScene h(10, 1080, 1920, atStage3);
    h.Frames(1);
    Lose(h, water);
    h.Seconds(2.5f);
    ok &= Save(h, out + (water == 100 ? "/failed_fell_past_goal.png" : "/failed_spilled.png"));
  }
  for (auto [w, hgt] : {std::pair{1080, 1920}, std::pair{1536, 2048}}) {
    HudScene h(10, w, hgt, atStage3);
    HouseAdConfig c;
    c.loadDelayMs = 0;
    c.fillPercent = 100;
    h.scene->GetService<AdService>().Install(std::make_unique<HouseAdSdk>(*h.scene, c));
    h.Seconds(1);
    Lose(h, 5);  // the evaluation asks for the big view in the centre
    h.Seconds(3);
    ok &= Save(h, out + "/ad_beside_failed_" + std::to_string(w) + "x" + std::to_string(hgt) + ".png");
  }
  return ok ? 0 : 1;
}
