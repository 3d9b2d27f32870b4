#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/sprite.h"
#include "engine/render/picture_cache.h"
#include "engine/ui/rect_mask.h"
#include "tests/ui/ui_fixture.h"

namespace bf {
namespace {

using testui::UIScene;

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// The 540 x 960 screen: the canvas centre is pixel (270, 480); 1 canvas unit is half a pixel.
class DrawTest : public ::testing::Test {
 protected:
  void Render() { ui.scene.GetService<RenderService>().Render(frame); }
  Color At(int x, int y) const { return UnpackPremultiplied(frame.image().At(x, y)); }
  bool IsRed(int x, int y) const {
    Color c = At(x, y);
    return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f;
  }
  bool IsBlack(int x, int y) const {
    Color c = At(x, y);
    return c.r < 0.05f && c.g < 0.05f && c.b < 0.05f;
  }
  UIScene ui{540, 960};
  Canvas frame{540, 960};
};

TEST_F(DrawTest, PlainImageCoversItsRect) {
  ui.Image(nullptr, "box", {100, 200}, {200, 100}, kRed);  // centre pixel (320, 380), 100 x 50 px
  Render();
  EXPECT_TRUE(IsRed(320, 380));
  EXPECT_TRUE(IsRed(272, 358));
  EXPECT_TRUE(IsBlack(320, 410));  // below it
  EXPECT_TRUE(IsBlack(375, 380));  // right of it
  EXPECT_TRUE(IsBlack(270, 480));
}

TEST_F(DrawTest, StraightFillsShowTheirShare) {
  struct Case {
    FillMethod method;
    int origin;
    Vec2 shown, hidden;  // pixel offsets from the centre (y down)
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, {-30, 0}, {30, 0}},   // from the left
      {FillMethod::Horizontal, 1, {30, 0}, {-30, 0}},   // from the right
      {FillMethod::Vertical, 0, {0, 30}, {0, -30}},     // from the bottom
      {FillMethod::Vertical, 1, {0, -30}, {0, 30}},     // from the top
      {FillMethod::Radial360, 0, {-25, 25}, {25, 25}},  // a clockwise quarter from the bottom
  };
  UIImage* img = ui.Image(nullptr, "gauge", {0, 0}, {200, 200}, kRed);
  img->type = ImageType::Filled;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.method == FillMethod::Radial360 ? 0.25f : 0.5f;
    Render();
    EXPECT_TRUE(IsRed(270 + static_cast<int>(c.shown.x), 480 + static_cast<int>(c.shown.y)));
    EXPECT_TRUE(IsBlack(270 + static_cast<int>(c.hidden.x), 480 + static_cast<int>(c.hidden.y)));
  }
  img->fillAmount = 0;
  Render();
  EXPECT_TRUE(IsBlack(270 - 30, 480 + 25));
}

TEST_F(DrawTest, RadialFillOfAPictureMatchesWhatItCatches) {
  auto tex = std::make_shared<Image>(MakeImage(64, 32, PackPremultiplied(kRed)));
  UIImage* timer = ui.Image(nullptr, "timer", {0, 0}, {400, 200});  // 200 x 100 px, not square
  timer->sprite = Sprite::Create(tex);
  timer->type = ImageType::Filled;
  timer->fillMethod = FillMethod::Radial360;
  timer->fillOrigin = 2;  // from the top
  timer->fillClockwise = true;
  timer->fillAmount = 0.375f;  // top, right, and on to the bottom-right corner
  Render();
  struct Probe {
    Vec2 local;  // canvas units from the centre, y up
    bool shown;
  };
  const Probe probes[] = {{{100, 80}, true}, {{180, -20}, true}, {{150, -60}, true},
                          {{-100, 80}, false}, {{60, -90}, false}, {{-150, -50}, false}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.local.x << "," << p.local.y);
    int px = 270 + static_cast<int>(p.local.x / 2), py = 480 - static_cast<int>(p.local.y / 2);
    EXPECT_EQ(IsRed(px, py), p.shown);
    EXPECT_EQ(timer->HitTest(p.local), p.shown);
  }
}

