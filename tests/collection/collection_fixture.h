// The collection over the program's own HUD, catalogue, stage play and ads controller, with
// a scripted ad SDK and an in-memory attribution SDK (the reward panel's fixture), opened the
// way the stage list's Cups button opens it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/catalogue_records.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "tests/results/reward_fixture.h"
#include "ui/collection/collection.h"
#include "ui/collection/cup_button.h"
#include "ui/collection/face_button.h"
#include "ui/kit/circular_slide.h"

namespace bf::testcollection {

struct CollectionFixture : testreward::RewardFixture {
  UI_collections* screen = nullptr;

  explicit CollectionFixture(uint64_t seed = 5) : RewardFixture(seed) {}

  UI_collections* Open() {
    h.ui().ShowCollection();
    GameObject* popups = h.hud.popupParent;
    screen = popups->GetChild(popups->childCount() - 1)->GetComponent<UI_collections>();
    h.Frames(2);
    return screen;
  }

  UI_itemButton* Cup(const std::string& key) const {
    for (int p = 0; p < 4; ++p)
      for (const auto& b : screen->PageButtons(p))
        if (b && b->cupKey == key) return b.Get();
    return nullptr;
  }
  UI_faceButton* Face(const std::string& key) const {
    for (const auto& f : screen->facebuttons)
      if (f && f->faceKey == key) return f.Get();
    return nullptr;
  }

  // A cup (face) of the catalogue that needs at least `need` views, and is not the first.
  Cups* CupNeeding(int need, int grade = 0) {
    for (Cups& c : res().cupData)
      if (c.videocount >= need && c.cupKey != "CUP_001" && (grade == 0 || c.grade == grade)) return &c;
    return nullptr;
  }
  Faces* FaceNeeding(int need) {
    for (Faces& f : res().faceData)
      if (f.videocount >= need) return &f;
    return nullptr;
  }

  // The screen pixel at the middle of a button.
  Vec2 At(const Component* c) const { return testhud::HudScene::CentreOf(c->gameObject()); }

  // The back key, as the window delivers it.
  void Escape() {
    h.input().PushBack();
    h.Frames(1);
  }

  // Turns the carousel to page p and lets it settle.
  void ToPage(int p) {
    screen->slider->ForceToChapter(p);
    h.Seconds(1.5f);
  }
  // A video asked for by `ask`, watched to the end (rewarded) or left early.
  template <class F>
  void Video(F ask, bool rewarded) {
    ReadyVideo();
    ask();
    EndVideo(rewarded);
  }
};

}  // namespace bf::testcollection
