// UI tweens, animation states and particle bursts, through the real frame loop.
#include <gtest/gtest.h>

#include "engine/ui/animation.h"
#include "engine/ui/particle_burst.h"
#include "engine/ui/ui_tweens.h"
#include "tests/ui/ui_fixture.h"

namespace bf {
namespace {

using testui::UIScene;

// Each tween is checked at a frame where its value is known. A frame is 1/60 s, so the slide takes
// 15 frames, the growth 18 and the fade 24.
TEST(UITweens, PanelSlidesGrowsAndFades) {
  UIScene ui;
  GameObject* frame = ui.Box(nullptr, "frame", {0.5f, 0.5f}, {0, 500}, {600, 0});
  auto* rt = frame->GetComponent<RectTransform>();
  UIImage* bg = ui.Image(nullptr, "bg", {0, 0}, {1080, 1920}, {0, 0, 0, 0});
  bool slid = false;
  TweenAnchoredY(rt, 0, 0.25f).SetEase(Ease::OutExpo).OnComplete([&] { slid = true; });
  TweenSize(rt, {600, 985}, 0.3f).SetEase(Ease::OutExpo);
  TweenColor(bg, Color{0, 0, 0, 0.5f}, 0.4f);
  // Eight frames are 53% of the slide, where OutExpo leaves 2^(-10 * 0.533) of the way: about 12
  // of the 500 units.
  ui.Frames(8);
  EXPECT_GT(rt->anchoredPosition().y, 0);
  EXPECT_LT(rt->anchoredPosition().y, 100);  // OutExpo: most of the way after half the time
  EXPECT_EQ(rt->anchoredPosition().x, 0);    // y alone
  ui.Frames(7);
  EXPECT_TRUE(slid);
  EXPECT_EQ(rt->anchoredPosition(), Vec2(0, 0));
  ui.Frames(10);
  EXPECT_EQ(rt->sizeDelta, Vec2(600, 985));
  EXPECT_EQ(bg->color, (Color{0, 0, 0, 0.5f}));
}

// The delay is 30 frames and the count another 24, so the target must be there in frame 54. In
// between only the length is checked, since every whole number from 120 to 270 has three digits.
TEST(UITweens, CountingTextEndsOnTheNumber) {
  UIScene ui;
  GameObject* o = ui.Box(nullptr, "gold", {0.5f, 0.5f}, {0, 0}, {300, 80});
  auto* gold = o->AddComponent<UIText>();
  gold->text = "120";
  TweenText(gold, "270", 0.4f).SetDelay(0.5f);
  ui.Frames(29);  // the delay ends in frame 30
  EXPECT_EQ(gold->text, "120");
  ui.Frames(5);
  EXPECT_EQ(gold->text.size(), 3u);
  ui.Frames(19);
  EXPECT_EQ(gold->text.size(), 3u);
  ui.Frames(1);  // frame 54: 0.9 s
  EXPECT_EQ(gold->text, "270");
}

// Destroying the parent takes the label and icon along, and their tweens must end without a
// completion callback. After three frames (0.05 s) the text tween is still in its delay while the
// other two are already moving, so both states are covered.
TEST(UITweens, ClosedScreenLeavesItsTweensWithoutTargets) {
  UIScene ui;
  GameObject* screen = ui.Box(nullptr, "screen", {0.5f, 0.5f}, {0, 0}, {800, 800});
  GameObject* label = ui.Box(screen, "label", {0.5f, 0.5f}, {0, 0}, {300, 80});
  auto* text = label->AddComponent<UIText>();
  UIImage* icon = ui.Image(screen, "icon", {0, 0}, {50, 50});
  bool anyCallback = false;
  TweenText(text, "+0", 0.4f).SetDelay(0.1f).OnComplete([&] { anyCallback = true; });
  TweenPosition(icon, {900, 1700}, 0.4f).OnComplete([&] { anyCallback = true; });
  TweenFillAmount(icon, 0, 0.4f).OnComplete([&] { anyCallback = true; });
  ui.Frames(3);
  ui.scene.Destroy(screen);
  ui.Frames(60);
  EXPECT_FALSE(anyCallback);
}

// World positions are screen pixels, anchored ones canvas units from the parent. At scale 0.5 the
// total is at canvas (980, 1840), pixel (490, 920), and the award at canvas (340, 960), so the
// coin under it ends anchored at (640, 880).
TEST(UITweens, WorldPositionTweenOnAUIElementLandsOnTheOtherElement) {
  UIScene ui(540, 960);
  GameObject* from = ui.Box(nullptr, "award", {0.5f, 0.5f}, {-200, 0}, {10, 10});
  GameObject* to = ui.Box(nullptr, "total", {1, 1}, {-100, -80}, {10, 10});
  UIImage* coin = ui.Image(from, "coin", {0, 0}, {40, 40});
  coin->gameObject().transform.SetPosition(from->transform.position());
  TweenPosition(coin, to->transform.position(), 0.4f).SetEase(Ease::OutQuad);
  ui.Frames(25);
  EXPECT_NEAR(Distance(coin->gameObject().transform.position(), to->transform.position()), 0, 1e-2);
  // The layout took the move back into the coin's anchored position, so it stays put.
  Vec2 anchored = coin->rectTransform()->anchoredPosition();
  // With the tween over, a stale anchored position would pull the coin back in these frames.
  ui.Frames(2);
  EXPECT_EQ(coin->rectTransform()->anchoredPosition(), anchored);
  EXPECT_NEAR(Distance(coin->gameObject().transform.position(), to->transform.position()), 0, 1e-2);
}

// A gift that pops open: a keyed scale, a keyed alpha on a child, a function for the rest.
AnimClip GiftOpen() {
  AnimClip clip;
  clip.name = "GiftBoxOpen";
  clip.tracks.push_back({"", AnimProperty::Scale, {{0, 1}, {0.2f, 1.3f}, {0.4f, 1}}});
  clip.tracks.push_back({"lid", AnimProperty::ColorA, {{0, 1}, {0.4f, 0}}});
  clip.tracks.push_back({"lid", AnimProperty::Active, {{0, 1}, {0.4f, 0}}});
  // The function gets the clip time in seconds, so the rotation shows which time was applied last.
  clip.sample = [](GameObject& root, float t) { root.transform.localRotation = t; };
  return clip;
}

TEST(Animation, PlaysANamedStateToItsEnd) {
  UIScene ui;
  GameObject* gift = ui.Box(nullptr, "gift", {0.5f, 0.5f}, {0, 0}, {200, 200});
  UIImage* lid = ui.Image(gift, "lid", {0, 50}, {200, 50});
  auto* anim = gift->AddComponent<Animation>();
  anim->AddClip(GiftOpen());
  ui.Frames(1);
  EXPECT_FALSE(anim->Play("NoSuchState"));
  EXPECT_FALSE(anim->IsPlaying());
  ASSERT_TRUE(anim->Play("GiftBoxOpen"));
  EXPECT_TRUE(anim->IsPlaying("GiftBoxOpen"));
  ui.Frames(6);  // 0.1 s
  // Halfway to the key at 0.2 s: 1 + 0.3 / 2 = 1.15. The alpha has done a quarter of its way: 1 -
  // 0.1 / 0.4 = 0.75.
  EXPECT_NEAR(gift->transform.localScale.x, 1.15f, 1e-3);
  EXPECT_NEAR(lid->color.a, 0.75f, 1e-3);
  ui.Frames(6);
  EXPECT_NEAR(gift->transform.localScale.x, 1.3f, 1e-3);
  ui.Frames(12);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(gift->transform.localScale, Vec2(1, 1));
  EXPECT_FALSE(lid->gameObject().activeSelf());
  // The last sample falls on the clip's end, not beyond it.
  EXPECT_NEAR(gift->transform.localRotation, 0.4f, 1e-5);
  // Playing again starts over.
  anim->Play("GiftBoxOpen");
  // No frame has run since Play, so the call itself must apply the first keys.
  EXPECT_TRUE(lid->gameObject().activeSelf());
  EXPECT_EQ(lid->color.a, 1);
}

TEST(Animation, LoopsWrapAndDestroyingTheComponentStopsIt) {
  UIScene ui;
  GameObject* star = ui.Box(nullptr, "star", {0.5f, 0.5f}, {0, 0}, {100, 100});
  auto* anim = star->AddComponent<Animation>();
  AnimClip pulse;
  pulse.name = "Pulse";
  pulse.loop = true;
  pulse.length = 0.5f;
  pulse.tracks.push_back({"", AnimProperty::ScaleX, {{0, 1}, {0.5f, 2}}});
  anim->AddClip(pulse);
  // The component was added to an active object before this was set, so the object has to go off
  // and on for it to count.
  anim->playOnEnable = "Pulse";
  star->SetActive(false);
  star->SetActive(true);  // played when it becomes active
  ui.Frames(36);          // 0.6 s: once round and 0.1 s into the next
  EXPECT_TRUE(anim->IsPlaying());
  // 0.6 s wraps to 0.1 s of a 0.5 s loop: 1 + 0.1 / 0.5 = 1.2.
  EXPECT_NEAR(star->transform.localScale.x, 1.2f, 1e-3);
  ui.scene.Destroy(anim);
  ui.Frames(1);
  float x = star->transform.localScale.x;
  ui.Frames(10);
  EXPECT_EQ(star->transform.localScale.x, x);
}

// Times outside the keys give the nearest end key. Halfway, OutQuad has covered 1 - 0.5 * 0.5 =
// 0.75 of the way, and a track without keys gives 0.
TEST(Animation, KeysEaseBetweenThemselves) {
  AnimTrack t{"", AnimProperty::AnchoredY, {{0, 0}, {1, 100}}, Ease::OutQuad};
  EXPECT_FLOAT_EQ(t.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(t.Evaluate(0.5f), 75);
  EXPECT_FLOAT_EQ(t.Evaluate(3), 100);
  AnimTrack empty;
  EXPECT_EQ(empty.Evaluate(1), 0);
}

// Play makes all the particles at once, before any frame. After 10 frames (0.17 s) even the
// shortest life of 0.3 s is not over; after 40 (0.67 s) the longest, 0.5 s, is.
TEST(ParticleBurst, ThrowsOutLivesAndDies) {
  UIScene ui;
  GameObject* o = ui.Box(nullptr, "confetti", {0.5f, 0.5f}, {0, 0}, {10, 10});
  auto* burst = o->AddComponent<ParticleBurst>();
  burst->count = 12;
  burst->lifetime = {0.3f, 0.5f};
  burst->colors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}};
  burst->Play();
  EXPECT_EQ(burst->particleCount(), 12u);
  for (const auto& p : burst->particles()) {
    float v = p.velocity.Length();
    EXPECT_GE(v, burst->speed.x - 1e-3f);
    EXPECT_LE(v, burst->speed.y + 1e-3f);
    EXPECT_TRUE(p.color == burst->colors[0] || p.color == burst->colors[1]);
  }
  ui.Frames(10);
  EXPECT_EQ(burst->particleCount(), 12u);
  float spread = 0;
  for (const auto& p : burst->particles()) spread = std::max(spread, p.position.Length());
  EXPECT_GT(spread, 20);
  // It draws something while alive.
  Canvas frame(1080, 1920);
  ui.scene.GetService<RenderService>().Render(frame);
  int lit = 0;
  // The mask drops the top byte, so a pixel counts only if one of the lower three is not zero.
  for (uint32_t px : frame.image().pixels) lit += (px & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 0);
  ui.Frames(30);
  EXPECT_FALSE(burst->IsPlaying());