TEST_F(DrawTest, SpritesStretchOrKeepTheirAspect) {
  // Red on the left half, blue on the right (wide enough that filtering blends only the seam).
  auto tex = std::make_shared<Image>(MakeImage(8, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) tex->At(x, y) = PackPremultiplied(x < 4 ? kRed : kBlue);
  UIImage* img = ui.Image(nullptr, "pic", {0, 0}, {200, 200});
  img->sprite = Sprite::Create(tex);
  Render();
  EXPECT_TRUE(IsRed(240, 450));  // stretched over the whole square
  Color right = At(290, 510);
  EXPECT_GT(right.b, 0.9f);
  img->preserveAspect = true;  // 2:1 in a square: a band across the middle, 100 x 50 px
  Render();
  EXPECT_TRUE(IsRed(240, 480));
  EXPECT_TRUE(IsBlack(240, 450));
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta, Vec2(8, 4));
}

TEST_F(DrawTest, GroupsFadeAndMasksClip) {
  GameObject* popup = ui.Box(nullptr, "popup", {0.5f, 0.5f}, {0, 0}, {200, 200});
  popup->AddComponent<CanvasGroup>()->alpha = 0.5f;
  ui.Image(popup, "bg", {0, 0}, {200, 200}, kRed);
  GameObject* window = ui.Box(nullptr, "window", {0.5f, 0.5f}, {0, 300}, {100, 100});
  window->AddComponent<RectMask>();
  ui.Image(window, "slot", {0, 60}, {100, 100}, kRed);  // half inside the window
  Render();
  EXPECT_NEAR(At(270, 480).r, 0.5f, 0.02f);
  EXPECT_TRUE(IsRed(270, 480 - 150 - 20));  // inside the window
  EXPECT_TRUE(IsBlack(270, 480 - 150 - 40));  // the slot goes on, but the window ends
  popup->SetActive(false);
  Render();
  EXPECT_TRUE(IsBlack(270, 480));
}

TEST_F(DrawTest, TextDrawsInsideItsRectWithItsColour) {
  if (!Fonts::Get().available()) GTEST_SKIP() << "no font on this machine";
  GameObject* o = ui.Box(nullptr, "percent", {0.5f, 0.5f}, {0, 0}, {400, 100});
  auto* t = o->AddComponent<UIText>();
  t->text = "88%";
  t->fontSize = 80;
  t->color = kRed;
  t->alignment = TextAnchor::MiddleLeft;
  Render();
  int red = 0, outside = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) {
      Color c = At(x, y);
      if (c.r < 0.3f) continue;
      bool inside = x >= 170 && x < 370 && y >= 455 && y < 505;
      (inside ? red : outside)++;
      EXPECT_LT(c.g, 0.05f);
    }
  EXPECT_GT(red, 100);
  EXPECT_EQ(outside, 0);
  // Left aligned: the ink starts near the left edge of the rect.
  bool inkNearLeft = false;
  for (int y = 455; y < 505; ++y)
    for (int x = 170; x < 190; ++x) inkNearLeft |= At(x, y).r > 0.3f;
  EXPECT_TRUE(inkNearLeft);
  Vec2 pref = t->PreferredSize();
  EXPECT_GT(pref.x, 80);
  EXPECT_GT(pref.y, 60);
}

TEST_F(DrawTest, WrappedTextBreaksAtSpaces) {
  if (!Fonts::Get().available()) GTEST_SKIP() << "no font on this machine";
  GameObject* o = ui.Box(nullptr, "msg", {0.5f, 0.5f}, {0, 0}, {300, 400});
  auto* t = o->AddComponent<UIText>();
  t->text = "reach stage thirty to open";
  t->wrap = true;
  std::string wrapped = t->WrappedText(40, 300);
  EXPECT_NE(wrapped.find('\n'), std::string::npos);
  EXPECT_EQ(t->WrappedText(40, 5000), t->text);
  t->wrap = false;
  EXPECT_EQ(t->WrappedText(40, 300), t->text);
}

}  // namespace
}  // namespace bf

