/*
 * Pushes finger events through the input queue and frame loop of a headless scene and checks which
 * handlers get them, and in what order. Handlers on the hit objects append to one shared log,
 * which the fixture empties before each test and the tests compare as a whole. Elements are placed
 * in canvas units but fingers in screen pixels, so at scale 0.5 an offset of 100 units is 50 px.
 * Press, Move and Release each run one frame, so the log can be read right after them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_mask.h"
#include "tests/ui/ui_fixture.h"

namespace bf {
namespace {

using testui::UIScene;

// Kept outside the components so that it outlives those a test destroys.
std::vector<std::string> g_events;

// Logs every pointer event it gets, as the input relay of a stage button would use them.
struct Recorder : Copyable<Recorder>, PointerDownHandler, PointerUpHandler, PointerClickHandler {
  std::string tag;
  void OnPointerDown(const PointerData&) override { g_events.push_back(tag + ":down"); }
  void OnPointerUp(const PointerData&) override { g_events.push_back(tag + ":up"); }
  void OnPointerClick(const PointerData&) override { g_events.push_back(tag + ":click"); }
};

struct DownOnly : Copyable<DownOnly>, PointerDownHandler, PointerUpHandler {
  std::string tag;
  void OnPointerDown(const PointerData&) override { g_events.push_back(tag + ":down"); }
  void OnPointerUp(const PointerData&) override { g_events.push_back(tag + ":up"); }
};

// Logs the start and end of a drag but only sums the moves between, so the log does not depend on
// how many there are. It has no up handler: an up in the log comes from another component.
struct Dragger : Copyable<Dragger>, DragHandler, PointerDownHandler {
  // In screen pixels, like the pointer positions.
  Vec2 travelled;
  void OnPointerDown(const PointerData&) override { g_events.push_back("drag:down"); }
  void OnBeginDrag(const PointerData&) override { g_events.push_back("drag:begin"); }
  void OnDrag(const PointerData& e) override { travelled += e.delta; }
  void OnEndDrag(const PointerData&) override { g_events.push_back("drag:end"); }
};

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  // Screen 540 x 960: the canvas is 1080 x 1920 units at scale 0.5, centred on (270, 480).
  UIScene ui{540, 960};
  // The image makes the object something a tap can hit, and the Recorder logs what arrives under
  // the tag. A null parent means the canvas; p and s are in canvas units, p from the parent's
  // centre.
  UIImage* Target(GameObject* parent, const std::string& tag, Vec2 p, Vec2 s) {
    UIImage* img = ui.Image(parent, tag, p, s);
    img->gameObject().AddComponent<Recorder>()->tag = tag;
    return img;
  }
};

TEST_F(PointerTest, TopmostOfOverlappingTargetsGetsTheTap) {
  Target(nullptr, "back", {0, 0}, {600, 600});
  Target(nullptr, "front", {100, 0}, {200, 200});  // a later sibling draws over the first
  ui.Tap({270 + 50, 480});                           // canvas (100, 0): inside both
  EXPECT_EQ(g_events, (std::vector<std::string>{"front:down", "front:up", "front:click"}));
  g_events.clear();
  // Canvas (-200, 0): within the back one's 300 units either side, left of the front one, which
  // starts at 0.
  ui.Tap({270 - 100, 480});  // only the back one
  EXPECT_EQ(g_events, (std::vector<std::string>{"back:down", "back:up", "back:click"}));
  g_events.clear();
  ui.Tap({10, 10});  // nothing there
  EXPECT_TRUE(g_events.empty());
}

TEST_F(PointerTest, ChildrenDrawOverParentsAndEventsBubbleUp) {
  UIImage* panel = Target(nullptr, "panel", {0, 0}, {800, 800});
  // A picture on the panel with no handler of its own: the panel gets its taps.
  ui.Image(&panel->gameObject(), "picture", {0, 0}, {200, 200});
  // Centred 300 units, or 150 px, right of the middle. Its taps stop at its own Recorder, so the
  // panel logs nothing for them.
  Target(&panel->gameObject(), "child", {300, 0}, {100, 100});
  ui.Tap({270, 480});
  ui.Tap({270 + 150, 480});
  EXPECT_EQ(g_events, (std::vector<std::string>{"panel:down", "panel:up", "panel:click", "child:down", "child:up",
                                                "child:click"}));
}

TEST_F(PointerTest, InactiveAndNonRaycastTargetsAreSkipped) {
  Target(nullptr, "back", {0, 0}, {600, 600});
  UIImage* hidden = Target(nullptr, "hidden", {0, 0}, {200, 200});
  UIImage* glass = Target(nullptr, "glass", {0, 0}, {200, 200});
  hidden->gameObject().SetActive(false);
  glass->raycastTarget = false;
  // Texts let taps through by default.
  GameObject* label = ui.Box(nullptr, "label", {0.5f, 0.5f}, {0, 0}, {300, 300});
  label->AddComponent<UIText>()->text = "37%";
  ui.Tap({270, 480});
  EXPECT_EQ(g_events, (std::vector<std::string>{"back:down", "back:up", "back:click"}));
  g_events.clear();
  // The glass and the label still lie above it, so this tap also shows that both let it through.
  hidden->gameObject().SetActive(true);
  ui.Tap({270, 480});
  EXPECT_EQ(g_events, (std::vector<std::string>{"hidden:down", "hidden:up", "hidden:click"}));
}

TEST_F(PointerTest, TransparentBlockerStillCatchesTaps) {
  Target(nullptr, "button", {0, 0}, {200, 200});
  // The gacha's touch lock: an invisible full-screen image over everything.
  GameObject* lock = ui.scene.CreateObject("lock", ui.canvasObj);
  lock->AddComponent<RectTransform>()->StretchToParent();
  // Alpha plays no part in the hit test; only raycastTarget, left at its default here, decides.
  lock->AddComponent<UIImage>()->color = Color::Clear();
  lock->AddComponent<Recorder>()->tag = "lock";
  ui.Tap({270, 480});
  EXPECT_EQ(g_events, (std::vector<std::string>{"lock:down", "lock:up", "lock:click"}));
}

// The target pressed first keeps the pointer until it is lifted: a gets the up although the finger
// is over b, b gets nothing, and neither gets a click.
TEST_F(PointerTest, UpGoesToThePressedTargetAndClickNeedsTheSameTarget) {
  Target(nullptr, "a", {-200, 0}, {200, 200});
  Target(nullptr, "b", {200, 0}, {200, 200});
  ui.Press({270 - 100, 480});
  ui.Move({270 + 100, 480});
  ui.Release({270 + 100, 480});  // lifted over b
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:down", "a:up"}));
}

TEST_F(PointerTest, PressAndReleaseInOneFrameStillDeliversBoth) {
  Target(nullptr, "a", {0, 0}, {200, 200});
  // Goes to the queue directly, because ui.Tap would run a frame between the two events. The down
  // is delivered in the first frame and the up waits for the next, so a handler sees the press
  // last at least one frame.
  Input& in = ui.scene.GetService<Input>();
  in.Push({PointerEvent::Down, 0, {270, 480}});
  in.Push({PointerEvent::Up, 0, {270, 480}});
  ui.Frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:down"}));
  ui.Frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:down", "a:up", "a:click"}));
}

TEST_F(PointerTest, GroupsThatBlockNoRaycastsLetTapsThrough) {
  Target(nullptr, "back", {0, 0}, {600, 600});
  GameObject* popup = ui.Box(nullptr, "popup", {0.5f, 0.5f}, {0, 0}, {400, 400});
  CanvasGroup* group = popup->AddComponent<CanvasGroup>();
  Target(popup, "front", {0, 0}, {200, 200});
  // The flag covers everything below the group, so the front target under the popup drops out with
  // it. It is read afresh for each tap: setting it back is enough for the second one to hit.
  group->blocksRaycasts = false;
  ui.Tap({270, 480});
  group->blocksRaycasts = true;
  ui.Tap({270, 480});
  EXPECT_EQ(g_events, (std::vector<std::string>{"back:down", "back:up", "back:click", "front:down", "front:up",
                                                "front:click"}));
}

TEST_F(PointerTest, HigherCanvasIsOnTop) {
  UIScene& u = ui;
  GameObject* overlay = u.scene.Instantiate({"Overlay", [](GameObject& o) {
                                               o.AddComponent<RectTransform>();
                                               o.AddComponent<CanvasScaler>();
                                               // Sort order outranks creation order, which alone
                                               // would put the hud on top.
                                               o.AddComponent<UICanvas>()->sortOrder = 10;
                                             }});
  // Made after the overlay, but on the lower canvas: still beneath it.
  Target(nullptr, "hud", {0, 0}, {600, 600});
  GameObject* ad = u.scene.CreateObject("ad", overlay);
  ad->AddComponent<RectTransform>()->SetPoint({0.5f, 0.5f}, {0, 0}, {100, 100});  // 50 px across
  ad->AddComponent<UIImage>();
  ad->AddComponent<Recorder>()->tag = "ad";
  u.Tap({270, 480});
  // The ad reaches 25 px from the centre and the hud 150, so 80 px is on the hud alone.
  u.Tap({270 + 80, 480});
  EXPECT_EQ(g_events, (std::vector<std::string>{"ad:down", "ad:up", "ad:click", "hud:down", "hud:up", "hud:click"}));
  // RaycastAll lists all the hits at a point, the covered hud included, not just the one that gets
  // the tap.
  EXPECT_EQ(u.scene.GetService<UIEventSystem>().RaycastAll({270, 480}).size(), 2u);
}

TEST_F(PointerTest, MaskClipsHits) {
  GameObject* window = ui.Box(nullptr, "window", {0.5f, 0.5f}, {0, 0}, {200, 200});
  window->AddComponent<RectMask>();
  Target(window, "slot", {0, 300}, {200, 200});  // scrolled out above the window
  Target(nullptr, "under", {0, 0}, {1000, 1000});
  // "under" was made later and would otherwise cover the window, so the last tap could never reach
  // the slot.
  window->SetSiblingIndex(1);  // the window (and its slot) above "under"
  // The window reaches 50 px from the centre; the slot covers 100 to 200 px above it. A target
  // counts only where it and the mask overlap, and the window has no image to catch a tap itself.
  ui.Tap({270, 480 + 150});               // on the slot, but outside the window
  ui.Tap({270, 480 + 40});                // inside the window, where the slot is not
  EXPECT_EQ(g_events, (std::vector<std::string>{"under:down", "under:up", "under:click", "under:down", "under:up",
                                                "under:click"}));
  g_events.clear();
  // Moves the slot to 25 px below through 75 px above the centre, so a tap at 40 px is now inside
  // both the slot and the window.
  window->GetChild(0)->GetComponent<RectTransform>()->SetAnchoredY(50);
  ui.Tap({270, 480 + 40});
  EXPECT_EQ(g_events, (std::vector<std::string>{"slot:down", "slot:up", "slot:click"}));
}

TEST_F(PointerTest, DragBeginsPastTheThresholdAndCancelsTheClick) {
  UIImage* area = ui.Image(nullptr, "area", {0, 0}, {800, 800});
  // Both components sit on one object and each gets the down, in the order they were added.
  auto* d = area->gameObject().AddComponent<Dragger>();
  auto* clicks = area->gameObject().AddComponent<Recorder>();
  clicks->tag = "area";
  ui.Press({270, 480});
  ui.Move({274, 480});  // 4 px: not yet a drag
  EXPECT_EQ(g_events, (std::vector<std::string>{"drag:down", "area:down"}));
  ui.Move({300, 480});
  ui.Move({320, 490});
  ui.Release({320, 490});
  // The up still arrives, ahead of the drag's end, but no click follows once a drag has begun.
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"drag:down", "area:down", "drag:begin", "area:up", "drag:end"}));
  // The move that crosses the threshold counts with its own delta, 300 - 274; the 4 px before it
  // are lost.
  EXPECT_NEAR(d->travelled.x, 46, 1e-3);  // from the threshold crossing on: 26 + 20
}

TEST_F(PointerTest, DestroyedPressTargetGetsNoUp) {
  UIImage* a = Target(nullptr, "a", {0, 0}, {200, 200});
  ui.Press({270, 480});
  // The press is still held here, so the event system must notice that its target is gone before
  // it delivers the up or a click.
  ui.scene.Destroy(&a->gameObject());
  ui.Release({270, 480});
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:down"}));
}

TEST_F(PointerTest, ButtonClicksTintsAndRespectsInteractable) {
  UIImage* img = ui.Image(nullptr, "next", {0, -300}, {300, 120});
  auto* button = img->gameObject().AddComponent<Button>();
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  // The button's centre in pixels: -300 units is 150 px below the middle.
  Vec2 at{270, 480 - 150};
  ui.Press(at);
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(img->tint, button->pressedColor);
  EXPECT_EQ(img->color, Color::White());  // the tint, not the colour, shows the press
  ui.Release(at);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(img->tint, button->normalColor);

  button->interactable = false;
  ui.Tap(at);
  EXPECT_EQ(clicks, 1);
  // The tint follows a changed flag in the next frame, not in the assignment.
  ui.Frames(1);
  EXPECT_EQ(img->tint, button->disabledColor);

  button->interactable = true;
  // Added above a button that already exists, so the button has to notice groups that appear
  // later, not just those present when it was made.
  CanvasGroup* group = ui.canvasObj->AddComponent<CanvasGroup>();
  group->interactable = false;
  ui.Frames(1);
  EXPECT_EQ(img->tint, button->disabledColor) << "a group added above shows at once";
  ui.Tap(at);
  EXPECT_EQ(clicks, 1);
  group->interactable = true;
  ui.Frames(1);
  EXPECT_EQ(img->tint, button->normalColor);
  ui.Tap(at);
  EXPECT_EQ(clicks, 2);
  // Moved under a group that holds taps back, then out again.
  GameObject* held = ui.Box(nullptr, "held", {0.5f, 0.5f}, {0, 0}, {10, 10});
  held->AddComponent<CanvasGroup>()->interactable = false;
  // Changing the parent alone must change which groups apply; no flag on the button is touched.
  img->gameObject().SetParent(held, true);
  ui.Frames(1);
  EXPECT_EQ(img->tint, button->disabledColor);
  img->gameObject().SetParent(ui.canvasObj, true);
  ui.Frames(1);
  EXPECT_EQ(img->tint, button->normalColor);

  // A listener that closes the screen: the rest of this click still runs, the next tap finds nothing.
  button->AddListener([&] { ui.scene.Destroy(ui.canvasObj); });
  button->AddListener([&] { ++clicks; });
  ui.Tap(at);
  // Three listeners ran in the order they were added: 2 became 3, the canvas was destroyed, and 3
  // became 4. This comes last because the button, its image and the group went with the canvas.
  EXPECT_EQ(clicks, 4);
  ui.Tap(at);
  EXPECT_EQ(clicks, 4);
}

// The button points at a graphic on its child. Cloning must turn that pointer to the copy's own
// child, or pressing the copy would tint the original's face.
TEST_F(PointerTest, CopiedButtonsKeepTheirOwnTargetGraphic) {
  GameObject* stage = ui.Box(nullptr, "stage", {0.5f, 0.5f}, {0, 0}, {200, 200});
  GameObject* face = ui.Box(stage, "face", {0.5f, 0.5f}, {0, 0}, {200, 200});
  UIImage* faceImg = face->AddComponent<UIImage>();
  auto* b = stage->AddComponent<Button>();
  b->targetGraphic = faceImg;
  GameObject* copy = ui.scene.Clone(*stage, ui.canvasObj);
  copy->GetComponent<RectTransform>()->SetAnchoredX(400);
  // The copy is 400 units, or 200 px, to the right. The finger stays down because the pressed tint
  // lasts only as long as the press.
  ui.Press({270 + 200, 480});
  EXPECT_EQ(copy->GetChild(0)->GetComponent<UIImage>()->tint, b->pressedColor);
  EXPECT_EQ(faceImg->tint, b->normalColor);
}

}  // namespace
}  // namespace bf
