// Liquid lab: headless cases that print the liquid's figures.
//   liquid_lab [rest|drop|fall|tilt|determinism|reference|all]
//   liquid_lab shots [DIR]   pictures of the liquid (DIR defaults to docs)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/liquid_lab/lab_cases.h"
#include "tools/liquid_lab/lab_draw.h"

using namespace bf;
using namespace bf::lab;

namespace {

void PrintCup(const char* name, const CupRun& r) {
  std::printf("%-12s %5.1f s  inside start %3d  final %3d  min %3d  max %3d  rose %-3s  leaked %d  asleep %d\n", name,
              r.seconds, r.start, r.final, r.min, r.max, r.rose ? "yes" : "no", r.leaked, r.asleep);
}

int Rest() {
  CupRun r = CupOnPlatform(0, 60);
  PrintCup("rest", r);
  return r.min == kParticles ? 0 : 1;
}

int Drop() {
  CupRun r = CupOnPlatform(10, 6);
  PrintCup("drop 10 m", r);
  return r.final >= 90 && r.max <= r.start ? 0 : 1;
}

int Fall() {
  CupRun r = CupOnPlatform(50, 8);
  PrintCup("fall 50 m", r);
  RainRun rain = RainOnPlate(50, 6);
  std::printf("%-12s fastest %.1f m/s  leaked %d  asleep %d\n", "rain 50 m", rain.impactSpeed, rain.leaked, rain.asleep);
  return r.leaked == 0 && rain.leaked == 0 ? 0 : 1;
}

int Tilt() {
  TiltRun r = TiltAndHold(1.0f, 0.25f, 3.0f);
  std::printf("%-12s inside before %3d  after 3 s %3d  lost %3d  leaked %d\n", "tilt 90", r.before, r.after,
              r.before - r.after, r.leaked);
  return r.before - r.after > 80 ? 0 : 1;
}

int Determinism() {
  ReferenceRun a = RunReference(600), b = RunReference(600);
  bool same = a.bits == b.bits;
  std::printf("%-12s 600 steps twice: positions %s\n", "determinism", same ? "identical" : "DIFFER");
  return same ? 0 : 1;
}

int ReferenceCase() {
  ReferenceRun r = RunReference(600);
  std::printf("%-12s 600 steps  inside %3d  leaked %d  %.4f ms/step (mean, physics + liquid)\n", "reference", r.inside,
              r.leaked, r.msPerStep);
  return r.inside == kParticles ? 0 : 1;
}

// A full cup standing on a platform.
bool ShotCup(const std::string& path) {
  b2World world({0, -9.81f});
  AddBox(world, {0, -0.2f}, {6, 0.4f}, 0);
  b2Body* cup = AddCup(world, {0, 0.05f});
  FluidSolver fluid;
  fluid.SetWorld(&world);
  int first = FillCup(fluid, {0, 0.05f});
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
  b2Body* cup = AddCup(world, {1.3f, 0.3f}, 0, b2_kinematicBody);
  FluidSolver fluid;
  fluid.SetWorld(&world);
  int first = FillCup(fluid, {1.3f, 0.3f});
  for (int s = 0; s < 60; ++s) StepAll(world, fluid);
  const int turn = 80;
  for (int s = 0; s < frames; ++s) {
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

}  // namespace

int main(int argc, char** argv) {
  std::string which = argc > 1 ? argv[1] : "all";
  if (which == "shots") {
    std::string dir = argc > 2 ? argv[2] : "docs";
    int frames = argc > 3 ? std::atoi(argv[3]) : 150;  // how long the pour runs before the picture
    bool ok = ShotCup(dir + "/liquid_cup.png") && ShotPour(dir + "/liquid_pour.png", frames);
    return ok ? 0 : 1;
  }
  int bad = 0;
  bool any = false;
  auto run = [&](const char* name, int (*fn)()) {
    if (which == "all" || which == name) {
      any = true;
      bad += fn();
    }
  };
  run("rest", Rest);
  run("drop", Drop);
  run("fall", Fall);
  run("tilt", Tilt);
  run("determinism", Determinism);
  run("reference", ReferenceCase);
  if (!any) {
    std::fprintf(stderr, "liquid_lab: unknown case '%s' (rest, drop, fall, tilt, determinism, reference, all)\n",
                 which.c_str());
    return 2;
  }
  std::printf("%s\n", bad ? "some figures miss their bar" : "all figures reach their bar");
  return bad ? 1 : 0;
}
