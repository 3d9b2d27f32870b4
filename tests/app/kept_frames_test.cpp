// Frames drawn one after another (kept pictures, layers left out beneath an opaque one, idle
// frames not drawn again, as in the window) must be the frames a fresh start draws: the
// window and a screenshot show the same pixels.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/catalogue_loader.h"
#include "data/resource_control.h"
#include "engine/render/picture_cache.h"
#include "game/stage_play.h"
#include "game/stage_solutions.h"
#include "tests/game/real_game.h"
#include "ui/hud/ui_control.h"

namespace bf {
namespace {

struct DrawnGame : RealGame {
  Canvas every;
  // What a window that is sent only the rows written since the last frame would show.
  Image shown;
  int unchanged = 0;    // frames left as they were
  int shownStale = 0;   // frames where that window would not show the frame
  int64_t sent = 0, all = 0;  // pixels sent to it, and in all the frames drawn
  explicit DrawnGame(int w, int h) : RealGame("kept-frames"), every(w, h), shown(MakeImage(w, h)) {
    scene->GetService<RenderService>().SetScreenSize(w, h);
    RenderService& render = scene->GetService<RenderService>();
    render.skipUnchanged = true;
    scene->AddSystem(Phase::Render, [this, &render](float) {
      render.Render(every);
      unchanged += render.lastUnchanged();
      Show();
    });
  }
  void Show() {
    RowDamage& d = every.damage(Canvas::Reader::Screen);
    const Image& now = std::as_const(every).image();
    for (int y = d.top(); y < d.bottom(); ++y) {
      const auto [x0, x1] = d.Row(y);
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(now.width);
      for (int x = x0; x < x1; ++x) shown.pixels[at + static_cast<size_t>(x)] = now.pixels[at + static_cast<size_t>(x)];
    }
    sent += d.pixels();
    all += static_cast<int64_t>(now.pixels.size());
    d.Reset(every.height());
    shownStale += shown.pixels != now.pixels;
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) Frame();
  }
  // The frame as drawn now from nothing: no kept picture, a new canvas.
  void ExpectSameAsFresh(const std::string& where) {
    PictureCache::Get().Clear();
    Canvas fresh(every.width(), every.height());
    scene->GetService<RenderService>().Render(fresh);
    EXPECT_EQ(PixelsApart(std::as_const(fresh).image(), std::as_const(every).image()), 0u)
        << where << ": pixels differ from a fresh draw";
  }
};

TEST(KeptFrames, EveryScreenDrawnFrameAfterFrameIsTheFreshFrame) {
  for (int w : {540, 1080}) {
    DrawnGame g(w, w * 16 / 9);
    g.Frame();
    g.Seconds(1);
    g.ExpectSameAsFresh("start overlay");
    UIControl::_instance->NextGame();
    g.Seconds(0.3f);
    g.ExpectSameAsFresh("stage list opening");
    g.Seconds(1.2f);
    g.ExpectSameAsFresh("stage list");
    g.unchanged = 0;
    g.Seconds(1);
    EXPECT_GT(g.unchanged, 50) << "a still stage list is not drawn again";
    g.ExpectSameAsFresh("stage list at rest");
    g.Frame();
    g.ExpectSameAsFresh("stage list, the frame after a fresh one");
    const StageSolution win = LoadStageSolutions(DefaultContentDir() + "/stages/solutions.json",
                                                 ResourceControl::_instance->stageList.size())
                                  .at(0);
    DataControl::USER_DATA.lastTryStage = 0;
    PlayLastTriedStage();
    g.unchanged = 0;
    g.Seconds(0.5f);
    EXPECT_LT(g.unchanged, 5) << "a stage starting moves";
    g.ExpectSameAsFresh("a stage starting");
    UIControl& ui = *UIControl::_instance;
    size_t next = 0;
    for (int frame = 0; frame < 20 * 60 && ui.CountCalls("ShowNext") == 0; ++frame) {
      if (next < win.taps.size() && frame / 60.0f >= win.taps[next].at) {
        g.Push(PointerEvent::Down, win.taps[next].point);
        g.Frame();
        g.Push(PointerEvent::Up, win.taps[next].point);
        ++next;
        g.Seconds(0.4f);
        g.ExpectSameAsFresh("the cup falling");
      }
      g.Frame();
    }
    ASSERT_GT(ui.CountCalls("ShowNext"), 0) << "stage 1 is won by its winning order";
    for (float s : {0.6f, 0.5f, 1.4f}) {
      g.Seconds(s);
      g.ExpectSameAsFresh("stage clear and its free gift");
    }
    EXPECT_EQ(g.shownStale, 0) << "frames whose written rows left the window showing something else";
    EXPECT_LT(g.sent, g.all / 2) << "most frames send only what changed";
  }
}

}  // namespace
}  // namespace bf
