// The render service, the camera and the world drawables, in a real scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite.h"

namespace bf {
namespace {

std::vector<std::string> g_drawn;

// Records its draw and the map it was given.
struct Probe : Copyable<Probe, Renderer> {
  std::string tag;
  Affine2 seen;
  void Draw(Canvas&, const Affine2& worldToPixel) override {
    g_drawn.push_back(tag);
    seen = worldToPixel;
  }
};

struct ScreenProbe : Copyable<ScreenProbe> , Drawable {
  std::string tag;
  int order = 0;
  void OnEnable() override { scene().GetService<RenderService>().Register(this, DrawSpace::Screen); }
  void OnDisable() override { scene().GetService<RenderService>().Unregister(this); }
  void Draw(Canvas&, const Affine2&) override { g_drawn.push_back(tag); }
  int SortOrder() const override { return order; }
};

Camera* AddCamera(Scene& s, float size, Vec2 pos = {}, float rot = 0) {
  GameObject* o = s.CreateObject("Main Camera");
  o->transform.localPosition = pos;
  o->transform.localRotation = rot;
  Camera* c = o->AddComponent<Camera>();
  c->orthographicSize = size;
  return c;
}

Probe* AddProbe(Scene& s, const std::string& tag, int order, float z = 0) {
  GameObject* o = s.CreateObject(tag);
  o->transform.z = z;
  Probe* p = o->AddComponent<Probe>();
  p->tag = tag;
  p->sortingOrder = order;
  return p;
}

TEST(RenderService, SortsWorldThenScreen) {
  g_drawn.clear();
  Scene s;
  AddCamera(s, 5);
  GameObject* ui = s.CreateObject("ui");
  auto* top = ui->AddComponent<ScreenProbe>();
  top->tag = "screen-top";
  top->order = 5;
  auto* low = ui->AddComponent<ScreenProbe>();
  low->tag = "screen-low";
  AddProbe(s, "b", 1);
  AddProbe(s, "a", 0);
  AddProbe(s, "c", 1);                 // same order as b, registered later
  AddProbe(s, "far", 1, 2.0f);         // same order, farther away: before b and c
  AddProbe(s, "back", -3);
  Canvas canvas(54, 96);
  s.GetService<RenderService>().Render(canvas);
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"back", "a", "far", "b", "c", "screen-low", "screen-top"}));
}

TEST(RenderService, InactiveAndDestroyedDrawablesLeave) {
  g_drawn.clear();
  Scene s;
  AddCamera(s, 5);
  Probe* a = AddProbe(s, "a", 0);
  Probe* b = AddProbe(s, "b", 0);
  Probe* c = AddProbe(s, "c", 0);
  RenderService& rs = s.GetService<RenderService>();
  Canvas canvas(20, 20);
  a->gameObject().SetActive(false);
  b->SetEnabled(false);
  rs.Render(canvas);
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"c"}));
  // Coming back takes a new place at the end of its order.
  g_drawn.clear();
  a->gameObject().SetActive(true);
  rs.Render(canvas);
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"c", "a"}));
  g_drawn.clear();
  s.Destroy(&c->gameObject());
  s.Tick(1.0f / 60);
  EXPECT_TRUE(rs.IsRegistered(a));
  rs.Render(canvas);
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"a"}));
  EXPECT_EQ(rs.drawableCount(), 1u);
}

TEST(RenderService, ClearsWithCameraBackgroundAndSkipsWorldWithoutCamera) {
  g_drawn.clear();
  Scene s;
  RenderService& rs = s.GetService<RenderService>();
  AddProbe(s, "world", 0);
  Canvas canvas(8, 8);
  rs.Render(canvas);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(canvas.image().At(3, 3), PackPremultiplied(Color::Black()));

  Camera* first = AddCamera(s, 5);
  first->backgroundColor = Color::Bytes(10, 20, 30);
  Camera* second = AddCamera(s, 5);
  second->backgroundColor = Color::Bytes(200, 0, 0);
  EXPECT_EQ(rs.mainCamera(), second);  // the newest enabled camera
  rs.Render(canvas);
  EXPECT_EQ(canvas.image().At(3, 3), PackPremultiplied(Color::Bytes(200, 0, 0)));
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"world"}));
  second->gameObject().SetActive(false);  // the one before takes over
  EXPECT_EQ(Camera::main(), first);
  rs.Render(canvas);
  EXPECT_EQ(canvas.image().At(0, 0), PackPremultiplied(Color::Bytes(10, 20, 30)));
  EXPECT_EQ(rs.screenWidth(), 8);
}

