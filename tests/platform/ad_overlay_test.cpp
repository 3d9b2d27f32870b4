// The house SDK's overlays as the player sees them: what is on the screen, what the buttons
// do through real taps, and pictures of the two full-screen ads. With BF_WRITE_DOCS=1 the
// pictures are also written to docs/ad_interstitial.png and docs/ad_rewarded.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ad_fixture.h"
#include "engine/platform/ad_sdk_ui.h"
#include "engine/render/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "temp_dir.h"

namespace bf::test {
namespace {

// No load delay, a full fill rate and a fixed seed, so a test can count on its ad being ready
// after the two frames that Loaded runs.
HouseAdConfig Instant(int rewardedSeconds = 3) {
  HouseAdConfig c;
  c.loadDelayMs = 0;
  c.fillPercent = 100;
  c.rewardedSeconds = rewardedSeconds;
  c.seed = 7;
  return c;
}

// A loaded ad of a kind, with its events recorded.
std::shared_ptr<Ad> Loaded(AdScene& s, AdKind kind, EventTrail& trail,
                           NativeLayout layout = NativeLayout::Small,
                           NativeClickArea area = NativeClickArea::BodyOnly) {
  auto ad = s.sdk().Create(kind, "unit");
  ad->SetLayout(layout, area);
  trail.Attach(*ad);
  // The trail is attached before this call so that "loaded" is recorded too. The handlers keep a
  // pointer to the trail, which therefore has to stay in place for as long as the ad can report.
  ad->Load();
  s.Frames(2);
  return ad;
}

UICanvas* CanvasOfOverlay(GameObject* root) { return root ? root->GetComponent<UICanvas>() : nullptr; }

// The game behind the ads in the pictures: its blue and a title.
void GameBehind(Scene& scene) {
  overlay::MakeCanvas(scene, "Game", 0, [](GameObject& root) {
    overlay::Tint(*overlay::Fill(root, "Bg"), Color::Bytes(50, 80, 124));
    overlay::Label(*overlay::Place(root, "Title", {0.5f, 1}, {0, -130}, {900, 140}), "Stage 12", 96, Color::White(),
                   true);
  });
}

// The canvas matches the default 540 by 960 of AdScene, so a screen position and a pixel
// correspond one to one.
Canvas Shot(AdScene& s) {
  Canvas canvas(540, 960);
  s.scene.GetService<RenderService>().Render(canvas);
  return canvas;
}

// Screen positions count up from the bottom and image rows count down from the top, so y is
// flipped: 300 becomes row 960 - 1 - 300 = 659. The point must lie on the canvas, as no bounds are
// checked here.
Color PixelAt(const Canvas& c, Vec2 screen) {
  int x = static_cast<int>(screen.x), y = c.height() - 1 - static_cast<int>(screen.y);
  return UnpackPremultiplied(c.image().At(x, y));
}

// Each picture is written to a temporary directory first, which tests the PNG writing even when no
// docs are asked for. A failed assertion here leaves only this function; the calling test goes on.
void Save(const Canvas& c, const std::string& name) {
  TempDir dir;
  ASSERT_TRUE(SavePng(c.image(), dir / name));
  if (const char* docs = std::getenv("BF_WRITE_DOCS"); docs && std::string(docs) == "1") {
    std::filesystem::create_directories("docs");
    ASSERT_TRUE(SavePng(c.image(), "docs/" + name));
  }
}

TEST(HouseOverlay, InterstitialCoversTheScreenUntilItsCloseButtonIsTapped) {
  AdScene s;
  s.UseHouse(Instant());
  GameBehind(s.scene);
  EventTrail trail;
  auto ad = Loaded(s, AdKind::Interstitial, trail);
  ASSERT_TRUE(ad->IsReady());
  ad->Show();
  s.Frames(1);
  auto& house = *s.scene.GetService<AdService>().As<HouseAdSdk>();
  GameObject* root = house.OverlayOf(*ad);
  ASSERT_NE(root, nullptr);
  EXPECT_GE(CanvasOfOverlay(root)->sortOrder, overlay::kFullScreenOrder);
  EXPECT_EQ(trail.Joined(), "loaded,shown");
  EXPECT_FALSE(ad->IsReady()) << "an interstitial on the screen cannot be shown again";

  Canvas shot = Shot(s);
  // The game is dimmed almost to black behind the card.
  Color corner = PixelAt(shot, {20, 300});
  // The game's blue adds up to (50 + 80 + 124) / 255, about 1.0, so a sum under 0.4 can't be the
  // bare background.
  EXPECT_LT(corner.r + corner.g + corner.b, 0.4f);
  Button* close = house.CloseButtonOf(*ad);
  ASSERT_NE(close, nullptr);
  Color cross = PixelAt(shot, AdScene::CentreOf(close->gameObject()) + Vec2{0, 0});
  EXPECT_LT(cross.r, 0.4f) << "the cross is drawn in ink at the button's centre";
  Save(shot, "ad_interstitial.png");

  // A tap on the game behind the card does nothing; a tap on the cross closes.
  s.TapAt({20, 300});
  s.Frames(1);
  // The trail is unchanged, so the tap neither closed the ad nor counted as a click.
  EXPECT_EQ(trail.Joined(), "loaded,shown");
  s.Tap(close->gameObject());
  s.Frames(1);
  EXPECT_EQ(trail.Joined(), "loaded,shown,closed");
  EXPECT_EQ(house.OverlayOf(*ad), nullptr);
  // Closing uses the ad up: it goes back to Empty instead of staying loaded for another showing.
  EXPECT_EQ(ad->state(), Ad::State::Empty);
}

TEST(HouseOverlay, RewardedPaysOnlyWhenWatchedToTheEnd) {
  for (bool watch : {false, true}) {
    AdScene s;
    auto& house = s.UseHouse(Instant(3));
    EventTrail trail;
    auto ad = Loaded(s, AdKind::Rewarded, trail);
    ad->Show();
    s.Frames(1);
    ASSERT_NE(house.OverlayOf(*ad), nullptr);
    s.Seconds(1.0);
    // One of the three seconds has passed; the tolerance covers the single extra frame run after
    // Show, about 0.017 s.
    EXPECT_NEAR(house.RewardSecondsLeft(*ad), 2.0, 0.05);
    // Brings the total to about 3.1 s, just past the end. The other pass closes with roughly two
    // seconds left and must earn nothing.
    if (watch) s.Seconds(2.1);
    s.Tap(house.CloseButtonOf(*ad)->gameObject());
    s.Frames(1);
    // The reward is reported when the time runs out, before the close, so its place in the trail
    // matters as well as its presence.
    EXPECT_EQ(trail.Joined(), watch ? "loaded,shown,rewarded,closed" : "loaded,shown,closed") << watch;
    EXPECT_EQ(house.OverlayOf(*ad), nullptr);
  }
}

TEST(HouseOverlay, RewardedPicture) {
  AdScene s;
  auto& house = s.UseHouse(Instant(15));
  EventTrail trail;
  auto ad = Loaded(s, AdKind::Rewarded, trail);
  ad->Show();
  s.Seconds(6.2);  // the cup is filling, 9 s to go
  GameObject* root = house.OverlayOf(*ad);
  ASSERT_NE(root, nullptr);
  auto* seconds = root->Find("Countdown/Seconds")->GetComponent<UIText>();
  // 15 - 6.2 leaves 8.8 s, and the countdown rounds up to 9.
  EXPECT_EQ(seconds->text, "9");
  EXPECT_EQ(root->Find("Status")->GetComponent<UIText>()->text, "Reward in 9 s");
  auto* liquid = root->Find("Art/Liquid")->GetComponent<UIImage>();
  // The fill follows the time watched: 6.2 / 15 is about 0.41, between the two bounds.
  EXPECT_GT(liquid->fillAmount, 0.3f);
  EXPECT_LT(liquid->fillAmount, 0.5f);
  Canvas shot = Shot(s);
  Save(shot, "ad_rewarded.png");
}

TEST(HouseOverlay, NativeViewsSitWhereAskedAndTakeClicksOnTheirBody) {
  AdScene s;
  auto& house = s.UseHouse(Instant());
  EventTrail trail;
  auto small = Loaded(s, AdKind::NativeView, trail);
  const float h = 960;
  for (AdPosition where : {AdPosition::Top, AdPosition::Bottom}) {
    // The second pass calls Show again without hiding first, so a view already on the screen has
    // to move to its new place.
    small->Show(where);
    s.Frames(1);
    Vec2 c = AdScene::CentreOf(*house.OverlayOf(*small)->Find("Panel"));
    // Heights count from the bottom, so the top view's centre must be above 768 and the bottom
    // one's below 192.
    if (where == AdPosition::Top) {
      EXPECT_GT(c.y, h * 0.8f);
    } else {
      EXPECT_LT(c.y, h * 0.2f);
    }
  }
  // Body only: the icon does not click, the words do.
  trail.seen.clear();
  GameObject* panel = house.OverlayOf(*small)->Find("Panel");
  s.Tap(*panel->Find("Icon"));
  s.Frames(1);
  EXPECT_EQ(trail.Joined(), "");
  s.Tap(*panel->Find("Body/Title"));
  s.Frames(1);
  EXPECT_EQ(trail.Joined(), "clicked");

  // Hidden: off the screen, still loaded; shown again; closed by its cross: used up.
  small->Hide();
  // No frame has run since Hide, so the overlay must be gone as soon as the call returns.
  EXPECT_EQ(house.OverlayOf(*small), nullptr);
  EXPECT_TRUE(small->IsReady());
  small->Show(AdPosition::Bottom);
  s.Frames(1);
  s.Tap(house.CloseButtonOf(*small)->gameObject());
  s.Frames(1);
  // The trail was cleared after the first showings, so this is the tap on the title, the second
  // Show and the cross. Hide adds no event of its own.
  EXPECT_EQ(trail.Joined(), "clicked,shown,closed");
  // The cross spends the ad, whereas Hide above left it ready.
  EXPECT_FALSE(small->IsReady());

  EventTrail bigTrail;
  auto big = Loaded(s, AdKind::NativeView, bigTrail, NativeLayout::Large, NativeClickArea::WholeView);
  big->Show(AdPosition::Centre);
  s.Frames(1);
  GameObject* bigPanel = house.OverlayOf(*big)->Find("Panel");
  Vec2 c = AdScene::CentreOf(*bigPanel);
  // Half of 960 is 480, with 5 pixels of slack for the layout.
  EXPECT_NEAR(c.y, h / 2, 5);
  EXPECT_GE(CanvasOfOverlay(house.OverlayOf(*big))->sortOrder, overlay::kViewOrder);
  s.Tap(*bigPanel->Find("Media"));  // the whole view clicks
  s.Frames(1);
  EXPECT_EQ(bigTrail.Joined(), "loaded,shown,clicked");
}

TEST(HouseOverlay, BannerStripAtTheBottomAndTheBadgeTellsTheConsent) {
  for (bool consent : {false, true}) {
    AdScene s;
    auto& house = s.UseHouse(Instant());
    // Consent is set before the banner is created, so the badge is built with the answer already
    // known.
    s.sdk().SetGdprConsent(consent);
    EventTrail trail;
    auto banner = Loaded(s, AdKind::Banner, trail);
    banner->Show(AdPosition::Bottom);
    s.Frames(1);
    GameObject* root = house.OverlayOf(*banner);
    ASSERT_NE(root, nullptr);
    EXPECT_LT(AdScene::CentreOf(*root->Find("Banner")).y, 100);
    auto* badge = root->Find("Banner/AdBadge/Text")->GetComponent<UIText>();
    // The escaped bytes are the UTF-8 form of a middle dot. The pass without consent expects the
    // longer text, so the player can tell the two apart.
    EXPECT_EQ(badge->text, consent ? "Ad" : "Ad \xC2\xB7 not personalised");
    banner->Hide();
    // As with native views, hiding removes the strip within the call but keeps the loaded ad for
    // another Show.
    EXPECT_EQ(house.OverlayOf(*banner), nullptr);
    EXPECT_TRUE(banner->IsReady());
  }
}

}  // namespace
}  // namespace bf::test
