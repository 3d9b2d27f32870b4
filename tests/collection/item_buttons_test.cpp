// Cup and face buttons: a drag turns the pages and a tap selects, the one-second preview,
// the special effect of top-grade cups, and the one selected face.
#include <gtest/gtest.h>

#include "tests/collection/collection_fixture.h"

namespace bf {
namespace {

using testcollection::CollectionFixture;

// Each case checks both outcomes: either the page turns and the cup is not chosen, or the cup is
// chosen and the page stays.
TEST(CupButtonTouch, ADragAcrossACupTurnsThePageAndATapChoosesIt) {
  struct Case {
    const char* what;
    float travel;  // pixels to the left
    bool turns;
  };
  // Over half the screen's width turns a page, as on the stage list.
  for (const Case& c : {Case{"tap", 0, false}, Case{"small wobble", 3, false}, Case{"drag", 600, true}}) {
    SCOPED_TRACE(c.what);
    CollectionFixture f;
    // Gives the cup enough views to be owned, so that a tap selects it and opens no popup.
    f.user().AddSkinViewCount("CUP_003", 100);
    f.Open();
    f.h.Frames(3);
    ASSERT_EQ(f.screen->focusdPage, 0);
    UI_itemButton* b = f.Cup("CUP_003");
    const Vec2 at = f.At(b->button.Get());
    if (c.travel == 0)
      f.h.Tap(at);
    else
      f.h.Drag(at, at - Vec2{c.travel, 0});
    // Leaves time for the page movement to finish before the focused page is read.
    f.h.Seconds(1.5f);
    EXPECT_EQ(f.screen->focusdPage, c.turns ? 1 : 0);
    // Compares two truths: the cup must be current when the page stayed, and must not be when it
    // turned.
    EXPECT_EQ(f.user().currentSkin.value_or("") == "CUP_003", !c.turns);
    EXPECT_FALSE(f.screen->cupPopupOpen());
  }
}

// The cup has one view of the three it needs, the state in which a tap would open the popup. A
// drag must start neither popup nor preview and leave the count at 1.
TEST(CupButtonTouch, ADragFromACupInProgressOpensNoPopup) {
  CollectionFixture f;
  Cups* cup = f.CupNeeding(3, 1);
  ASSERT_NE(cup, nullptr);
  f.user().AddSkinViewCount(cup->cupKey, 1);
  f.Open();
  UI_itemButton* b = f.Cup(cup->cupKey);
  const Vec2 at = f.At(b->button.Get());
  f.h.Drag(at, at + Vec2{400, 0});
  EXPECT_FALSE(f.screen->cupPopupOpen());
  EXPECT_FALSE(b->previewing());
  EXPECT_EQ(f.user().HasSkin(cup->cupKey), 1);
}

// Selecting an unfinished cup opens the popup and starts the preview together. Closing the popup
// does not end the preview, which keeps blocking further taps until its second is over.
TEST(CupButtonPreview, ASecondTapDuringThePreviewIsIgnored) {
  CollectionFixture f;
  Cups* cup = f.CupNeeding(3, 1);
  f.user().AddSkinViewCount(cup->cupKey, 1);
  f.Open();
  UI_itemButton* b = f.Cup(cup->cupKey);
  b->OnSelect();
  EXPECT_TRUE(f.screen->cupPopupOpen());
  f.screen->CloseBuyPopup();
  f.h.Seconds(0.3f);
  b->OnSelect();
  EXPECT_FALSE(f.screen->cupPopupOpen()) << "the preview is still running";
  // 0.3 s and 0.8 s make 1.1 s since the first tap, just past the one-second preview.
  f.h.Seconds(0.8f);
  EXPECT_FALSE(b->previewing());
  b->OnSelect();
  EXPECT_TRUE(f.screen->cupPopupOpen());
}

// Runs the same steps for a locked and an owned cup. The effect is on during the preview in both;
// before and after it, it follows ownership.
TEST(CupButtonEffect, ATopGradeCupShowsItsEffectWhenOwnedAndOnlyInAPreviewOtherwise) {
  for (bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "owned" : "locked");
    CollectionFixture f;
    Cups* top = f.CupNeeding(1, 3);
    ASSERT_NE(top, nullptr);
    if (owned) f.user().AddSkinViewCount(top->cupKey, top->videocount);
    f.Open();
    UI_itemButton* b = f.Cup(top->cupKey);
    ASSERT_TRUE(b->effect);
    EXPECT_EQ(b->effect->activeSelf(), owned);
    b->OnSelect();
    EXPECT_TRUE(b->effect->activeSelf());
    // Outlasts the one-second preview, so a locked cup has gone back to hiding its effect.
    f.h.Seconds(1.1f);
    EXPECT_EQ(b->effect->activeSelf(), owned);
    // A lower grade has none.
    EXPECT_FALSE(f.Cup("CUP_001")->effect);
  }
}

// No choice is made before the first check: CUP_001 is the current cup of a fresh user, so it
// starts with the frame.
TEST(CupButtonSelect, OnlyTheCurrentCupIsFramed) {
  CollectionFixture f;
  f.user().AddSkinViewCount("CUP_002", 100);
  f.Open();
  UI_itemButton* first = f.Cup("CUP_001");
  UI_itemButton* second = f.Cup("CUP_002");
  f.h.Seconds(0.4f);
  EXPECT_FLOAT_EQ(first->selector->color.a, 1);
  EXPECT_FLOAT_EQ(second->selector->color.a, 0);
  second->OnSelect();
  // Gives the frames time to change before their alpha is read.
  f.h.Seconds(0.4f);
  EXPECT_FLOAT_EQ(first->selector->color.a, 0);
  EXPECT_FLOAT_EQ(second->selector->color.a, 1);
}

TEST(FaceButtonSelect, ChoosingAFaceMovesTheOneFrame) {
  CollectionFixture f;
  Faces* other = f.FaceNeeding(1);
  ASSERT_NE(other, nullptr);
  f.user().AddFaceViewCount(other->faceId, other->videocount);
  f.Open();
  f.screen->MoveTapFace();
  UI_faceButton* basic = f.Face("FACE_001");
  UI_faceButton* chosen = f.Face(other->faceId);
  EXPECT_FLOAT_EQ(basic->selectFrame->color.a, 1);
  // No frame passes between the call and the checks, so the selection must move the frame from the
  // old face to the new one within the call itself. The selected face is a static shared by the
  // buttons.
  chosen->Select();
  EXPECT_FLOAT_EQ(basic->selectFrame->color.a, 0);
  EXPECT_FLOAT_EQ(chosen->selectFrame->color.a, 1);
  EXPECT_EQ(UI_faceButton::selected.Get(), chosen);
}

// The second tap comes at 1.0 s. At 2.0 s the first tap's 1.5 s are over but the second's are not,
// so the reaction must still show; at 2.6 s, 1.6 s after the second tap, it must have ended.
TEST(FaceButtonReaction, EachTapRestartsTheReactionsTime) {
  CollectionFixture f;
  f.Open();
  f.screen->MoveTapFace();
  UI_faceButton* b = f.Face("FACE_001");
  b->Select();
  f.h.Seconds(1.0f);
  b->Select();
  f.h.Seconds(1.0f);
  EXPECT_NE(b->animState, "cupFaceBasic") << "1.5 s from the latest tap, not the first";
  f.h.Seconds(0.6f);
  EXPECT_EQ(b->animState, "cupFaceBasic");
}

}  // namespace
}  // namespace bf
