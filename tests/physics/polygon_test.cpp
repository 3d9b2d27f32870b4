/*
 * Checks how a polygon collider splits an outline into convex pieces, answers point queries and
 * refuses bad input. The helpers at the top compute area, distance to the outline and convex
 * containment independently of the engine, so the tests can compare its pieces and its point test
 * with a second opinion. Outlines and pieces are compared in local space, while query points go
 * through the object's world matrix first.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/physics/physics_fixture.h"

namespace bf {
namespace {

using namespace testing_physics;
using PolygonTest = PhysicsTest;

// A crown: flat bottom, three spikes on top; concave, 10 corners, area 6.44.
const std::vector<Vec2> kCrown = {{-2, 0},   {2, 0},    {2, 2},     {1.2f, 1}, {0.6f, 2.2f},
                                  {0, 1},    {-0.6f, 2.2f}, {-1.2f, 1}, {-2, 2},   {-2.2f, 1}};

// Shoelace sum: half the cross products of neighbouring corners, with the modulo closing the loop.
// The result is positive for counter-clockwise corners and negative for clockwise ones, so the
// sign doubles as a winding check.
float Area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += Cross(p[i], p[(i + 1) % p.size()]);
  return a / 2;
}

// Projects q onto each edge, clamps to the edge's ends and keeps the shortest distance. Edges must
// not have zero length, because the projection divides by the squared length.
float DistanceToOutline(const std::vector<Vec2>& p, Vec2 q) {
  float best = 1e9f;
  for (size_t i = 0; i < p.size(); ++i) {
    Vec2 a = p[i], ab = p[(i + 1) % p.size()] - a;
    float t = std::clamp(Dot(q - a, ab) / ab.LengthSquared(), 0.0f, 1.0f);
    best = std::min(best, Distance(q, a + ab * t));
  }
  return best;
}

// Holds only for convex, counter-clockwise corners: q is inside when it is to the right of no
// edge. Points exactly on an edge count as inside.
bool InsideConvex(const std::vector<Vec2>& ccw, Vec2 q) {
  for (size_t i = 0; i < ccw.size(); ++i)
    if (Cross(ccw[(i + 1) % ccw.size()] - ccw[i], q - ccw[i]) < 0) return false;
  return true;
}

TEST_F(PolygonTest, ConcaveOutlineSplitsIntoConvexPiecesKeepingItsArea) {
  Scene scene;
  GameObject* crown = scene.CreateObject("crown");
  // The move, turn and uneven scale make any mix-up of local and world space show in the checks
  // below.
  crown->transform.localPosition = {1, -3};
  crown->transform.localRotation = 0.3f;
  crown->transform.localScale = {1.5f, 0.75f};
  auto* poly = crown->AddComponent<PolygonCollider2D>();
  poly->SetPoints(kCrown);
  ASSERT_TRUE(poly->IsValid());

  const auto& pieces = poly->pieces();
  ASSERT_GE(pieces.size(), 2u);
  float total = 0;
  for (const auto& piece : pieces) {
    // Box2D takes at most 8 corners per polygon by default.
    EXPECT_LE(piece.size(), 8u);
    EXPECT_GT(Area(piece), 0);  // counter-clockwise
    for (size_t i = 0; i < piece.size(); ++i)
      EXPECT_GE(Cross(piece[(i + 1) % piece.size()] - piece[i],
                      piece[(i + 2) % piece.size()] - piece[(i + 1) % piece.size()]),
                -1e-6f);  // convex
    total += Area(piece);
  }
  // Pieces are in unscaled local space; with the scale of 1.5 by 0.75 applied, the area would be
  // 7.245 instead.
  EXPECT_NEAR(total, 6.44f, 1e-4f);
  EXPECT_EQ(poly->fixtures().size(), pieces.size());

  // The point test follows the outline itself, through the object's transform.
  Affine2 m = crown->transform.WorldMatrix();
  // The points (1.2, 1.8) and (0, 1.5) lie in the notches between spikes, inside the convex hull
  // but outside the outline, so a test against the hull would fail here.
  struct Case {
    Vec2 local;
    bool inside;
  } cases[] = {{{0, 0.5f}, true},     {{1.2f, 1.8f}, false}, {{0, 1.5f}, false},
               {{0.6f, 2.1f}, true},  {{-2.1f, 1}, true},    {{-2.15f, 1.5f}, false},
               {{0, -0.01f}, false},  {{2, 1}, true},        {{1.9f, 1.85f}, true}};
  for (const Case& c : cases)
    EXPECT_EQ(poly->OverlapPoint(m.Apply(c.local)), c.inside) << c.local.x << "," << c.local.y;
  // Everywhere on a grid (off the outline itself), inside the outline is inside the pieces.
  for (float x = -2.5f; x <= 2.5f; x += 0.07f)
    for (float y = -0.5f; y <= 2.5f; y += 0.07f) {
      // This close to an edge, rounding in the transform could tip either answer, so such points
      // are left out.
      if (DistanceToOutline(kCrown, {x, y}) < 1e-3f) continue;
      bool inPiece = false;
      for (const auto& piece : pieces) inPiece = inPiece || InsideConvex(piece, {x, y});
      ASSERT_EQ(poly->OverlapPoint(m.Apply({x, y})), inPiece) << x << "," << y;
    }
}

TEST_F(PolygonTest, BigConvexAndClockwiseOutlinesAreAccepted) {
  std::vector<Vec2> ring;
  // Sixteen corners, one every 22.5 degrees: convex already, yet too many for a single piece of 8.
  for (int i = 0; i < 16; ++i) ring.push_back({std::cos(i * kPi / 8), std::sin(i * kPi / 8)});
  std::vector<Vec2> clockwise(kCrown.rbegin(), kCrown.rend());
  for (const auto& outline : {ring, clockwise}) {
    Scene scene;
    auto* poly = scene.CreateObject("shape")->AddComponent<PolygonCollider2D>();
    poly->SetPoints(outline);
    ASSERT_TRUE(poly->IsValid());
    float total = 0;
    for (const auto& piece : poly->pieces()) {
      EXPECT_LE(piece.size(), 8u);
      total += Area(piece);
    }
    // The reversed crown has an area of -6.44, hence the absolute value; the pieces must come out
    // counter-clockwise either way.
    EXPECT_NEAR(total, std::fabs(Area(outline)), 1e-4f);
    EXPECT_TRUE(poly->OverlapPoint({0, 0.5f}));
  }
}

TEST_F(PolygonTest, DegenerateOutlinesAreRefusedByName) {
  struct Case {
    const char* what;
    std::vector<Vec2> pts;
  } cases[] = {
      {"two points", {{0, 0}, {1, 0}}},
      {"repeats", {{0, 0}, {0, 0}, {1, 1}, {1, 1}}},
      {"flat", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
      {"crossed", {{0, 0}, {2, 0}, {2, 2}, {1, -1}, {0, 2}}},
      {"not a number", {{0, 0}, {1, 0}, {NAN, 1}}},
  };
  for (const Case& c : cases) {
    Scene scene;
    GameObject* o = scene.CreateObject(std::string("bad ") + c.what);
    o->AddComponent<Rigidbody2D>();
    auto* poly = o->AddComponent<PolygonCollider2D>();
    ::testing::internal::CaptureStderr();
    poly->SetPoints(c.pts);
    // Several ticks give a repeated complaint the chance to appear, which the search at the end
    // would catch.
    Frames(scene, 3);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(poly->IsValid()) << c.what;
    EXPECT_FALSE(poly->Problem().empty()) << c.what;
    EXPECT_TRUE(poly->fixtures().empty()) << c.what;
    // In the "crossed" outline the edges at x = 0.6, 1.4 and 2 lie to the right of this point, so
    // an odd-even count would call it inside. A refused outline has to contain nothing.
    EXPECT_FALSE(poly->OverlapPoint({0.5f, 0.2f})) << c.what;
    std::string name = "\"bad " + std::string(c.what) + "\"";
    size_t at = err.find(name);
    // The name must turn up once, and a second search starting just past the first hit must find
    // nothing.
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(name, at + 1), std::string::npos) << "said once: " << err;
  }
}

}  // namespace
}  // namespace bf
