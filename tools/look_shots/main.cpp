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
#include "engine/render/camera.h"
#include "game/cup_template.h"
#include "game/stage_builder.h"
#include "game/stage_looks.h"
#include "game/stage_play.h"
#include "game/touch_effect.h"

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
  // Read by the render system on each tick. Play raises it for its last frame, so the frames
  // before that are simulated without the cost of drawing.
  bool draw = false;

  // Builds the whole main scene around a private store, so a picture neither reads nor changes a
  // player's saved data. The services are set to headless before BuildMainScene runs.
  Game(int w, int h) : canvas(w, h) {
    // The process id keeps simultaneous runs apart, and the serial number keeps apart the games
    // made within one run, as Cups makes one per cup.
    static int serial = 0;
    dir = fs::temp_directory_path() / ("brimful-looks-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // A process id can come round again, so a folder left by a run that was cut short is emptied
    // before use.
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
    // The system captures `this`, so a Game has to stay at the address where it was built; the
    // unique_ptr members already rule out copies.
    scene->AddSystem(bf::Phase::Render, [this, &render](float) { if (draw) render.Render(canvas); });
    bf::BuildMainScene(*scene, ctx);
    // One undrawn tick carries the new scene through its first frame before Play asks for a stage.
    scene->Tick(1.0f / 60);
  }
  // Order matters: the scene was built on `ctx`, so it goes before the store, and the store goes
  // before the folder that holds its file. The error_code form of remove_all reports failure
  // without throwing, as a destructor needs.
  ~Game() {
    scene.reset();
    ctx.store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Plays `stage` (zero-based) with a cup and face for `frames` frames and keeps the last one.
  const Image& Play(int stage, const std::string& cup, const std::string& face, int frames,
                    const std::function<void()>& beforeLast = {}) {
    // PlayLastTriedStage takes no arguments: the choice travels through this shared user data, so
    // all three fields are set before the call.
    bf::DataControl::USER_DATA.currentSkin = cup;
    bf::DataControl::USER_DATA.currentFace = face;
    bf::DataControl::USER_DATA.lastTryStage = stage;
    bf::PlayLastTriedStage();
    for (int f = 1; f <= frames; ++f) {
      // Just the last of the `frames` ticks is drawn. With `frames` at 0 nothing is ticked and the
      // canvas keeps its earlier picture.
      draw = f == frames;
      // Runs after `frames - 1` ticks and before the drawn one, so a change made here shows in the
      // kept picture without having affected the play before it.
      if (draw && beforeLast) beforeLast();
      scene->Tick(1.0f / 60);
    }
    // This is the game's own canvas, not a copy: the next Play draws over it and it dies with the
    // Game, so callers blit from it first.
    return canvas.image();
  }
};

void Blit(Canvas& dst, const Image& src, Rect to) { dst.DrawImage(src, to, Color::White()); }
// Scales each axis by to / from and then moves to the corner of `to`. `from.x` and `from.y` are
// not subtracted in the matrix, so its points count from the region's own corner. Taking 280 x 260
// to 200 x 186 scales by 0.714 and 0.715, which nearly keeps the proportions.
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

// The result doubles as the program's exit status. The written path goes to stdout and a failure
// to stderr, so a script can read the path by itself.
int Save(const Canvas& c, const std::string& out) {
  if (!bf::SavePng(c.image(), out)) {
    std::fprintf(stderr, "look_shots: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}

int Cups(const std::string& out) {
  // This game is here to get the catalogue loaded: the cup list has to be known before the sheet
  // can be sized.
  auto first = std::make_unique<Game>(540, 960);
  // Held by value on purpose of lifetime: the game that supplied the list is destroyed in the
  // loop's first pass, while the list is used to the end.
  const auto cups = bf::ResourceControl::_instance->cupData;
  const int cols = 4, cellW = 330, cellH = 250, pic = 110;
  // Rounds up, so a part-filled last row still gets its space: 9 cups in 4 columns give (9 + 3) /
  // 4 = 3 rows.
  const int rows = (static_cast<int>(cups.size()) + cols - 1) / cols;
  Canvas sheet(cols * cellW, rows * cellH + 40);
  sheet.Clear(kSheet);
  Label(sheet, "Cups: picture, silhouette, in play (stage 1, resting)", {12, 10}, 20, bf::TextAnchor::UpperLeft, true);
  for (size_t i = 0; i < cups.size(); ++i) {
    const bf::Cups& cup = cups[i];
    // `i / cols` is a whole-number division. Cup 5 is in column 1 of row 1, at x = 330 and y = 40
    // + 250 = 290, below the 40-pixel title band.
    const float x = static_cast<float>(i % cols) * cellW, y = 40 + static_cast<float>(i / cols) * cellH;
    Blit(sheet, *cup.cupImage.texture, {x + 6, y + 26, static_cast<float>(pic), static_cast<float>(pic)});
    Blit(sheet, *cup.cupSiluette.texture, {x + 6, y + 30 + pic, static_cast<float>(pic), static_cast<float>(pic)});
    // Each cup in a game of its own, so one cup's result screen never covers the next.
    first.reset();
    // `first` is gone before this one is built, and this one ends with the pass, so two games
    // never compete for the shared instances.
    Game game(540, 960);
    // 150 frames are 2.5 s of play, time for the cup to come to rest before the picture.
    const Image& frame = game.Play(0, cup.cupKey, "FACE_001", 150);
    // The cup rests on the first stage's ledge, near the middle of the view.
    BlitRegion(sheet, frame, {130, 300, 280, 260}, {x + 120, y + 26, 200, 186});
    Label(sheet, cup.cupKey + "  grade " + std::to_string(cup.grade) + (cup.grade >= 3 ? "  effect " + std::to_string(cup.cupId) : ""),
          {x + 8, y + 4}, 14, bf::TextAnchor::UpperLeft, true);
    Label(sheet, cup.goldCost == 0 ? std::string("everyone's from the start")
                                    : std::to_string(cup.videocount) + " videos or " + std::to_string(cup.goldCost) + " gold",
          {x + 124, y + 216}, 13);
  }
  return Save(sheet, out);
}

int Faces(const std::string& out) {
  // One game serves all the faces, and it outlives the loop, so the face list can be held by
  // reference, unlike the copied list in Cups.
  Game game(540, 960);
  const auto& faces = bf::ResourceControl::_instance->faceData;
  // Two rows of animations per face, every frame large enough to read.
  const int frame = 56, gap = 14, labelW = 100, onCup = 140, perRow = 4;
  // The longest animation of any face sets the width of a group, so the animation columns line up
  // from face to face.
  size_t most = 0;
  for (const bf::Faces& f : faces)
    for (const char* key : bf::kFaceAnimationKeys) most = std::max(most, f.GetSprites(key).size());
  const int groupW = static_cast<int>(most) * frame + gap;
  // A line is 56 + 22 = 78 pixels, so two lines need 156; that is more than the 140-pixel cup
  // picture, and with the margin a row is 170 high.
  const int lineH = frame + 22, rowH = std::max(onCup, 2 * lineH) + 14;
  Canvas sheet(labelW + onCup + 10 + perRow * groupW, 40 + static_cast<int>(faces.size()) * rowH);
  sheet.Clear(kSheet);
  Label(sheet, "Faces: on the cup as the game shows it, then every frame of the seven animations", {12, 8}, 20,
        bf::TextAnchor::UpperLeft, true);
  for (size_t i = 0; i < faces.size(); ++i) {
    const bf::Faces& f = faces[i];
    const float y = 40 + static_cast<float>(i) * rowH;
    Label(sheet, f.faceId, {8, y + 50}, 15, bf::TextAnchor::UpperLeft, true);
    Label(sheet, f.goldCost == 0 ? "free" : std::to_string(f.videocount) + " videos", {8, y + 70}, 13);
    if (f.goldCost > 0) Label(sheet, std::to_string(f.goldCost) + " gold", {8, y + 88}, 13);
    // On the starting cup, at the size a 540 x 960 window shows it.
    const Image& shot = game.Play(0, "CUP_001", f.faceId, 40);
    BlitRegion(sheet, shot, {200, 370, onCup * 1.0f, onCup * 1.0f}, {static_cast<float>(labelW), y, onCup * 1.0f, onCup * 1.0f});
    // Seven animations at four to a line make a line of four and a line of three: k = 5 goes to
    // column 1 of the second line.
    for (int k = 0; k < 7; ++k) {
      const float gx = static_cast<float>(labelW + onCup + 10 + (k % perRow) * groupW);
      const float gy = y + static_cast<float>(k / perRow) * lineH;
      // Drops the first seven characters of the key. A shorter key would make substr throw, which
      // main turns into an error message.
      Label(sheet, std::string(bf::kFaceAnimationKeys[k]).substr(7), {gx, gy}, 12, bf::TextAnchor::UpperLeft, true);
      const auto& frames = f.GetSprites(bf::kFaceAnimationKeys[k]);
      for (size_t n = 0; n < frames.size(); ++n) {
        const float x = gx + static_cast<float>(n) * frame;
        // The backing is two pixels smaller than the frame's cell, which leaves a thin gap between
        // neighbours. It goes down first so that the face is drawn over it.
        sheet.FillRect({x + 1, gy + 17, frame - 2.0f, frame - 2.0f}, Color::Bytes(96, 172, 255));
        Blit(sheet, *frames[n].texture, {x, gy + 16, static_cast<float>(frame), static_cast<float>(frame)});
      }
    }
  }
  return Save(sheet, out);
}

int Chapters(const std::string& out) {
  Game game(540, 960);
  // Taken after the game is built, since the lists belong to that game's resources; `game` lives
  // to the end of the function, so the pointer does too.
  auto* res = bf::ResourceControl::_instance;
  const int chapters = static_cast<int>(res->bgList.size());
  const int stages = static_cast<int>(res->stageList.size());
  const int w = 270, h = 480;
  Canvas sheet(chapters * (w + 10) + 10, h + 60);
  sheet.Clear(kSheet);
  Label(sheet, "Chapters: background and colours with a stage of each", {12, 8}, 20, bf::TextAnchor::UpperLeft, true);
  // Chapters are counted as 20 stages each. With 30 stages, chapter index 1 shows stage index 20,
  // while index 2 would need 40 and falls back to 6 % 30 = 6. The max(1, ...) keeps an empty stage
  // list from dividing by zero.
  for (int c = 0; c < chapters; ++c) {
    // The chapter's first stage where there is one; another stage under its background else.
    const int stage = c * 20 < stages ? c * 20 : (c * 3) % std::max(1, stages);
    auto* gc = bf::GameControl::_instance;
    // The background is replaced just before the drawn tick, after the stage has started, so that
    // a fallback stage from another chapter still appears on this chapter's background.
    const Image& shot = game.Play(stage, "CUP_001", "FACE_001", 60, [&] {
      if (gc->bgRenderer) gc->bgRenderer->sprite = res->bgList[c];
    });
    const float x = 10 + static_cast<float>(c) * (w + 10);
    Blit(sheet, shot, {x, 40, static_cast<float>(w), static_cast<float>(h)});
    // Backgrounds and colours are matched by index, so `themecolors` needs at least as many
    // entries as `bgList`.
    const bf::StageThemeColor& t = res->themecolors[c];
    const Color swatch[] = {t.buttonNormalColor, t.buttonSelectedColor, t.buttonLockColor, t.starOnColor, t.lockerColor};
    // Five swatches 20 wide and 22 apart end at x + 108, just short of the label at x + 116.
    for (int k = 0; k < 5; ++k) sheet.FillRect({x + k * 22.0f, 40.0f + h + 4, 20, 14}, swatch[k]);
    Label(sheet, std::to_string(c + 1) + " " + res->bgList[c].name + ", stage " + std::to_string(stage + 1),
          {x + 116, 40.0f + h + 3}, 12);
  }
  return Save(sheet, out);
}

// One piece of every kind, breakable and not, as the stage builder draws them, with the
// rope, the pin of a distance joint, the iron bar, the meter marker, the splash and the tap.
int Obstacles(const std::string& out) {
  // Works on a bare scene with a camera, without the main scene or a running stage, so each piece
  // stays where it is placed.
  const int w = 1080, h = 800;
  const float ppu = 120;
  bf::Scene scene(1);
  bf::RenderService& render = scene.GetService<bf::RenderService>();
  render.SetScreenSize(w, h);
  bf::GameObject* camObj = scene.CreateObject("Camera");
  camObj->transform.z = -10;
  auto* cam = camObj->AddComponent<bf::Camera>();
  // The size is half the view's height in world units: 800 / 2 / 120 = 3.33. One unit is then 120
  // pixels, and the view is 9 units wide.
  cam->orthographicSize = h / 2.0f / ppu;
  cam->backgroundColor = Color::Bytes(236, 246, 255);
  struct Piece {
    const char* label;
    bf::StageLook look;
    bool breakable;
    // Both are in world units, with `at` the centre. For a round piece `size.x` is the radius and
    // `size.y` is not used; otherwise they are the full width and height.
    Vec2 at, size;
    bool round;
  };
  const Piece pieces[] = {
      {"breakable (tap it)", bf::StageLook::Breakable, true, {-3.0f, 2.1f}, {1.6f, 0.25f}, false},
      {"unbreakable", bf::StageLook::Unbreakable, false, {-0.8f, 2.1f}, {1.6f, 0.25f}, false},
      {"goal", bf::StageLook::Goal, false, {1.4f, 2.1f}, {2.0f, 0.28f}, false},
      {"floating, breakable", bf::StageLook::Floating, true, {-3.0f, 0.6f}, {1.5f, 0.25f}, false},
      {"floating, fixed", bf::StageLook::Floating, false, {-0.8f, 0.6f}, {1.5f, 0.25f}, false},
      {"anti-gravity, breakable", bf::StageLook::AntiGravity, true, {1.4f, 0.6f}, {1.3f, 0.3f}, false},
      {"anti-gravity, fixed", bf::StageLook::AntiGravity, false, {3.4f, 0.6f}, {1.0f, 0.3f}, false},
      {"balloon", bf::StageLook::Balloon, true, {-3.0f, -1.0f}, {0.38f, 0}, true},
      {"breakable block", bf::StageLook::Breakable, true, {-1.5f, -1.15f}, {0.45f, 0.45f}, false},
      {"unbreakable block", bf::StageLook::Unbreakable, false, {0.0f, -1.15f}, {0.45f, 0.45f}, false},
  };
  std::vector<std::pair<std::string, Vec2>> labels;
  for (const Piece& p : pieces) {
    bf::GameObject* go = scene.CreateObject(p.label);
    go->transform.localPosition = p.at;
    bf::StageLookRenderer* r = bf::AddStageLook(*go, p.look, p.breakable);
    if (p.round) {
      r->kind = bf::ShapeRenderer::Kind::Circle;
      r->SetCircle({0, 0}, p.size.x);
    } else {
      // SetPolygon gets corners around the piece's own centre, so the full size is halved; they
      // run anticlockwise from the lower left.
      const Vec2 hs = p.size * 0.5f;
      r->SetPolygon({{-hs.x, -hs.y}, {hs.x, -hs.y}, {hs.x, hs.y}, {-hs.x, hs.y}});
    }
    labels.push_back({p.label, p.at + Vec2{0, -0.45f}});
  }
  // The balloon's string, a rope between two blocks and a joint's pin.
  auto line = [&](Vec2 a, Vec2 b, Color c, float width) {
    auto* l = scene.CreateObject("Line")->AddComponent<bf::LineRenderer>();
    l->SetPositionCount(2);
    l->SetPosition(0, a);
    l->SetPosition(1, b);
    l->color = c;
    l->SetWidth(width);
    l->sortingOrder = 2;
  };
  line({-3.0f, -1.45f}, {-3.0f, -2.2f}, bf::kRopeColor, bf::kRopeWidth);
  line({1.6f, -0.7f}, {1.9f, -1.6f}, bf::kRopeColor, bf::kRopeWidth);
  labels.push_back({"rope", {1.75f, -1.95f}});
  line({3.2f, -0.7f}, {3.5f, -1.6f}, bf::kJointLineColor, bf::kJointLineWidth);
  auto* pin = scene.CreateObject("Pin")->AddComponent<bf::ShapeRenderer>();
  pin->kind = bf::ShapeRenderer::Kind::Circle;
  pin->SetCircle({3.2f, -0.7f}, 0.07f);
  pin->fillColor = bf::kJointLineColor;
  labels.push_back({"distance joint", {3.35f, -1.95f}});
  // The endless iron bar and a meter marker, from their own templates.
  bf::GameObject* bar = scene.Instantiate(bf::MakeIronBarTemplate());
  bar->transform.localPosition = {-0.4f, -1.95f};
  labels.push_back({"iron bar (endless, tap it)", {-0.4f, -2.1f}});
  bf::GameObject* meter = scene.Instantiate(bf::MakeMeterMarkerTemplate());
  meter->transform.localPosition = {2.4f, -2.7f};
  // One tick lets the new components run before the picture is taken. Render is then called
  // directly, as this scene has no render system of its own.
  scene.Tick(1.0f / 60);
  Canvas canvas(w, h);
  render.Render(canvas);
  // Labels are drawn on the finished picture, at world points turned into pixels. With the camera
  // at the origin, the first label at (-3, 1.65) lands at 540 - 360 = 180 and 400 - 198 = 202.
  const bf::Affine2 toPx = cam->WorldToPixel();
  for (const auto& [text, at] : labels) Label(canvas, text, toPx.Apply(at), 15, bf::TextAnchor::UpperCenter, true);
  // The splash (in a cup's liquid colour) and the tap, frame by frame.
  auto frames = [&](const bf::Template& t, Vec2 at, const char* name, int n, Color tint) {
    // Each effect plays in a scene of its own, so advancing it does not move the stage pieces on.
    bf::Scene fx(1);
    bf::GameObject* o = fx.Instantiate(t);
    for (int f = 0; f < n; ++f) {
      const bf::SpriteRenderer* sr = o->GetComponent<bf::SpriteRenderer>();
      // Stops early when the effect has no sprite left to show, so fewer than `n` pictures may
      // appear.
      if (!sr || !sr->sprite) break;
      canvas.DrawImage(*sr->sprite.texture, Rect{at.x + f * 58.0f, at.y, 54, 54}, tint);
      // Six ticks put 0.1 s between pictures, and the first one is taken before any tick.
      for (int k = 0; k < 6; ++k) fx.Tick(1.0f / 60);
    }
    Label(canvas, name, {at.x, at.y + 58}, 14, bf::TextAnchor::UpperLeft, true);
  };
  // Four pictures 58 pixels apart, each 54 wide, end at x = 248, clear of the touch effect that
  // starts at 300.
  frames(bf::MakeSplashTemplate(Color::Bytes(74, 168, 255)), {20, 700}, "splash (liquid colour)", 4,
         Color::Bytes(74, 168, 255));
  frames(bf::MakeTouchEffectTemplate(), {300, 700}, "touch effect", 6, Color::White());
  Label(canvas, "Stage pieces: warm with a crack breaks at a tap; cool metal with rivets stays", {12, 8}, 20,
        bf::TextAnchor::UpperLeft, true);
  return Save(canvas, out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "", out;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // A trailing --out with no file after it fails this test and is reported as an unknown option.
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else {
      std::fprintf(stderr, "look_shots: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  // Without --out the sheet is named after the command, so `cups` writes cups.png in the current
  // folder.
  if (out.empty()) out = what + ".png";
  // Exceptions from loading or drawing end here as a message and status 2, which keeps them apart
  // from status 1, a sheet that could not be written.
  try {
    if (what == "cups") return Cups(out);
    if (what == "faces") return Faces(out);
    if (what == "chapters") return Chapters(out);
    if (what == "obstacles") return Obstacles(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  std::fprintf(stderr, "look_shots: cups, faces, chapters or obstacles, then --out FILE\n");
  return 2;
}
