// Contact sheets of the game's looks, each one PNG:
//
//   look_shots cups --out cups.png          every cup: picture, silhouette, and in play
//   look_shots faces --out faces.png        every face with its seven animations
//   look_shots chapters --out chapters.png  the five chapter backgrounds with a stage of each
//   look_shots obstacles --out looks.png    a stage piece of every kind, the splash and tap
//
// "In play" pictures come from the program's own main scene, headless.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game_app.h"
#include "data/catalogue_loader.h"
#include "data/data_control.h"
#include "data/resource_control.h"
#include "engine/audio/audio_service.h"
#include "engine/platform/device.h"
#include "engine/render/font.h"
#include "engine/render/render_service.h"
#include "engine/render/sprite.h"
#include "game/game_control.h"
#include "game/stage_play.h"

namespace {

namespace fs = std::filesystem;
using bf::Canvas;
using bf::Color;
using bf::Image;
using bf::Rect;
using bf::Vec2;

const Color kSheet = Color::Bytes(246, 244, 240);
const Color kInk = Color::Bytes(43, 52, 64);

// The main scene in a folder of its own; `render` draws the frame into canvas.
struct Game {
  fs::path dir;
  bf::AppContext ctx;
  std::unique_ptr<bf::Scene> scene;
  Canvas canvas;
  bool draw = false;

