// Liquid lab: headless cases that print the liquid's figures.
//   liquid_lab [substeps|momentum|nonfinite|wake|splash|slope|pour|rest|fall|tilt|determinism|reference|all]
//   liquid_lab shots [DIR]   pictures of the liquid (DIR defaults to docs/pictures/liquid)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/liquid_lab/lab_feel.h"
#include "tools/liquid_lab/lab_draw.h"

using namespace bf;
using namespace bf::lab;

namespace {

// One printed line: what was measured, its figure and the bar it must reach.
struct Line {
  // The bar is text for the reader; `ok` is worked out beside it by the caller, so a change to one
  // needs the same change to the other.
  std::string name, figure, bar;
  bool ok;
};
std::vector<Line> g_lines;

// Arguments reach snprintf as doubles, so a format must use %f-style conversions, with counts
// written as %.0f; %d here would be undefined behaviour. Unused trailing arguments are ignored,
// and text past 159 characters is cut off.
std::string Fmt(const char* f, double a, double b = 0, double c = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// Prints and flushes at once, so the lines already measured stay visible if a later case crashes.
// The verdict is handed back so that callers can add `!Report(...)` to their count of misses.
bool Report(std::string name, std::string figure, std::string bar, bool ok) {
  std::printf("%-30s %-34s %-24s %s\n", name.c_str(), figure.c_str(), bar.c_str(), ok ? "ok" : "MISSED");
  std::fflush(stdout);
  g_lines.push_back({std::move(name), std::move(figure), std::move(bar), ok});
  return ok;
}

// Two checks: a cup left standing for a long run, then a sleeping cup that loses its support. The
// result is the number of missed bars, as in the other cases.
int Rest() {
  CupRun r = CupOnPlatform(0, 60);
  int bad = !Report("rest 60 s", Fmt("least inside %.0f", r.min), "100", r.min == kParticles);
  // A cup at rest on a plank while the player thinks, then the plank tapped away.
  b2World world({0, -9.81f});
  // The plank's top is at -0.2 + 0.2 = 0. The cup's bottom piece is 0.05 thick below its origin,
  // so a cup placed at y = 0.05 starts in contact instead of dropping.
  b2Body* plank = AddBox(world, {0, -0.2f}, {3, 0.4f}, 0);
  AddBox(world, {0, -1.2f}, {3, 0.4f}, 0);  // 1 m down
  b2Body* cup = AddCup(world, {0, 0.05f});
  FluidSolver fluid;
  fluid.SetWorld(&world);
  const int first = FillCup(fluid, {0, 0.05f});
  int steps = 0;
  // The loop allows 600 steps (10 s) although the bar is 180 (3 s), so liquid that settles late
  // still has its real time printed with the miss.
  for (; steps < 600 && fluid.asleepCount() < kParticles; ++steps) StepAll(world, fluid);
  bad += !Report("at rest: asleep after", Fmt("%.2f s, %.0f of 100", steps * kDt, fluid.asleepCount()),
                 "all, within 3 s", fluid.asleepCount() == kParticles && steps <= 180);
  // Removing the body is the whole disturbance: nothing touches the particles directly, so the
  // loop below shows whether sleeping liquid notices that its support has gone.
  world.DestroyBody(plank);
  int woke = -1, least = kParticles;
  // At the cup's gravity scale of 0.6, falling 1 m takes about 0.58 s, or 35 steps, so 120 steps
  // cover the landing and the splash after it.
  for (int s = 0; s < 120; ++s) {
    StepAll(world, fluid);
    // Steps are counted from 1, and the first one with all 100 particles active at once is kept.
    // If that never happens `woke` stays -1 and the bar is missed.
    if (woke < 0 && fluid.activeCount() == kParticles) woke = s + 1;
    least = std::min(least, CountInside(cup, fluid, first));
  }
  bad += !Report("plank tapped away: woke, inside", Fmt("step %.0f, least %.0f", woke, least), "step 1, at least 98",
                 woke == 1 && least >= 98);
  return bad;
}

// Splash by impact: a cup dropped onto a flat platform keeps less the harder it lands.
int Splash() {
  struct Case {
    float height;
    int lo, hi;
  };
  // Each case is a height in metres and the range for the count kept. The 10 m case has a real
  // upper limit as well: keeping more than 90 would mean that a hard landing hardly spills.
  const Case cases[] = {{1, 98, 100}, {3, 90, 100}, {10, 55, 90}};
  int bad = 0;
  for (const Case& c : cases) {
    CupRun r = CupOnPlatform(c.height, 6);
    // With 100 particles an upper limit of 100 limits nothing, so the bar is then printed as "at
    // least".
    std::string bar = c.hi == 100 ? Fmt("at least %.0f", c.lo) : Fmt("%.0f to %.0f", c.lo, c.hi);
    bad += !Report(Fmt("drop %.0f m: kept", c.height), Fmt("%.0f (least %.0f)", r.final, r.min), bar,
                   r.final >= c.lo && r.final <= c.hi);
    // Checked apart from the range above, because a count that rises past its start and falls back
    // again would not show in the final figure.
    bad += !Report(Fmt("drop %.0f m: never above start", c.height), Fmt("most %.0f of %.0f", r.max, r.start), "most <= start",
                   r.max <= r.start);
  }
  return bad;
}

int Fall() {
  int bad = 0;
  for (float h : {50.0f, 100.0f}) {
    // A cup from AddCup, at gravity scale 0.6, needs about 4.1 s to fall 50 m and 5.8 s to fall
    // 100 m, so the higher drop is given the longer run.
    CupRun r = CupOnPlatform(h, h > 60 ? 10 : 8);
    // The line passes on two conditions: no particle went through a wall, and the count inside
    // never rose above its start. Just the first has its figure printed.
    bad += !Report(Fmt("fall %.0f m: through a wall", h), Fmt("%.0f (kept %.0f)", r.leaked, r.final), "0",
                   r.leaked == 0 && r.max <= r.start);
  }
  RainRun rain = RainOnPlate(50, 6);
  bad += !Report("rain 50 m on a plate: through", Fmt("%.0f (fastest %.1f m/s)", rain.leaked, rain.impactSpeed), "0",
                 rain.leaked == 0);
  int thrown = ThrowAtRamp(3);
  bad += !Report("throw 15 m/s at ramp: through", Fmt("%.0f", thrown), "0", thrown == 0);
  return bad;
}

int Tilt() {
  TiltRun r = TiltAndHold(1.0f, 0.25f, 3.0f);
  // The leak condition matters here: a particle that went through a wall also leaves the cup, and
  // would otherwise be counted as properly spilled.
  return !Report("tipped over: lost in 3 s", Fmt("%.0f of %.0f", r.before - r.after, r.before), "more than 80",
                 r.before - r.after > 80 && r.leaked == 0);
}

int PourCase() {
  PourRun r = Pour();
  int bad = 0;
  // As in Tilt, leaks fail the line, so liquid that passed through the cup cannot help to reach
  // the 93.
  bad += !Report("pour 90 deg: out in 3 s", Fmt("%.0f", r.poured), "at least 93", r.poured >= 93 && r.leaked == 0);
  // `streamShare` is a fraction from 0 to 1 and is multiplied by 100 for printing alone; the test
  // uses 0.75.
  bad += !Report("pour: stream in one piece", Fmt("%.0f%% (%.1f pieces)", 100 * r.streamShare, r.pieces),
                 "at least 75%", r.streamShare >= 0.75f);
  bad += !Report("pour: level after 0.5 s at 90", Fmt("%.2f m high (level %.2f m)", r.standing, r.level),
                 "within 0.15 m of level", r.standing <= r.level + 0.15f);
  return bad;
}

int Slope() {
  float run = SlopeRun(2);
  // Sliding without friction down 30 degrees for 2 s covers 9.81 * 0.5 * 2 * 2 / 2 = 9.81 m, the
  // "free" figure in the bar. Reaching 8 m allows a loss of about 18%.
  return !Report("slope 30 deg: run in 2 s", Fmt("%.1f m", run), "at least 8 m (free 9.8)", run >= 8);
}

int Substeps() {
  int bad = 0;
  HangRun alone = HangingCup(false, 4), rain = HangingCup(true, 4);
  bad += !Report("hanging cup: least inside", Fmt("%.0f alone, %.0f with drops", alone.least, rain.least), "100 both",
                 alone.least == kParticles && rain.least == kParticles);
  // Each run's mean force is divided by that run's own weight, and the ratio may be off by 0.03
  // either way. The printed weight is the one of the run without drops.
  bad += !Report("hanging cup: pin force", Fmt("%.2f / %.2f N (weight %.2f)", alone.meanForce, rain.meanForce, alone.weight),
                 "within 3% of weight",
                 std::fabs(alone.meanForce / alone.weight - 1) <= 0.03f && std::fabs(rain.meanForce / rain.weight - 1) <= 0.03f);
  {
    // The limits start at the wrong ends, 100 and 0, so the first result sets both. After four
    // runs `hi - lo` is the spread: 92, 95, 90 and 94 would give 5.
    int lo = kParticles, hi = 0;
    std::string figure;
    for (int n : {1, 2, 4, 8}) {
      FluidSettings s;
      s.substeps = n;
      CupRun r = CupOnPlatform(3, 6, s);
      lo = std::min(lo, r.final);
      hi = std::max(hi, r.final);
      figure += (figure.empty() ? "" : " ") + std::to_string(r.final);
    }
    bad += !Report("drop 3 m at 1/2/4/8 substeps", figure, "within 10 of each other", hi - lo <= 10);
  }
  {
    float lo = kParticles, hi = 0;
    std::string figure;
    for (int n : {1, 2, 4, 8}) {
      FluidSettings s;
      s.substeps = n;
      float kept = MeanKeptFromTenMetres(s);
      lo = std::min(lo, kept);
      hi = std::max(hi, kept);
      figure += Fmt(figure.empty() ? "%.1f" : " %.1f", kept);
    }
    bad += !Report("drops 8-12 m at 1/2/4/8: mean", figure, "within 10 of each other", hi - lo <= 10);
  }
  // A 100 m landing is a violent splash whose count scatters; what must hold at every
  // division of the step is that nothing goes through and it keeps less than from 10 m.
  std::string figure;
  // One failing run makes this false for good, but the loop carries on, so the printed figure
  // still lists kept/through for all four divisions.
  bool sound = true;
  for (int n : {1, 2, 4, 8}) {
    FluidSettings s;
    s.substeps = n;
    CupRun r = CupOnPlatform(100, 10, s);
    figure += (figure.empty() ? "" : " ") + std::to_string(r.final) + "/" + std::to_string(r.leaked);
    sound = sound && r.leaked == 0 && r.final < 90;
  }
  bad += !Report("drop 100 m at 1/2/4/8: kept/through", figure, "through 0, kept < 90", sound);
  return bad;
}

int Momentum() {
  int bad = 0;
  // Runs the same case at one substep and at eight, each judged against the same absolute limit.
  // The cup's speed is printed for information and has no bar.
  for (int n : {1, 8}) {
    FluidSettings s;
    s.substeps = n;
    MomentumRun r = PackedCupMomentum(2, s);
    bad += !Report(Fmt("packed free cup, %.0f substep(s)", n), Fmt("|p| %.4f kg m/s, cup %.3f m/s", r.most, r.cupSpeed),
                   "|p| <= 0.005", r.most <= 0.005f);
  }
  return bad;
}

int NonFinite() {
  NonFiniteRun r = NonFiniteInput();
  // `strayOut` is required too although it is not in the printed figure, so this line can miss
  // while its visible numbers look right.
  return !Report("non-finite: refused / retired", Fmt("%.0f of 6 / %.0f, cup %.0f", r.refused, r.retired, r.inside),
                 "6 / 1, cup 100, no crash", r.refused == 6 && r.retired == 1 && r.inside == kParticles && r.strayOut);
}

int Wake() {
  WakeRun r = WakeSleepingLiquid();
  int bad = 0;
  bad += !Report("asleep far below everything", Fmt("%.0f of 30", r.asleep), "30", r.asleep == 30);
  bad += !Report("platform placed under: moved", Fmt("least %.2f m, %.0f rest on it", r.movedByPlatform, r.onPlatform),
                 "over 1 m, 10 landed", r.movedByPlatform > 1 && r.onPlatform >= 10);
  bad += !Report("paddle moved into it: moved", Fmt("least %.2f m", r.movedByPaddle), "over 0.1 m", r.movedByPaddle > 0.1f);
  return bad;
}

int Determinism() {
  // Both runs happen in one process, so state left behind by the first one would show up as a
  // difference in the second.
  ReferenceRun a = RunReference(600), b = RunReference(600);
  return !Report("same seed twice (600 steps)", a.bits == b.bits ? "identical" : "DIFFER", "identical", a.bits == b.bits);
}

int ReferenceCase() {
  ReferenceRun r = RunReference(600);
  // The time per step is printed but not judged, since it depends on the machine; the verdict
  // rests on the count inside and on leaks.
  return !Report("reference: inside after 600", Fmt("%.0f (%.4f ms/step)", r.inside, r.msPerStep), "100",
                 r.inside == kParticles && r.leaked == 0);
}

// A full cup standing on a platform.
bool ShotCup(const std::string& path) {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {6, 0.4f}, 0);
  b2Body* cup = AddCup(world, {0, 0.05f});
  FluidSolver fluid;
  fluid.SetWorld(&world);
  int first = FillCup(fluid, {0, 0.05f});
  // 240 steps are 4 s, which gives the liquid time to settle before it is drawn.
  for (int s = 0; s < 240; ++s) StepAll(world, fluid);
  Canvas c;
  c.Resize(540, 540);
  LiquidLook look;
  LiquidScratch scratch;
  DrawScene(c, View(c, {0, 0.55f}, 300), world, fluid, look, scratch);
  std::printf("%-12s %s  inside %d\n", "shot cup", path.c_str(), CountInside(cup, fluid, first));
  return SavePng(c.image(), path);
}

// A held cup tipped over a ledge: the liquid runs down the ledge, over its edge, and falls.
bool ShotPour(const std::string& path, int frames = 150) {
  b2World world({0, -9.81f});
  AddBox(world, {0, -2.9f}, {5, 0.3f}, 0);               // floor
  AddBox(world, {-0.05f, -0.85f}, {1.6f, 0.16f}, 0.2f);  // the ledge it pours over
  AddBox(world, {-1.45f, -2.0f}, {0.8f, 0.16f}, 0.25f);  // a block further down
  // A kinematic body ignores gravity and the push of contacts, so the cup turns exactly as told
  // however the liquid shifts inside it.
  b2Body* cup = AddCup(world, {1.3f, 0.3f}, 0, b2_kinematicBody);
  FluidSolver fluid;
  fluid.SetWorld(&world);
  int first = FillCup(fluid, {1.3f, 0.3f});
  // One second of rest first, so that the pour starts from settled liquid instead of the regular
  // fill rows.
  for (int s = 0; s < 60; ++s) StepAll(world, fluid);
  const int turn = 80;
  for (int s = 0; s < frames; ++s) {
    // Turns at 1.75 / (80 / 60) = 1.31 rad/s for 80 steps, ending near 100 degrees anticlockwise,
    // towards the ledge on the left. Setting 0 afterwards holds the cup there; with fewer than 80
    // frames it is drawn part-way through the turn.
    cup->SetAngularVelocity(s < turn ? 1.75f / (turn * kDt) : 0);
    StepAll(world, fluid);
  }
  Canvas c;
  c.Resize(540, 720);
  LiquidLook look;
  LiquidScratch scratch;
  DrawScene(c, View(c, {-0.3f, -1.25f}, 160), world, fluid, look, scratch);
  std::printf("%-12s %s  in the cup %d\n", "shot pour", path.c_str(), CountInside(cup, fluid, first));
  return SavePng(c.image(), path);
}

// A cup dropped `height` metres onto a platform, drawn `after` steps after it lands.
bool ShotSplash(const std::string& path, float height, int after) {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {6, 0.4f}, 0);
  b2Body* cup = AddCup(world, {0, 0.05f + height});
  FluidSolver fluid;
  fluid.SetWorld(&world);
  // The fill takes the same offset as the cup; a different one would emit the particles outside it
  // or in its walls.
  int first = FillCup(fluid, {0, 0.05f + height});
  int landed = -1;
  // Until the landing the limit is 1200 steps (20 s), so a cup that never lands cannot hang the
  // program. After it, the step that saw the landing counts as the first of the `after` steps.
  for (int s = 0; s < 1200 && (landed < 0 || s < landed + after); ++s) {
    StepAll(world, fluid);
    // At rest the cup's origin is at 0.05, so 0.08 detects it 3 cm above that. The first such step
    // is kept, and a bounce does not restart the count.
    if (landed < 0 && cup->GetPosition().y < 0.08f) landed = s;
  }
  Canvas c;
  c.Resize(540, 540);
  LiquidLook look;
  LiquidScratch scratch;
  DrawScene(c, View(c, {0, 0.9f}, 200), world, fluid, look, scratch);
  std::printf("%-12s %s  inside %d\n", "shot splash", path.c_str(), CountInside(cup, fluid, first));
  return SavePng(c.image(), path);
}

}  // namespace

