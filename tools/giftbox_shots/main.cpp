// Renders the gift box headless into PNG files (half size, 540 x 960):
//   giftbox_shots [out_dir]   (default docs/pictures/giftbox)
// three_keys.png: the box as a stage clear brings it; gold_gift.png: a gift of gold opened;
// cup_gift.png: a top-grade cup come out of a gift; refill_offer.png: the keys spent and the
// more-keys video offered; waiting.png: the box opened from the stage list with one key.
#include <cstdio>
#include <string>

#include "data/data_control.h"
#include "services/social_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/hud/ui_control.h"
#include "ui/results/gift_box.h"

using namespace bf;
using testhud::HudScene;

namespace {

bool Save(HudScene& h, const std::string& path) {
  const bool ok = h.Shot(path, 2);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

UI_giftBox* Open(HudScene& h, int keys) {
  DataControl::USER_DATA.keys = keys;
  h.ui().ShowGacha();
  GameObject* popups = h.hud.popupParent;
  UI_giftBox* box = popups->GetChild(popups->childCount() - 1)->GetComponent<UI_giftBox>();
  h.Frames(2);
  return box;
}

void OpenGift(HudScene& h, UI_giftBox* box, int i) {
  box->buttonList[static_cast<size_t>(i)]->OnSelect();
  h.Seconds(0.3f);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "docs/pictures/giftbox";
  bool ok = true;
  UI_giftBox::debugLog = [](const std::string&) {};
  {
    HudScene h(10, 1080, 1920, {}, 11);
    h.Frames(2);
    DataControl::USER_DATA.coins = 640;
    h.ui().NextGame();
    UI_giftBox* box = Open(h, 3);
    h.Seconds(0.5f);
    ok &= Save(h, out + "/three_keys.png");
    box->roll = [] { return 99.9f; };
    OpenGift(h, box, 1);
    h.Seconds(1.8f);
    ok &= Save(h, out + "/gold_gift.png");
    box->roll = [] { return 0.0f; };
    OpenGift(h, box, 4);
    h.Seconds(1.4f);
    ok &= Save(h, out + "/cup_gift.png");
    // The last key, and a rewarded video ready: the more-keys offer grows after 2 s.
    SocialControl::isRewardedVideoAvailable = true;
    OpenGift(h, box, 6);
    h.Seconds(2.6f);
    ok &= Save(h, out + "/refill_offer.png");
  }
  {
    HudScene h(10, 1080, 1920, {}, 12);
    h.Frames(2);
    h.ui().NextGame();
    Open(h, 1);
    h.Seconds(0.5f);
    ok &= Save(h, out + "/waiting.png");
  }
  return ok ? 0 : 1;
}