  Game(int w, int h) : canvas(w, h) {
    static int serial = 0;
    dir = fs::temp_directory_path() / ("brimful-looks-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ctx.options.headless = true;
    ctx.dataDir = dir.string();
    ctx.store = std::make_unique<bf::KeyValueStore>((dir / "store.db").string());
    scene = std::make_unique<bf::Scene>(1);
    scene->GetService<bf::AudioService>().Configure(true);
    scene->GetService<bf::Device>().headless = true;
    bf::RenderService& render = scene->GetService<bf::RenderService>();
    render.SetScreenSize(w, h);
    scene->AddSystem(bf::Phase::Render, [this, &render](float) { if (draw) render.Render(canvas); });
    bf::BuildMainScene(*scene, ctx);
    scene->Tick(1.0f / 60);
  }
  ~Game() {
    scene.reset();
    ctx.store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Plays `stage` (zero-based) with a cup and face for `frames` frames and keeps the last one.
  const Image& Play(int stage, const std::string& cup, const std::string& face, int frames,
                    const std::function<void()>& beforeLast = {}) {
    bf::DataControl::USER_DATA.currentSkin = cup;
    bf::DataControl::USER_DATA.currentFace = face;
    bf::DataControl::USER_DATA.lastTryStage = stage;
    bf::PlayLastTriedStage();
    for (int f = 1; f <= frames; ++f) {
      draw = f == frames;
      if (draw && beforeLast) beforeLast();
      scene->Tick(1.0f / 60);
    }
    return canvas.image();
  }
};

void Blit(Canvas& dst, const Image& src, Rect to) { dst.DrawImage(src, to, Color::White()); }
void BlitRegion(Canvas& dst, const Image& src, Rect from, Rect to) {
  bf::Affine2 m;
  m.a = {to.w / from.w, 0};
  m.b = {0, to.h / from.h};
  m.t = {to.x, to.y};
  dst.DrawImageRegion(src, from, m, Color::White());
}
void Label(Canvas& c, const std::string& text, Vec2 at, int px, bf::TextAnchor anchor = bf::TextAnchor::UpperLeft,
           bool bold = false) {
  bf::DrawText(c, bf::Fonts::Get().Render(text, px, bold ? bf::FontStyle::Bold : bf::FontStyle::Normal), at, anchor,
               kInk);
}

int Save(const Canvas& c, const std::string& out) {
  if (!bf::SavePng(c.image(), out)) {
    std::fprintf(stderr, "look_shots: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}

int Cups(const std::string& out) {
  auto first = std::make_unique<Game>(540, 960);
  const auto cups = bf::ResourceControl::_instance->cupData;
  const int cols = 4, cellW = 330, cellH = 250, pic = 110;
  const int rows = (static_cast<int>(cups.size()) + cols - 1) / cols;
  Canvas sheet(cols * cellW, rows * cellH + 40);
  sheet.Clear(kSheet);
  Label(sheet, "Cups: picture, silhouette, in play (stage 1, resting)", {12, 10}, 20, bf::TextAnchor::UpperLeft, true);
  for (size_t i = 0; i < cups.size(); ++i) {
    const bf::Cups& cup = cups[i];
    const float x = static_cast<float>(i % cols) * cellW, y = 40 + static_cast<float>(i / cols) * cellH;
    Blit(sheet, *cup.cupImage.texture, {x + 6, y + 26, static_cast<float>(pic), static_cast<float>(pic)});
    Blit(sheet, *cup.cupSiluette.texture, {x + 6, y + 30 + pic, static_cast<float>(pic), static_cast<float>(pic)});
    // Each cup in a game of its own, so one cup's result screen never covers the next.
    first.reset();
    Game game(540, 960);
    const Image& frame = game.Play(0, cup.cupKey, "FACE_001", 150);
    // The cup rests on the first stage's ledge, near the middle of the view.
    BlitRegion(sheet, frame, {130, 300, 280, 260}, {x + 120, y + 26, 200, 186});
    Label(sheet, cup.cupKey + "  grade " + std::to_string(cup.grade) + (cup.grade >= 3 ? "  effect " + std::to_string(cup.cupId) : ""),
          {x + 8, y + 4}, 14, bf::TextAnchor::UpperLeft, true);
    Label(sheet, std::to_string(cup.videocount) + " videos or " + std::to_string(cup.goldCost) + " gold",
          {x + 124, y + 216}, 13);
  }
  return Save(sheet, out);
}

int Faces(const std::string& out) {
  Game game(540, 960);
  const auto& faces = bf::ResourceControl::_instance->faceData;
  // Two rows of animations per face, every frame large enough to read.
  const int frame = 56, gap = 14, labelW = 100, onCup = 140, perRow = 4;
  size_t most = 0;
  for (const bf::Faces& f : faces)
    for (const char* key : bf::kFaceAnimationKeys) most = std::max(most, f.GetSprites(key).size());
  const int groupW = static_cast<int>(most) * frame + gap;
  const int lineH = frame + 22, rowH = std::max(onCup, 2 * lineH) + 14;
  Canvas sheet(labelW + onCup + 10 + perRow * groupW, 40 + static_cast<int>(faces.size()) * rowH);
  sheet.Clear(kSheet);
  Label(sheet, "Faces: on the cup as the game shows it, then every frame of the seven animations", {12, 8}, 20,
        bf::TextAnchor::UpperLeft, true);
  for (size_t i = 0; i < faces.size(); ++i) {
    const bf::Faces& f = faces[i];
    const float y = 40 + static_cast<float>(i) * rowH;
    Label(sheet, f.faceId, {8, y + 50}, 15, bf::TextAnchor::UpperLeft, true);
    Label(sheet, std::to_string(f.videocount) + " videos", {8, y + 70}, 13);
    Label(sheet, std::to_string(f.goldCost) + " gold", {8, y + 88}, 13);
    // On the starting cup, at the size a 540 x 960 window shows it.
    const Image& shot = game.Play(0, "CUP_001", f.faceId, 40);
    BlitRegion(sheet, shot, {200, 370, onCup * 1.0f, onCup * 1.0f}, {static_cast<float>(labelW), y, onCup * 1.0f, onCup * 1.0f});
    for (int k = 0; k < 7; ++k) {
      const float gx = static_cast<float>(labelW + onCup + 10 + (k % perRow) * groupW);
      const float gy = y + static_cast<float>(k / perRow) * lineH;
      Label(sheet, std::string(bf::kFaceAnimationKeys[k]).substr(7), {gx, gy}, 12, bf::TextAnchor::UpperLeft, true);
      const auto& frames = f.GetSprites(bf::kFaceAnimationKeys[k]);
      for (size_t n = 0; n < frames.size(); ++n) {
        const float x = gx + static_cast<float>(n) * frame;
        sheet.FillRect({x + 1, gy + 17, frame - 2.0f, frame - 2.0f}, Color::Bytes(96, 172, 255));
        Blit(sheet, *frames[n].texture, {x, gy + 16, static_cast<float>(frame), static_cast<float>(frame)});
      }
    }
  }
  return Save(sheet, out);
}

int Chapters(const std::string& out) {
  Game game(540, 960);
  auto* res = bf::ResourceControl::_instance;
  const int chapters = static_cast<int>(res->bgList.size());
  const int stages = static_cast<int>(res->stageList.size());
  const int w = 270, h = 480;
  Canvas sheet(chapters * (w + 10) + 10, h + 60);
  sheet.Clear(kSheet);
  Label(sheet, "Chapters: background and colours with a stage of each", {12, 8}, 20, bf::TextAnchor::UpperLeft, true);
  for (int c = 0; c < chapters; ++c) {
    // The chapter's first stage where there is one; another stage under its background else.
    const int stage = c * 20 < stages ? c * 20 : (c * 3) % std::max(1, stages);
    auto* gc = bf::GameControl::_instance;
    const Image& shot = game.Play(stage, "CUP_001", "FACE_001", 60, [&] {
      if (gc->bgRenderer) gc->bgRenderer->sprite = res->bgList[c];
    });
    const float x = 10 + static_cast<float>(c) * (w + 10);
    Blit(sheet, shot, {x, 40, static_cast<float>(w), static_cast<float>(h)});
    const bf::StageThemeColor& t = res->themecolors[c];
    const Color swatch[] = {t.buttonNormalColor, t.buttonSelectedColor, t.buttonLockColor, t.starOnColor, t.lockerColor};
    for (int k = 0; k < 5; ++k) sheet.FillRect({x + k * 22.0f, 40.0f + h + 4, 20, 14}, swatch[k]);
    Label(sheet, "chapter " + std::to_string(c + 1) + ": " + res->bgList[c].name + ", stage " + std::to_string(stage + 1),
          {x + 116, 40.0f + h + 3}, 12);
  }
  return Save(sheet, out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "", out;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else {
      std::fprintf(stderr, "look_shots: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (out.empty()) out = what + ".png";
  try {
    if (what == "cups") return Cups(out);
    if (what == "faces") return Faces(out);
    if (what == "chapters") return Chapters(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  std::fprintf(stderr, "look_shots: cups, faces or chapters, then --out FILE\n");
  return 2;
}