  // A seeded scene throws the same burst again.
  UIScene a, b;
  // Equal bursts need both scenes to draw the same random numbers in the same order, so a and b
  // are set up step for step alike.
  auto* ba = a.Box(nullptr, "p", {0.5f, 0.5f}, {0, 0}, {1, 1})->AddComponent<ParticleBurst>();
  auto* bb = b.Box(nullptr, "p", {0.5f, 0.5f}, {0, 0}, {1, 1})->AddComponent<ParticleBurst>();
  ba->Play();
  bb->Play();
  for (size_t i = 0; i < ba->particles().size(); ++i)
    EXPECT_EQ(ba->particles()[i].velocity, bb->particles()[i].velocity);
}

// Where a burst draws depends on its ancestors when the component is added: only the one with no
// canvas above registers with the render service. The confetti object is therefore created under
// the canvas first.
TEST(ParticleBurst, OutsideACanvasItDrawsInTheWorld) {
  Scene scene;
  GameObject* o = scene.CreateObject("sparkle");
  auto* burst = o->AddComponent<ParticleBurst>();
  EXPECT_TRUE(scene.GetService<RenderService>().IsRegistered(burst));
  GameObject* c = scene.Instantiate({"Canvas", [](GameObject& g) { g.AddComponent<UICanvas>(); }});
  auto* uiBurst = scene.CreateObject("confetti", c)->AddComponent<ParticleBurst>();
  EXPECT_FALSE(scene.GetService<RenderService>().IsRegistered(uiBurst));
}

}  // namespace
}  // namespace bf
