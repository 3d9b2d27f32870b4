// From the stage list's Cups button to the next stage: the cup and face chosen in the
// collection are the ones that play.
#include <gtest/gtest.h>

#include <string>

#include "engine/fluid/fluid_renderer.h"
#include "game/camera_control.h"
#include "game/cup_script.h"
#include "game/game_control.h"
#include "game/stage_control.h"
#include "tests/collection/collection_fixture.h"

namespace bf {
namespace {

using testcollection::CollectionFixture;

TEST(CollectionEndToEnd, TheCupAndFaceChosenArePlayedInTheNextStage) {
  CollectionFixture f;
  // Grade 3 is asked for so that the cup sits on a later carousel page and the test has to turn to
  // it.
  Cups* top = f.CupNeeding(1, 3);
  Faces* face = f.FaceNeeding(1);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(face, nullptr);
  // Recording the full view count makes both items owned, and only an owned item is chosen by a
  // tap. It happens before the collection opens.
  f.user().AddSkinViewCount(top->cupKey, top->videocount);
  f.user().AddFaceViewCount(face->faceId, face->videocount);
  f.h.ui().NextGame();  // the start overlay's PLAY: the stage list
  f.h.Frames(2);
  f.h.Tap(testhud::HudScene::CentreOf(*f.h.ui().stageList->Find("Collection")));
  f.h.Frames(2);
  GameObject* popups = f.h.hud.popupParent;
  ASSERT_EQ(popups->childCount(), 1u);
  f.screen = popups->GetChild(0)->GetComponent<UI_collections>();
  ASSERT_NE(f.screen, nullptr);

  // Grades count from 1 and pages from 0, so grade 3 is page 2.
  f.ToPage(top->grade - 1);
  f.h.Tap(f.At(f.Cup(top->cupKey)->button.Get()));
  f.h.Tap(testhud::HudScene::CentreOf(*f.screen->tabFaceButton->owner()));
  f.h.Frames(2);
  f.h.Tap(f.At(f.Face(face->faceId)->button.Get()));
  f.h.Tap(testhud::HudScene::CentreOf(*f.screen->gameObject().Find("Close")));
  f.h.Frames(2);
  EXPECT_EQ(popups->childCount(), 0u);
  // Read after the screen has closed, because the cup is stored on closing while the face is
  // stored at the tap.
  EXPECT_EQ(f.Saved()["currentSkin"], top->cupKey);
  EXPECT_EQ(f.Saved()["currentFace"], face->faceId);

  // Stage 1 from the stage list.
  f.h.Tap(testhud::HudScene::CentreOf(f.h.list().buttons()[0]->gameObject()));
  // Gives the stage time to start before the playable flag and the running stage are read.
  f.h.Seconds(1.0f);
  GameControl* gc = f.h.play.game;
  ASSERT_TRUE(gc->isGamePlayable);
  StageControl* stage = gc->runningStage.Get();
  ASSERT_NE(stage, nullptr);
  CupScript* cup = stage->gameObject().GetComponentInChildren<CupScript>();
  ASSERT_NE(cup, nullptr);
  EXPECT_EQ(cup->gameObject().name, "Cup_" + top->cupKey);
  const std::vector<Sprite>& frames = face->GetSprites("cupFaceBasic");
  // The sizes must match before the loop indexes both lists.
  ASSERT_EQ(cup->currentFaceSprite.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(cup->currentFaceSprite[i] == frames[i]) << i;
  FluidRenderer* fluid = CameraControl::fluidRenderer.Get();
  ASSERT_NE(fluid, nullptr);
  // The water takes its colour from the chosen cup, so this shows that the choice reaches the
  // fluid as well.
  EXPECT_FLOAT_EQ(fluid->color.r, top->waterColor.r);
  EXPECT_FLOAT_EQ(fluid->color.g, top->waterColor.g);
  EXPECT_FLOAT_EQ(fluid->color.b, top->waterColor.b);
}

}  // namespace
}  // namespace bf
