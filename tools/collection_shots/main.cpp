// Renders the collection headless into PNG files (half size, 540 x 960):
//   collection_shots [out_dir]   (default docs/pictures/collection)
// page_normal.png, page_rare.png, page_epic.png: the three grade pages; faces.png: the face
// tab; cup_popup.png, face_popup.png: the buy popups of an item in progress, and
// cup_popup_owned.png the cup's once bought; draw.png: a
// draw in mid-flash; chosen_cup.png: the cup chosen in the collection, in play.
#include <cstdio>
#include <string>

#include "data/data_control.h"
#include "data/resource_control.h"
#include "tests/hud/hud_scene.h"
#include "ui/collection/collection.h"
#include "ui/collection/cup_button.h"
#include "ui/collection/face_button.h"
#include "ui/hud/ui_control.h"
#include "ui/kit/circular_slide.h"

using namespace bf;
using testhud::HudScene;

namespace {

// A player some way in: gold, a few cups and faces owned, some part watched.
void Collector(UserData& u) {
  u.coins = 2350;
  ResourceControl* res = ResourceControl::_instance;
  if (!res) return;
  int i = 0;
  for (Cups& c : res->cupData) {
    if (c.videocount <= 0) continue;
    const int step = i++ % 4;
    if (step == 0) u.AddSkinViewCount(c.cupKey, c.videocount);     // owned
    if (step == 1) u.AddSkinViewCount(c.cupKey, c.videocount > 2 ? c.videocount / 2 : 1);
  }
  i = 0;
  for (Faces& f : res->faceData) {
    if (f.videocount <= 0) continue;
    if (i++ % 2 == 0) u.AddFaceViewCount(f.faceId, 1);
  }
}

bool Save(HudScene& h, const std::string& path) {
  const bool ok = h.Shot(path, 2);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

UI_collections* Open(HudScene& h) {
  h.ui().ShowCollection();
  h.Frames(2);
  GameObject* popups = h.hud.popupParent;
  return popups->GetChild(popups->childCount() - 1)->GetComponent<UI_collections>();
}

void ToPage(HudScene& h, UI_collections* c, int p) {
  c->slider->ForceToChapter(p);
  h.Seconds(1.2f);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "docs/pictures/collection";
  bool ok = true;
  {
    HudScene h(10, 1080, 1920, {}, 7);
    h.Frames(2);  // prices are merged into the catalogue when the scene starts
    Collector(DataControl::USER_DATA);
    h.ui().NextGame();
    UI_collections* c = Open(h);
    const char* names[] = {"page_normal", "page_rare", "page_epic"};
    for (int p = 0; p < 3; ++p) {
      ToPage(h, c, p);
      ok &= Save(h, out + "/" + names[p] + ".png");
    }
    // A cup in progress: its popup.
    ToPage(h, c, 1);
    for (auto& b : c->tier2)
      if (b && b->ViewCount() > 0 && !b->IsOwned()) {
        b->OnSelect();
        break;
      }
    h.Seconds(0.6f);
    ok &= Save(h, out + "/cup_popup.png");
    c->CloseBuyPopup();
    c->MoveTapFace();
    h.Seconds(0.8f);
    ok &= Save(h, out + "/faces.png");
    for (auto& f : c->facebuttons)
      if (f && f->ViewCount() > 0 && !f->IsOwned()) {
        f->Select();
        break;
      }
    h.Seconds(0.5f);
    ok &= Save(h, out + "/face_popup.png");
    c->CloseFaceBuyPopup();
    c->MoveTapCup();
    ToPage(h, c, 0);
    c->OnGachaButton();
    h.Seconds(1.4f);
    ok &= Save(h, out + "/draw.png");
    h.Seconds(6);
    c->Close();
    h.Frames(2);
  }
  {
    // A top-grade cup chosen in the collection, then the next stage played with it.
    HudScene h(10, 1080, 1920, {}, 9);
    h.Frames(2);
    Collector(DataControl::USER_DATA);
    h.ui().NextGame();
    UI_collections* c = Open(h);
    ResourceControl* res = ResourceControl::_instance;
    std::vector<Cups*> top = res->GetCupsByGrade(3, false);
    Cups* pick = top.empty() ? nullptr : top.back();
    if (pick) {
      DataControl::USER_DATA.AddSkinViewCount(pick->cupKey, pick->videocount);
      for (auto& b : c->tier3)
        if (b && b->cupKey == pick->cupKey) {
          b->RefreshKeysData();
          b->OnSelect();
        }
    }
    ToPage(h, c, 2);
    ok &= Save(h, out + "/chosen_in_collection.png");
    c->Close();
    h.Frames(2);
    h.list().buttons()[0]->OnSelect();
    h.Seconds(1.5f);
    ok &= Save(h, out + "/chosen_cup.png");
  }
  {
    // A cup in progress bought with gold while its popup is open: owned, never offered again.
    HudScene h(10, 1080, 1920, {}, 7);
    h.Frames(2);
    Collector(DataControl::USER_DATA);
    DataControl::USER_DATA.coins = 100000;
    h.ui().NextGame();
    UI_collections* c = Open(h);
    ToPage(h, c, 1);
    for (auto& b : c->tier2)
      if (b && b->ViewCount() > 0 && !b->IsOwned()) {
        b->OnSelect();
        break;
      }
    c->BuyCurrentCupByGold();
    h.Seconds(0.6f);
    ok &= Save(h, out + "/cup_popup_owned.png");
  }
  return ok ? 0 : 1;
}
