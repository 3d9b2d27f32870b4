// Every cup of the catalogue in play: its 100 drops fill it and stay, it sits still on the
// flat, and it stands on a slope or tips over as its base and its weight say.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/catalogue_loader.h"
#include "engine/core/scene.h"
#include "engine/fluid/fluid_emitter.h"
#include "engine/fluid/fluid_world.h"
#include "engine/physics/physics.h"
#include "game/cup_script.h"
#include "game/cup_template.h"

namespace bf {
namespace {

const Catalogue& RealCatalogue() {
  static const Catalogue cat = LoadCatalogue(DefaultContentDir());
  return cat;
}

std::vector<Cups> CatalogueCups() { return RealCatalogue().cups; }

CupLook LookOf(const Cups& c) {
  CupLook look;
  look.key = c.cupKey;
  look.shape = c.shape;
  look.paint = c.paint;
  look.liquid = c.waterColor;
  return look;
}

// A cup on a wide rough floor tilted by `slope` degrees (the uphill side on the left).
struct CupOnFloor {
  Scene scene{11};
  GameObject* cup = nullptr;
  CupScript* script = nullptr;

  CupOnFloor(const Cups& c, float slopeDegrees) {
    GameObject* floor = scene.CreateObject("Floor");
    floor->transform.localRotation = -slopeDegrees * kDeg2Rad;
    auto* box = floor->AddChild("Top")->AddComponent<BoxCollider2D>();
    box->SetSize({12, 0.4f});
    box->SetOffset({0, -0.2f});
    box->SetFriction(2);
    cup = scene.Instantiate(MakeCupTemplate(LookOf(c)));
    cup->transform.localPosition = Rotate({0, kCupBase + 0.005f}, -slopeDegrees * kDeg2Rad);
    cup->transform.localRotation = -slopeDegrees * kDeg2Rad;
    script = cup->GetComponent<CupScript>();
  }
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60); i < n; ++i) scene.Tick(1.0f / 60);
  }
  int Inside() const { return script->emitter->CountInside(*script->cupShape); }
  // How far the cup has turned from standing square on its floor, degrees.
  float Turned(float slopeDegrees) const {
    return std::fabs(cup->transform.rotation() * kRad2Deg + slopeDegrees);
  }
};

class CupShapes : public ::testing::TestWithParam<Cups> {};

TEST_P(CupShapes, FillsWithAHundredDropsInsideThatStayAtRestAMinute) {
  const Cups& c = GetParam();
  const std::vector<Vec2> fill = CupFillPoints(c.shape);
  ASSERT_EQ(fill.size(), 100u);
  for (size_t i = 0; i < fill.size(); ++i)
    for (size_t j = i + 1; j < fill.size(); ++j)
      ASSERT_GT(Distance(fill[i], fill[j]), kCupFillSpacing * 0.95f) << "drops " << i << " and " << j << " overlap";

  CupOnFloor s(c, 0);
  s.Seconds(1.0f / 60);
  ASSERT_TRUE(s.script->emitter->emitted());
  EXPECT_EQ(s.Inside(), 100) << "every drop starts inside the outline";
  s.Seconds(60);
  EXPECT_EQ(s.Inside(), 100);
  EXPECT_LT(s.Turned(0), 1.0f) << "it stands upright";
  EXPECT_TRUE(s.script->rmy->IsSleeping()) << "and has come to rest";
}

TEST_P(CupShapes, StandsOnAGentleSlopeWithoutSpilling) {
  CupOnFloor s(GetParam(), 12);
  s.Seconds(5);
  EXPECT_LT(s.Turned(12), 3.0f);
  EXPECT_EQ(s.Inside(), 100);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CupShapes, ::testing::ValuesIn(CatalogueCups()),
                         [](const auto& info) { return info.param.cupKey; });

// What a cup's shape means on a slope: how it sits, spills or tips where the plain tumbler
// ("CUP_001") stands. Each row names a shape of the catalogue and the slope that shows it.
struct SlopeCase {
  const char* cup;
  const char* shape;
  float slope;     // degrees
  bool tips;       // it turns over
  int atLeast;     // drops it keeps (when it stands)
  int atMost;
};

class CupOnSlope : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(CupOnSlope, BehavesAsItsShapeSays) {
  const SlopeCase& k = GetParam();
  const Cups* cup = nullptr;
  for (const Cups& c : RealCatalogue().cups)
    if (c.cupKey == k.cup) cup = &c;
  ASSERT_NE(cup, nullptr) << k.cup << " is not in the catalogue";
  CupOnFloor s(*cup, k.slope);
  s.Seconds(6);
  EXPECT_EQ(s.Turned(k.slope) > 30, k.tips) << k.shape << " at " << k.slope << " degrees";
  if (!k.tips) {
    EXPECT_GE(s.Inside(), k.atLeast) << k.shape;
    EXPECT_LE(s.Inside(), k.atMost) << k.shape;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CupOnSlope,
    ::testing::Values(SlopeCase{"CUP_001", "the tumbler stands steep", 36, false, 100, 100},
                      SlopeCase{"CUP_002", "a tall glass holds every drop until it tips", 32, false, 100, 100},
                      SlopeCase{"CUP_002", "a tall glass tips where the tumbler stands", 40, true, 0, 0},
                      SlopeCase{"CUP_003", "a wide shallow bowl spills on a mild slope", 24, false, 40, 90},
                      SlopeCase{"CUP_004", "a goblet on its narrow foot tips early", 32, true, 0, 0},
                      SlopeCase{"CUP_007", "a mug stands like a tumbler", 32, false, 100, 100},
                      SlopeCase{"CUP_009", "a jar's neck keeps the liquid in", 40, false, 100, 100},
                      SlopeCase{"CUP_011", "a round flask rolls off its small base", 32, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.cup) + "_" + std::to_string(static_cast<int>(info.param.slope)); });

}  // namespace
}  // namespace bf