namespace bf {
namespace {

// A still canvas is not drawn again; any change to what it shows is.
// A dim that notes, for one row, what it was told opaque pictures drawn after it will cover.
class DimProbe : public Copyable<DimProbe, UIImage> {
 public:
  int row = 0;
  bool told = false;
  std::vector<std::pair<int, int>> runs;
  void DrawUI(Canvas& canvas, const UIDrawContext& ctx) override {
    told = ctx.later != nullptr;
    runs.clear();
    if (ctx.later) ctx.later->Covered(row, runs);
    UIImage::DrawUI(canvas, ctx);
  }
};

// A striped backdrop over the screen, and the picture of a card: opaque inside, its top
// left corner clear.
std::shared_ptr<Image> StripedBackdropAndCard(UIScene& ui) {
  auto stripes = std::make_shared<Image>(MakeImage(16, 16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) stripes->At(x, y) = PackPremultiplied((x / 4) % 2 ? kRed : kBlue);
  auto card = std::make_shared<Image>(MakeImage(20, 20, PackPremultiplied(Color{1, 1, 1, 1})));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) card->At(x, y) = 0;
  ui.Image(nullptr, "backdrop", {0, 0}, {1080, 1920})->sprite = Sprite::Create(stripes);
  return card;
}

TEST_F(DrawTest, ADimLeavesWhatOpaquePicturesAboveItReplaceAndLooksTheSame) {
  // Every frame drawn, none copied from a kept layer: the dim is told each time.
  ui.scene.GetService<RenderService>().keepLayer = false;
  // A striped backdrop, the dim over the screen, then a card: opaque inside, clear corners.
  auto card = StripedBackdropAndCard(ui);
  DimProbe* dim = ui.canvasObj->AddChild("dim")->AddComponent<DimProbe>();
  dim->gameObject().AddComponent<RectTransform>()->StretchToParent();
  dim->color = Color{0, 0, 0, 0.5f};
  dim->row = 480;  // through the card's middle
  GameObject* window = ui.Box(nullptr, "window", {0.5f, 0.5f}, {0, 0}, {1080, 1920});
  UIImage* pic = ui.Image(window, "card", {0, 0}, {400, 600});
  pic->sprite = Sprite::Create(card);
  struct Case {
    const char* name;
    std::function<void()> set;
    int from, to;  // the covered run of the row (none when from == to)
  };
  const std::vector<Case> cases = {
      {"opaque card", [] {}, 170, 370},
      {"card cut by a mask",
       [&] {
         window->AddComponent<RectMask>();
         window->GetComponent<RectTransform>()->sizeDelta = {200, 1920};
       },
       220, 320},
      {"fading card",
       [&] {
         window->GetComponent<RectMask>()->SetEnabled(false);
         pic->color = Color{1, 1, 1, 0.6f};
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    PictureCache::Get().Clear();
    Render();  // the card's picture is made now: nothing is known ahead yet
    const std::vector<uint32_t> first = std::as_const(frame).image().pixels;
    Render();
    EXPECT_TRUE(dim->told);
    if (c.to > c.from) {
      ASSERT_EQ(dim->runs.size(), 1u);
      EXPECT_NEAR(dim->runs[0].first, c.from, 2);
      EXPECT_NEAR(dim->runs[0].second, c.to, 2);
    } else {
      EXPECT_TRUE(dim->runs.empty());
    }
    // What the dim left alone the card replaced: the frame is the one drawn in full.
    EXPECT_EQ(std::as_const(frame).image().pixels, first);
  }
}

TEST_F(DrawTest, AStillCanvasRestsAndEveryChangeIsDrawn) {
  RenderService& rs = ui.scene.GetService<RenderService>();
  rs.skipUnchanged = true;
  UIImage* box = ui.Image(nullptr, "box", {100, 200}, {200, 100}, kRed);
  GameObject* labelObj = ui.Box(nullptr, "label", {0.5f, 0.5f}, {0, -200}, {400, 100});
  auto* label = labelObj->AddComponent<UIText>();
  label->text = "stage 1";
  UIImage* gauge = ui.Image(nullptr, "gauge", {0, 300}, {300, 40}, kBlue);
  gauge->type = ImageType::Filled;
  gauge->fillAmount = 0.5f;
  // A panel with a stretched backing and a badge: what happens to a parent or to the tree's
  // shape must reach what is drawn below it.
  UIImage* panel = ui.Image(nullptr, "panel", {-150, -300}, {200, 200}, kBlue);
  GameObject* panelObj = &panel->gameObject();
  GameObject* backObj = ui.Box(panelObj, "back", {0.5f, 0.5f}, {0, 0}, {0, 0});
  backObj->GetComponent<RectTransform>()->StretchToParent();
  UIImage* back = backObj->AddComponent<UIImage>();
  back->color = kRed;
  UIImage* badge = ui.Image(panelObj, "badge", {60, 60}, {80, 80}, kRed);
  GameObject* shelf = ui.Box(nullptr, "shelf", {0.5f, 0.5f}, {200, -300}, {200, 200});
  CanvasGroup* fade = nullptr;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"text", [&] { label->text = "stage 2"; }},
      {"font size", [&] { label->fontSize = 44; }},
      {"colour", [&] { box->color = kBlue; }},
      {"tint", [&] { box->tint = Color{0.5f, 0.5f, 0.5f, 1}; }},
      {"fill", [&] { gauge->fillAmount = 0.6f; }},
      {"place", [&] { box->rectTransform()->SetAnchoredX(120); }},
      {"size", [&] { box->rectTransform()->sizeDelta = {220, 100}; }},
      {"shown", [&] { labelObj->SetActive(false); }},
      {"shown again", [&] { labelObj->SetActive(true); }},
      {"parent moved", [&] { panel->rectTransform()->SetAnchoredY(-320); }},
      {"parent resized", [&] { panel->rectTransform()->sizeDelta = {240, 200}; }},
      {"parent turned", [&] { panelObj->transform.localRotation = 0.2f; }},
      {"parent scaled", [&] { panelObj->transform.localScale = {1.2f, 1.2f}; }},
      {"order among siblings", [&] { badge->gameObject().SetSiblingIndex(0); }},
      {"moved to another parent", [&] { badge->gameObject().SetParent(shelf, false); }},
      {"an element added", [&] { ui.Image(shelf, "new", {-40, -40}, {50, 50}, kBlue); }},
      {"a group fades a parent", [&] { (fade = panelObj->AddComponent<CanvasGroup>())->alpha = 0.5f; }},
      {"the group's alpha", [&] { fade->alpha = 0.25f; }},
      {"a mask clips", [&] { shelf->AddComponent<RectMask>(); }},
      {"a graphic switched off", [&] { back->SetEnabled(false); }},
      {"a graphic destroyed", [&] { ui.scene.Destroy(panel); }},
      {"an element destroyed", [&] { ui.scene.Destroy(shelf); }},
  };
  Render();
  Render();
  EXPECT_TRUE(rs.lastUnchanged());
  for (const auto& [what, change] : changes) {
    change();
    Render();
    EXPECT_FALSE(rs.lastUnchanged()) << what;
    Render();
    EXPECT_TRUE(rs.lastUnchanged()) << what;
  }
  rs.skipUnchanged = false;
}

// A star that turns every frame: it cannot tell its look, so everything beneath it is kept.
class TurningStar : public Copyable<TurningStar, UIImage> {
 public:
  bool HashLook(DrawHash&) const override { return false; }
};

TEST_F(DrawTest, AKeptLayerBeneathAResultCardIsNeverStale) {
  RenderService& rs = ui.scene.GetService<RenderService>();
  // The stage beneath, the dim, the card (opaque inside, clear corners), a star over it.
  auto card = StripedBackdropAndCard(ui);
  UIImage* gauge = ui.Image(nullptr, "gauge", {0, 700}, {600, 60}, kBlue);
  GameObject* labelObj = ui.Box(nullptr, "label", {0.5f, 0.5f}, {0, 800}, {600, 100});
  auto* label = labelObj->AddComponent<UIText>();
  label->text = "300";
  UIImage* dim = ui.Image(nullptr, "dim", {0, 0}, {1080, 1920}, Color{0, 0, 0, 0.5f});
  GameObject* window = ui.Box(nullptr, "window", {0.5f, 0.5f}, {0, 0}, {1080, 1920});
  UIImage* pic = ui.Image(window, "card", {0, 0}, {400, 600});
  pic->sprite = Sprite::Create(card);
  GameObject* starObj = ui.Box(window, "star", {0.5f, 0.5f}, {0, 100}, {100, 100});
  auto* star = starObj->AddComponent<TurningStar>();
  star->color = Color{1, 0.8f, 0, 1};

  auto expectFresh = [&](const std::string& where) {
    rs.keepLayer = rs.hideCovered = false;
    Canvas fresh(frame.width(), frame.height());
    rs.Render(fresh);
    rs.keepLayer = rs.hideCovered = true;
    EXPECT_EQ(PixelsApart(std::as_const(fresh).image(), std::as_const(frame).image()), 0u) << where;
  };
  struct Change {
    const char* what;
    std::function<void()> make;
    bool everyFrame = false;  // made again before each frame
  };
  bool there = false, counted = false;
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"gold counted", [&] { label->text = "330"; }},
      {"gauge falls", [&] { gauge->rectTransform()->sizeDelta = {500, 60}; }},
      {"dim deepens", [&] { dim->color = Color{0, 0, 0, 0.7f}; }},
      {"card slides", [&] { window->GetComponent<RectTransform>()->SetAnchoredY(-200); }},
      // Back and forth between two places whose pictures are kept: the dim beneath never
      // leaves out where the card was.
      {"card to and fro",
       [&] {
         there = !there;
         window->GetComponent<RectTransform>()->SetAnchoredY(there ? 0 : -200);
       },
       true},
      // The gold counted once while the card goes on moving: the layer is taken again beneath
      // the card, never with what the card covered the frame before.
      {"gold counted as the card goes to and fro",
       [&] {
         if (!counted) label->text = "360";
         counted = true;
         there = !there;
         window->GetComponent<RectTransform>()->SetAnchoredY(there ? 0 : -200);
       },
       true},
      {"card fades", [&] { pic->color = Color{1, 1, 1, 0.6f}; }},
      {"card grows", [&] { pic->color = Color::White(), pic->rectTransform()->sizeDelta = {500, 700}; }},
      {"label gone", [&] { labelObj->SetActive(false); }},
      {"screen resized", [&] { frame.Resize(600, 960); }},
  };
  for (const Change& c : changes) {
    int kept = 0;
    for (int f = 0; f < 6; ++f) {
      if (f == 0 || c.everyFrame) c.make();
      ui.Frames(1);
      starObj->transform.localRotation += 0.1f;
      Render();
      kept = rs.lastPartsKept();
      expectFresh(std::string(c.what) + ", frame " + std::to_string(f));
    }
    EXPECT_GT(kept, 0) << c.what << ": the layer is used";
  }
}