struct AspectCase {
  int w, h;
};

TEST(Camera, ScreenAndWorldRoundTripAtEveryAspect) {
  for (AspectCase a : {AspectCase{540, 960}, {1080, 2340}, {768, 1024}, {1080, 1920}, {300, 300}}) {
    Scene s;
    s.GetService<RenderService>().SetScreenSize(a.w, a.h);
    Camera* cam = AddCamera(s, 6.38f, {0.5f, -12.25f});
    float ppu = a.h / (2 * 6.38f);
    // The camera's position is the centre of the screen; the top edge is orthographicSize up.
    Vec2 c = cam->WorldToScreenPoint({0.5f, -12.25f});
    EXPECT_NEAR(c.x, a.w / 2.0f, 1e-3f);
    EXPECT_NEAR(c.y, a.h / 2.0f, 1e-3f);
    Vec2 top = cam->WorldToScreenPoint({0.5f, -12.25f + 6.38f});
    EXPECT_NEAR(top.y, static_cast<float>(a.h), 2e-3f);
    Vec2 right = cam->WorldToScreenPoint({0.5f + 1, -12.25f});
    EXPECT_NEAR(right.x - c.x, ppu, 1e-3f);
    EXPECT_NEAR(cam->aspect(), static_cast<float>(a.w) / a.h, 1e-6f);
    // Screen origin bottom left is the world's lower left corner in view.
    Vec2 bl = cam->ScreenToWorldPoint({0, 0});
    EXPECT_NEAR(bl.x, 0.5f - 6.38f * a.w / a.h, 1e-3f);
    EXPECT_NEAR(bl.y, -12.25f - 6.38f, 1e-3f);
    // Pixels (y down) and screen points (y up) describe the same place.
    Vec2 px = cam->WorldToPixel().Apply({1.7f, -10});
    Vec2 sp = cam->WorldToScreenPoint({1.7f, -10});
    EXPECT_NEAR(px.x, sp.x, 1e-3f);
    EXPECT_NEAR(px.y, a.h - sp.y, 1e-3f);
    for (Vec2 p : {Vec2{0, 0}, Vec2{13.5f, 800}, Vec2{static_cast<float>(a.w), static_cast<float>(a.h)}}) {
      Vec2 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(p));
      EXPECT_NEAR(back.x, p.x, 1e-2f);
      EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
  }
}

TEST(Camera, FollowsItsObjectsWorldPoseIncludingParentAndTurn) {
  Scene s;
  s.GetService<RenderService>().SetScreenSize(200, 400);
  GameObject* rig = s.CreateObject("rig");
  rig->transform.localPosition = {0, 10};
  GameObject* child = rig->AddChild("cam");
  child->transform.localPosition = {1, 0};
  child->transform.localRotation = kPi / 2;  // the camera turned left: world +y points screen right... 
  Camera* cam = child->AddComponent<Camera>();
  cam->orthographicSize = 10;  // 20 pixels per unit
  Vec2 centre = cam->WorldToScreenPoint({1, 10});
  EXPECT_NEAR(centre.x, 100, 1e-3f);
  EXPECT_NEAR(centre.y, 200, 1e-3f);
  // A point one unit along world +x lies one unit "down" in the turned view's frame.
  Vec2 p = cam->WorldToScreenPoint({2, 10});
  EXPECT_NEAR(p.x, 100, 1e-3f);
  EXPECT_NEAR(p.y, 180, 1e-3f);
  Rect view = cam->WorldViewRect();
  EXPECT_NEAR(view.w, 20, 1e-3f);  // turned: the 400-pixel height now spans world x
  EXPECT_NEAR(view.h, 10, 1e-3f);
}

