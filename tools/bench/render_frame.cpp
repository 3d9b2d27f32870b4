// One 540 x 960 software frame: a background picture, 300 turning sprites, obstacle shapes,
// ropes, world texts and a strip of screen-space panels; plus the raster primitives alone
// (BM_FullScreenPicture: a half-size picture stretched over the whole frame, the worst case).
// BF_RENDER_SHOT=file.png saves the frame that is timed, to look at it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/art.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite.h"

namespace {

using namespace bf;

// Screen-space panels with labels, drawn as a UI canvas would.
struct Panels : Copyable<Panels>, Drawable {
  std::shared_ptr<const Image> button;
  // The service is handed a pointer to this component, so OnDisable has to take it back before the
  // component goes away.
  void OnEnable() override { scene().GetService<RenderService>().Register(this, DrawSpace::Screen); }
  void OnDisable() override { scene().GetService<RenderService>().Unregister(this); }
  // The view matrix is ignored: positions are plain pixels of a 540 x 960 screen and do not adapt
  // to another size.
  void Draw(Canvas& c, const Affine2&) override {
    c.FillRect({0, 0, 540, 90}, Color{0, 0, 0, 0.35f});
    for (int i = 0; i < 3; ++i) {
      c.DrawImage(*button, Rect{30.0f + i * 170.0f, 830, 140, 90}, Color::White());
      TextImage t = Fonts::Get().Render("Stage " + std::to_string(i + 1), 26, FontStyle::Bold);
      // The label sits at the button's centre: for i = 0 that is 30 + 140 / 2 = 100 across and 830
      // + 90 / 2 = 875 down.
      DrawText(c, t, {100.0f + i * 170.0f, 875}, TextAnchor::MiddleCenter, Color::Bytes(30, 40, 70));
    }
    // Limits the title to x 20 to 520 and y 10 to 80. The matching PopClip is needed, or whatever
    // is drawn next would be cut to this strip too.
    c.PushClip({20, 10, 500, 70});
    DrawText(c, Fonts::Get().Render("LEVEL 12   ***", 40, FontStyle::Bold), {270, 45}, TextAnchor::MiddleCenter,
             Color::White());
    c.PopClip();
  }
};

struct Spin : Copyable<Spin> {
  float speed = 1;
  // Scaling by deltaTime makes speed a rate per second, and the steady turning means the sprites
  // differ from frame to frame.
  void Update() override { gameObject().transform.localRotation += speed * scene().time.deltaTime; }
};

void BuildStage(Scene& scene) {
  RenderService& rs = scene.GetService<RenderService>();
  rs.SetScreenSize(540, 960);
  GameObject* cam = scene.CreateObject("Main Camera");
  Camera* c = cam->AddComponent<Camera>();
  // The half height grows with the screen's aspect. Here 960 / 540 is 1.7778, just above 1.776,
  // which gives about 5.286.
  c->orthographicSize = 5.28f + 1.1f * (960.0f / 540 - 1.776f) / 0.332f;

  ArtLibrary& art = ArtLibrary::Get();
  // The background made at the size it is shown, as the game's art is.
  float ppu = 960 / (2 * c->orthographicSize);
  auto bg = art.Shape("bench-bg", 540, 960, [] {
    return art::Gradient(540, 960, Color::Bytes(120, 190, 240), Color::Bytes(250, 230, 200));
  });
  GameObject* back = scene.CreateObject("bg");
  auto* bsr = back->AddComponent<SpriteRenderer>();
  // With about 90.8 pixels per unit, the 960-pixel picture spans the camera's full height of about
  // 10.57 units, so it is drawn at its own size.
  bsr->sprite = Sprite::Create(bg, ppu);
  // The lowest order on the stage: sprites use 0 to 2, blocks 5, ropes 6 and texts 7.
  bsr->sortingOrder = -10;

  auto star = art.Shape("bench-star", 48, 48, [] {
    return art::Star(48, 5, 0.5f, ShapeStyle::Outlined(Color::Bytes(255, 210, 60), Color::Bytes(150, 90, 0), 3));
  });
  auto dot = art.Shape("bench-dot", 40, 40, [] {
    return art::Circle(40, ShapeStyle::Outlined(Color::Bytes(90, 200, 255), Color::White(), 3));
  });
  // The fixed seed gives every run the same layout. The calls below share one sequence, so adding
  // or reordering one changes all later sprites and makes timings hard to compare with earlier
  // ones.
  Random rnd(7);
  for (int i = 0; i < 300; ++i) {
    GameObject* o = scene.CreateObject("s");
    o->transform.localPosition = {rnd.Range(-3.0f, 3.0f), rnd.Range(-5.5f, 5.5f)};
    o->transform.localRotation = rnd.Range(0.0f, 6.28f);
    float s = rnd.Range(0.6f, 1.4f);
    o->transform.localScale = {s, s};
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(i % 2 ? star : dot, 100);
    // One sprite in five, 60 of the 300, is translucent, so the frame covers blended tints as well
    // as full ones.
    sr->color = Color{1, 1, 1, i % 5 == 0 ? 0.6f : 1.0f};
    sr->sortingOrder = i % 3;
    o->AddComponent<Spin>()->speed = rnd.Range(-2.0f, 2.0f);
  }
  for (int i = 0; i < 16; ++i) {
    GameObject* o = scene.CreateObject("block");
    // Four columns by four rows: i = 0 is at (-2.4, -4.0) and i = 15 at (2.4, 2.6).
    o->transform.localPosition = {-2.4f + (i % 4) * 1.6f, -4.0f + (i / 4) * 2.2f};
    o->transform.localRotation = 0.2f * (i % 3);
    auto* sh = o->AddComponent<ShapeRenderer>();
    // The last column gets circles, four in all; the other twelve blocks are five-cornered
    // polygons.
    if (i % 4 == 3) sh->SetCircle({0, 0}, 0.45f);
    else sh->SetPolygon({{-0.7f, -0.2f}, {0.7f, -0.2f}, {0.7f, 0.2f}, {0, 0.45f}, {-0.7f, 0.2f}});
    sh->fillColor = i % 2 ? Color::Bytes(240, 120, 90) : Color::Bytes(120, 120, 140);
    sh->outlineColor = Color::Bytes(40, 40, 50);
    sh->outlineWidth = 0.06f;
    sh->sortingOrder = 5;
  }
  for (int i = 0; i < 8; ++i) {
    GameObject* o = scene.CreateObject("rope");
    auto* lr = o->AddComponent<LineRenderer>();
    lr->SetPositions(std::vector<Vec2>{{-2.5f + i * 0.7f, 5}, {-2.2f + i * 0.7f, 3.5f}, {-2.6f + i * 0.7f, 2}});
    lr->SetWidth(0.05f);
    lr->color = Color::Bytes(80, 60, 40);
    lr->sortingOrder = 6;
  }
  for (int i = 0; i < 5; ++i) {
    GameObject* o = scene.CreateObject("meter");
    o->transform.localPosition = {-2.8f, -5.0f + i * 2.5f};
    auto* t = o->AddComponent<TextMesh>();
    t->text = std::to_string(i * 10) + "m";
    t->characterSize = 0.05f;
    t->fontSize = 60;
    t->anchor = TextAnchor::MiddleLeft;
    t->sortingOrder = 7;
  }
  GameObject* ui = scene.CreateObject("ui");
  // Draw dereferences button without a check, so the picture must be set here, before the first
  // Render.
  ui->AddComponent<Panels>()->button = art.Shape("bench-button", 140, 90, [] {
    return art::RoundedRect(140, 90, 24, ShapeStyle::Outlined(Color::Bytes(255, 255, 255), Color::Bytes(60, 80, 120), 4));
  });
}

void BM_RenderFrame(benchmark::State& state) {
  Scene scene(1);
  BuildStage(scene);
  Canvas canvas(540, 960);
  RenderService& rs = scene.GetService<RenderService>();
  // One tick before the first Render lets the components start and update, so the warm-up draws a
  // stage already running.
  scene.Tick(1.0f / 60);
  rs.Render(canvas);  // texts rasterised once, as in play
  // Saved before the loop, so writing the file is not timed. The picture shows the stage after a
  // single tick.
  if (const char* shot = std::getenv("BF_RENDER_SHOT")) SavePng(canvas.image(), shot);
  for (auto _ : state) {
    // The tick is timed together with the drawing, so the result includes the 300 Spin updates.
    scene.Tick(1.0f / 60);
    rs.Render(canvas);
    benchmark::DoNotOptimize(std::as_const(canvas).image().pixels.data());
  }
  state.counters["drawables"] = static_cast<double>(rs.drawableCount());
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FillPolygonLarge(benchmark::State& state) {
  Canvas canvas(540, 960);
  std::vector<Vec2> star = art::StarPoints({270, 480}, 260, 110, 7);
  for (auto _ : state) {
    // The canvas is not cleared between passes, so this 0.8 alpha fill blends over what earlier
    // passes left.
    canvas.FillPolygon(star, Color{0.2f, 0.6f, 1, 0.8f});
    benchmark::DoNotOptimize(std::as_const(canvas).image().pixels.data());
  }
}
BENCHMARK(BM_FillPolygonLarge)->Unit(benchmark::kMicrosecond);

void BM_DrawImageTurned(benchmark::State& state) {
  Canvas canvas(540, 960);
  Image img = art::Circle(64, ShapeStyle::Filled(Color::Bytes(255, 120, 0)));
  // Read from right to left: the shift by -32 puts the centre of the 64-pixel picture at the
  // origin, so it scales and turns about its middle before moving to (270, 480). The picture's
  // point (32, 32) therefore lands on the frame's centre.
  Affine2 m = Affine2::TRS({270, 480}, 0.7f, {1.3f, 1.3f}) * Affine2{{1, 0}, {0, 1}, {-32, -32}};
  for (auto _ : state) {
    canvas.DrawImage(img, m, Color::White());
    benchmark::DoNotOptimize(std::as_const(canvas).image().pixels.data());
  }
}
BENCHMARK(BM_DrawImageTurned)->Unit(benchmark::kMicrosecond);

void BM_FullScreenPicture(benchmark::State& state) {
  Canvas canvas(540, 960);
  Image img = art::Gradient(270, 480, Color::Black(), Color::White());
  for (auto _ : state) {
    // Doubles the picture along both axes, so 129,600 source pixels fill 518,400 on the canvas in
    // each pass.
    canvas.DrawImage(img, Rect{0, 0, 540, 960}, Color::White());
    benchmark::DoNotOptimize(std::as_const(canvas).image().pixels.data());
  }
}
BENCHMARK(BM_FullScreenPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