TEST_F(DrawTest, TheWorldWhollyBeneathAnOpaqueCardIsLeftOutAndShowsAgainWhenItPeeksOut) {
  RenderService& rs = ui.scene.GetService<RenderService>();
  GameObject* camObj = ui.scene.CreateObject("camera");
  camObj->AddComponent<Camera>()->orthographicSize = 4.8f;  // 100 pixels a unit
  auto cupPicture = std::make_shared<Image>(MakeImage(40, 40, PackPremultiplied(kRed)));
  GameObject* cup = ui.scene.CreateObject("cup");
  auto* cupSprite = cup->AddComponent<SpriteRenderer>();
  cupSprite->sprite = Sprite::Create(cupPicture, 100);
  // The card: 200 x 300 pixels in the middle (the canvas is half a pixel a unit).
  auto card = std::make_shared<Image>(MakeImage(20, 20, PackPremultiplied(Color::White())));
  UIImage* pic = ui.Image(nullptr, "card", {0, 0}, {400, 600});
  pic->sprite = Sprite::Create(card);
  auto render = [&] {
    Render();
    const int hidden = rs.lastHidden();
    rs.keepLayer = rs.hideCovered = false;
    Canvas fresh(frame.width(), frame.height());
    rs.Render(fresh);
    rs.keepLayer = rs.hideCovered = true;
    EXPECT_EQ(std::as_const(fresh).image().pixels, std::as_const(frame).image().pixels);
    return hidden;
  };
  struct Case {
    const char* name;
    Vec2 at;      // the cup, world units
    int hidden;   // left out from the second frame on (the card's picture is kept by then)
  };
  const Case cases[] = {
      {"in the middle", {0, 0}, 1},
      {"near the card's edge, inside", {0.75f, 1.25f}, 1},
      {"peeking out at the side", {0.9f, 0}, 0},
      {"off the screen", {0, 20}, 1},
      {"back in the middle", {0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cup->transform.localPosition = c.at;
    render();
    EXPECT_EQ(render(), c.hidden);
  }
  // A card that fades lets the cup show through.
  pic->color = Color{1, 1, 1, 0.5f};
  EXPECT_EQ(render(), 0);
}

}  // namespace
}  // namespace bf