TEST(Camera, CopiesKeepSettings) {
  Scene s;
  Camera* cam = AddCamera(s, 4.5f);
  cam->backgroundColor = Color::Bytes(1, 2, 3);
  GameObject* copy = s.Clone(cam->gameObject());
  Camera* c2 = copy->GetComponent<Camera>();
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(c2->orthographicSize, 4.5f);
  EXPECT_EQ(c2->backgroundColor, Color::Bytes(1, 2, 3));
  EXPECT_EQ(Camera::main(), c2);
}

// A canvas of 100 x 100 pixels with a camera 10 pixels per unit at the origin.
struct World {
  Scene scene;
  Canvas canvas{100, 100};
  World() {
    AddCamera(scene, 5)->backgroundColor = Color::Clear();
  }
  void Render() { scene.GetService<RenderService>().Render(canvas); }
  double Area() const {
    double sum = 0;
    for (uint32_t p : canvas.image().pixels) sum += (p >> 24) / 255.0;
    return sum;
  }
  // Bounds of the pixels with any coverage.
  Rect Drawn() const {
    int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        if ((canvas.image().At(x, y) >> 24) > 127) {
          x0 = std::min(x0, x); y0 = std::min(y0, y);
          x1 = std::max(x1, x); y1 = std::max(y1, y);
        }
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1)};
  }
};

TEST(SpriteRenderer, DrawnAtItsTransformWithPivotAndFlip) {
  // 20 x 10 texels at 10 per unit: 2 x 1 units, left half red, right half blue.
  auto tex = std::make_shared<Image>(MakeImage(20, 10));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) tex->At(x, y) = PackPremultiplied(x < 10 ? Color::Bytes(255, 0, 0) : Color::Bytes(0, 0, 255));
  World w;
  GameObject* o = w.scene.CreateObject("sprite");
  o->transform.localPosition = {1, 2};
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Create(tex, 10, {0, 0});  // pivot at the bottom left
  EXPECT_NEAR(sr->sprite.size().x, 2, 1e-6f);
  w.Render();
  // World (1,2)..(3,3) is pixels x 60..80, y 20..30 (y down from the top at world 5).
  Rect r = w.Drawn();
  EXPECT_EQ(r.x, 60);
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.w, 20);
  EXPECT_EQ(r.h, 10);
  EXPECT_EQ(w.canvas.image().At(62, 25), PackPremultiplied(Color::Bytes(255, 0, 0)));
  Rect b = sr->bounds();
  EXPECT_NEAR(b.x, 1, 1e-5f);
  EXPECT_NEAR(b.y, 2, 1e-5f);
  // Mirrored about the pivot: now spans world x -1..1, blue on the left.
  sr->flipX = true;
  w.canvas.Clear(Color::Clear());
  w.Render();
  r = w.Drawn();
  EXPECT_EQ(r.x, 40);
  EXPECT_EQ(w.canvas.image().At(42, 25), PackPremultiplied(Color::Bytes(0, 0, 255)));
  // Tint and a scaled, turned parent.
  sr->flipX = false;
  sr->color = Color{0, 1, 1, 1};
  GameObject* parent = w.scene.CreateObject("parent");
  parent->transform.localScale = {2, 2};
  o->SetParent(parent, false);
  o->transform.localPosition = {-1, -1};  // world -2..2 by -2..0: pixels 30..70 by 50..70
  w.Render();
  EXPECT_NEAR(w.Area(), 40 * 20, 2);
  EXPECT_EQ(w.canvas.image().At(35, 60), PackPremultiplied(Color::Black()));  // red without red
  EXPECT_EQ(w.canvas.image().At(65, 60), PackPremultiplied(Color::Bytes(0, 0, 255)));
  EXPECT_EQ(w.Drawn().x, 30);
  EXPECT_EQ(w.Drawn().y, 50);
}