// Exit status: 0 when all bars are reached or all pictures are written, 1 for a missed bar or a
// failed picture, 2 for an unknown case name.
int main(int argc, char** argv) {
  std::string which = argc > 1 ? argv[1] : "all";
  if (which == "shots") {
    std::string dir = argc > 2 ? argv[2] : "docs/pictures/liquid";
    int frames = argc > 3 ? std::atoi(argv[3]) : 150;  // how long the pour runs before the picture
    // The && chain stops at the first picture that cannot be saved, and the later ones are then
    // not drawn.
    bool ok = ShotCup(dir + "/cup_at_rest.png") && ShotPour(dir + "/pour_over_obstacle.png", frames) &&
              ShotSplash(dir + "/splash_on_landing.png", 10, 22);
    return ok ? 0 : 1;
  }
  int bad = 0;
  bool any = false;
  // `any` tells an unknown name apart from a case that ran and missed nothing, as both leave `bad`
  // at 0.
  auto run = [&](const char* name, int (*fn)()) {
    if (which == "all" || which == name) {
      any = true;
      bad += fn();
    }
  };
  run("substeps", Substeps);
  run("momentum", Momentum);
  run("nonfinite", NonFinite);
  run("wake", Wake);
  run("splash", Splash);
  run("slope", Slope);
  run("pour", PourCase);
  run("rest", Rest);
  run("fall", Fall);
  run("tilt", Tilt);
  run("determinism", Determinism);
  run("reference", ReferenceCase);
  if (!any) {
    std::fprintf(stderr,
                 "liquid_lab: unknown case '%s' (substeps, momentum, nonfinite, wake, splash, slope, pour, rest, fall, "
                 "tilt, determinism, reference, all)\n",
                 which.c_str());
    return 2;
  }
  std::printf("%s\n", bad ? "some figures miss their bar" : "all figures reach their bar");
  return bad ? 1 : 0;
}