TEST(LineRenderer, StrokesItsPointsInWorldOrLocalSpace) {
  World w;
  GameObject* o = w.scene.CreateObject("rope");
  o->transform.localPosition = {0, -2};
  auto* lr = o->AddComponent<LineRenderer>();
  lr->SetPosition(0, Vec3{-3, 0, -0.3f});
  lr->SetPosition(1, Vec3{3, 0, 0});
  lr->SetWidth(0.4f);
  EXPECT_EQ(lr->GetPosition(0).z, -0.3f);
  w.Render();
  EXPECT_NEAR(w.Area(), 60 * 4, 2);
  EXPECT_EQ(w.Drawn().y, 48);  // world y 0: the middle row, transform not applied
  lr->useWorldSpace = false;
  w.canvas.Clear(Color::Clear());
  w.Render();
  EXPECT_EQ(w.Drawn().y, 68);  // moved down two units with its object
  // Tapering from 0.4 to 0: half the area.
  lr->endWidth = 0;
  w.canvas.Clear(Color::Clear());
  w.Render();
  EXPECT_NEAR(w.Area(), 60 * 2, 2);
}

TEST(ShapeRenderer, FillsItsColliderShapeWithOutline) {
  World w;
  GameObject* o = w.scene.CreateObject("block");
  o->transform.localPosition = {-2, 0};
  o->transform.localRotation = kPi / 4;
  auto* sh = o->AddComponent<ShapeRenderer>();
  sh->SetPolygon({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  sh->fillColor = Color::Bytes(0, 255, 0);
  w.Render();
  EXPECT_NEAR(w.Area(), 400, 3);  // 2 x 2 units at 10 pixels per unit, turned
  EXPECT_EQ(w.canvas.image().At(30, 50), PackPremultiplied(Color::Bytes(0, 255, 0)));
  // Outline centred on the edge, drawn over the fill.
  sh->outlineColor = Color::Bytes(255, 0, 0);
  sh->outlineWidth = 0.2f;
  w.canvas.Clear(Color::Clear());
  w.Render();
  Vec2 corner = w.scene.GetService<RenderService>().mainCamera()->WorldToPixel().Apply(o->transform.TransformPoint({1, 0}));
  uint32_t edge = w.canvas.image().At(static_cast<int>(corner.x) - 1, static_cast<int>(corner.y));
  EXPECT_EQ(edge & 0xFF, 255u);
  // A circle, fading with its colour.
  sh->SetCircle({0, 0}, 1.5f);
  sh->outlineWidth = 0;
  sh->color = Color{1, 1, 1, 0.5f};
  w.canvas.Clear(Color::Clear());
  w.Render();
  EXPECT_NEAR(w.Area(), kPi * 15 * 15 * 128 / 255.0, 8);
}

TEST(TextMesh, DrawsWhenTheFontIsThere) {
  if (!Fonts::Get().available()) GTEST_SKIP() << "no DejaVu font on this machine";
  World w;
  GameObject* o = w.scene.CreateObject("label");
  auto* t = o->AddComponent<TextMesh>();
  t->text = "88";
  t->characterSize = 0.2f;
  t->fontSize = 100;  // an em of 2 units: 20 pixels
  t->anchor = TextAnchor::MiddleCenter;
  t->color = Color::Bytes(255, 255, 0);
  w.Render();
  Rect r = w.Drawn();
  EXPECT_GT(w.Area(), 50);
  // Centred on the object: the ink is around pixel (50, 50).
  EXPECT_NEAR(r.x + r.w / 2, 50, 2);
  EXPECT_NEAR(r.y + r.h / 2, 50, 3);
  EXPECT_GT(r.h, 10);
  EXPECT_LT(r.h, 22);
  // Upper left anchor: the text hangs below and right of the object.
  t->anchor = TextAnchor::UpperLeft;
  w.canvas.Clear(Color::Clear());
  w.Render();
  r = w.Drawn();
  EXPECT_GE(r.x, 50);
  EXPECT_GE(r.y, 50);
}

// A spark that moves every frame and cannot tell its look: what lies beneath it is kept.
struct Spark : Copyable<Spark, Renderer> {
  int x = 0;
  void Draw(Canvas& canvas, const Affine2&) override {
    canvas.FillRect({static_cast<float>(x % 90), 5, 4, 4}, Color{1, 1, 1, 1});
    ++x;
  }
};

TEST(RenderService, AKeptLayerBeneathWhatMovesIsNeverStale) {
  World w;
  RenderService& rs = w.scene.GetService<RenderService>();
  auto tex = std::make_shared<Image>(MakeImage(20, 10, PackPremultiplied(Color::Bytes(200, 40, 40))));
  GameObject* back = w.scene.CreateObject("backdrop");
  auto* sprite = back->AddComponent<SpriteRenderer>();
  sprite->sprite = Sprite::Create(tex, 2);  // 10 x 5 units: the whole view and more
  GameObject* block = w.scene.CreateObject("block");
  auto* shape = block->AddComponent<ShapeRenderer>();
  shape->SetPolygon({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  shape->fillColor = Color::Bytes(0, 200, 0);
  shape->sortingOrder = 1;
  GameObject* rope = w.scene.CreateObject("rope");
  auto* line = rope->AddComponent<LineRenderer>();
  line->SetPositions(std::vector<Vec2>{{-3, -3}, {3, -2}});
  line->sortingOrder = 2;
  GameObject* label = w.scene.CreateObject("label");
  auto* text = label->AddComponent<TextMesh>();
  text->text = "10m";
  text->characterSize = 0.2f;
  text->fontSize = 60;
  text->sortingOrder = 3;
  w.scene.CreateObject("spark")->AddComponent<Spark>()->sortingOrder = 4;

  // Every frame is the frame drawn in full on a new canvas.
  auto expectFresh = [&](const std::string& where) {
    rs.keepLayer = rs.hideCovered = false;
    Canvas fresh(w.canvas.width(), w.canvas.height());
    Spark* spark = w.scene.Find("spark")->GetComponent<Spark>();
    --spark->x;  // the same spark again
    rs.Render(fresh);
    rs.keepLayer = rs.hideCovered = true;
    EXPECT_EQ(fresh.image().pixels, w.canvas.image().pixels) << where;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"backdrop tint", [&] { sprite->color = Color{0.5f, 0.5f, 1, 1}; }},
      {"backdrop moved", [&] { back->transform.localPosition = {0.5f, 0}; }},
      {"block turned", [&] { block->transform.localRotation = 0.3f; }},
      {"block outline", [&] { shape->outlineColor = Color::Bytes(0, 0, 0), shape->outlineWidth = 0.2f; }},
      {"block shape", [&] { shape->polygons[0][2] = {2, 1}; }},
      {"block round", [&] { shape->SetCircle({0, 0}, 1.5f); }},
      {"ball grows", [&] { shape->radius = 2; }},
      {"rope point", [&] { line->SetPosition(1, Vec2{3, 2}); }},
      {"rope width", [&] { line->endWidth = 0.5f; }},
      {"label text", [&] { text->text = "20m"; }},
      {"label colour", [&] { text->color = Color::Bytes(255, 255, 0); }},
      {"block gone", [&] { block->SetActive(false); }},
      {"block back", [&] { block->SetActive(true); }},
      {"camera moved", [&] { rs.mainCamera()->gameObject().transform.localPosition = {1, 0}; }},
      {"canvas resized", [&] { w.canvas.Resize(120, 100); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    int kept = 0;
    for (int frame = 0; frame < 4; ++frame) {
      w.Render();
      kept = rs.lastPartsKept();
      expectFresh(std::string(what) + ", frame " + std::to_string(frame));
    }
    // Two frames alike, and the third on is copied from the layer.
    EXPECT_EQ(kept, block->activeSelf() ? 4 : 3) << what;
  }
}

}  // namespace
}  // namespace bf
