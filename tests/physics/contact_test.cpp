#include <string>
#include <vector>

#include "tests/physics/physics_fixture.h"

namespace bf {
namespace {

using namespace testing_physics;
using ContactTest = PhysicsTest;

struct Heard {
  std::string who, kind, other, otherBody;
  size_t points = 0;
  Vec2 firstPoint, normal, relative;
  bool worldLocked = true;
  int step = 0;
};
std::vector<Heard> g_heard;

// Writes down every physics callback its object hears.
struct Ear : Copyable<Ear> {
  void Hear(const char* kind, const Collision& c) {
    Heard h;
    h.who = gameObject().name;
    h.kind = kind;
    h.other = c.other ? c.other->name : "(gone)";
    h.otherBody = c.otherBody ? c.otherBody->name : "(gone)";
    h.points = c.contacts.size();
    if (!c.contacts.empty()) h.firstPoint = c.contacts[0];
    h.normal = c.normal;
    h.relative = c.relativeVelocity;
    h.worldLocked = scene().GetService<PhysicsWorld>().world().IsLocked();
    h.step = scene().CurrentStep();
    g_heard.push_back(h);
  }
  void OnTriggerEnter(const Collision& c) override { Hear("trigger", c); }
  void OnCollisionEnter(const Collision& c) override { Hear("collision", c); }
};

std::vector<Heard> HeardBy(const std::string& who) {
  std::vector<Heard> out;
  for (auto& h : g_heard)
    if (h.who == who) out.push_back(h);
  return out;
}

TEST_F(ContactTest, CollisionIsDeliveredAfterTheStepWithContactPoints) {
  g_heard.clear();
  Scene scene;
  Box(scene, "ground", {0, 0}, {10, 1}, false)->AddComponent<Ear>();
  Ball(scene, "ball", {0.5f, 2}, 0.25f)->AddComponent<Ear>();
  Frames(scene, 60);

  auto ball = HeardBy("ball");
  auto ground = HeardBy("ground");
  ASSERT_EQ(ball.size(), 1u);
  ASSERT_EQ(ground.size(), 1u);
  EXPECT_EQ(ball[0].kind, "collision");
  EXPECT_EQ(ball[0].other, "ground");
  EXPECT_EQ(ball[0].otherBody, "ground");  // a lone collider is its own body
  EXPECT_FALSE(ball[0].worldLocked);       // outside the Box2D step
  EXPECT_EQ(ball[0].step, 2);              // in the fixed part of the frame
  ASSERT_GE(ball[0].points, 1u);
  EXPECT_NEAR(ball[0].firstPoint.x, 0.5f, 0.02f);
  EXPECT_NEAR(ball[0].firstPoint.y, 0.5f, 0.03f);
  // Normals point from the hearer towards the other; velocity is the other's minus own.
  EXPECT_NEAR(ball[0].normal.y, -1, 1e-4f);
  EXPECT_NEAR(ground[0].normal.y, 1, 1e-4f);
  EXPECT_GT(ball[0].relative.y, 3.0f);
  EXPECT_NEAR(ground[0].relative.y, -ball[0].relative.y, 1e-5f);
}

TEST_F(ContactTest, TriggerIsDeliveredToBothSidesAndDoesNotStopTheBody) {
  g_heard.clear();
  Scene scene;
  GameObject* gate = Box(scene, "gate", {0, 0}, {4, 0.5f}, false);
  gate->GetComponent<Collider2D>()->SetIsTrigger(true);
  gate->AddComponent<Ear>();
  GameObject* ball = Ball(scene, "ball", {0, 1.5f}, 0.25f);
  ball->AddComponent<Ear>();
  Frames(scene, 90);

  auto heard = HeardBy("ball");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, "trigger");
  EXPECT_EQ(heard[0].other, "gate");
  EXPECT_EQ(heard[0].points, 0u);
  ASSERT_EQ(HeardBy("gate").size(), 1u);
  EXPECT_EQ(HeardBy("gate")[0].kind, "trigger");
  EXPECT_EQ(HeardBy("gate")[0].other, "ball");
  EXPECT_LT(ball->transform.position().y, -2.0f);  // fell straight through
}

TEST_F(ContactTest, ChildColliderReportsToItsBodyObjectToo) {
  g_heard.clear();
  Scene scene;
  Box(scene, "ground", {0, 0}, {10, 1}, false)->AddComponent<Ear>();
  GameObject* cup = scene.CreateObject("cup");
  cup->transform.localPosition = {0, 2};
  cup->AddComponent<Rigidbody2D>();
  cup->AddComponent<Ear>();
  GameObject* foot = Box(scene, "foot", {0, -0.3f}, {0.6f, 0.2f}, false, cup);
  foot->AddComponent<Ear>();
  Frames(scene, 60);

  ASSERT_EQ(HeardBy("foot").size(), 1u);
  ASSERT_EQ(HeardBy("cup").size(), 1u);
  EXPECT_EQ(HeardBy("cup")[0].other, "ground");
  auto ground = HeardBy("ground");
  ASSERT_EQ(ground.size(), 1u);
  EXPECT_EQ(ground[0].other, "foot");
  EXPECT_EQ(ground[0].otherBody, "cup");
}

// Destroys what it touches (and can destroy itself), as breaking obstacles do.
struct Breaker : Copyable<Breaker> {
  bool selfToo = false;
  bool dropBodyOnly = false;
  bool query = false;
  int hits = 0;
  void OnCollisionEnter(const Collision& c) override {
    ++hits;
    if (GameObject* o = c.otherBody.Get()) {
      if (dropBodyOnly)
        scene().Destroy(o->GetComponent<Rigidbody2D>());
      else
        scene().Destroy(o);
    }
    if (selfToo) scene().Destroy(&gameObject());
    // A query right away no longer sees what was destroyed.
    if (query) {
      for (Collider2D* found : Physics2D::OverlapCircleAll(c.contacts[0], 1)) {
        EXPECT_TRUE(found->IsAlive());
      }
    }
  }
};

TEST_F(ContactTest, DestroyingBodiesInsideCallbacksIsSafe) {
  g_heard.clear();
  Scene scene;
  Box(scene, "ground", {0, 0}, {10, 1}, false)->AddComponent<Breaker>()->selfToo = true;
  std::vector<Ref<GameObject>> balls;
  // Several balls land in the same step; the first callback destroys one ball and the
  // ground itself.
  for (int i = 0; i < 4; ++i) {
    GameObject* b = Ball(scene, "ball", {-1.5f + i, 1.0f}, 0.25f);
    b->AddComponent<Ear>();
    balls.emplace_back(b);
  }
  // A system after the physics (as the liquid is) only ever sees bodies of live objects.
  PhysicsWorld& world = scene.GetService<PhysicsWorld>();
  int deadSeen = 0;
  scene.AddSystem(Phase::Fixed, [&](float) {
    for (b2Body* b = world.world().GetBodyList(); b; b = b->GetNext()) {
      GameObject* o = PhysicsWorld::ObjectOf(b);
      if (b != world.ground() && (!o || !o->IsAlive())) ++deadSeen;
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (!PhysicsWorld::ColliderOf(f)->IsAlive()) ++deadSeen;
    }
  });
  // Three fixed steps per frame: steps after the callbacks run before the frame ends.
  for (int f = 0; f < 40; ++f) scene.Tick(3 * kFrame);
  EXPECT_EQ(deadSeen, 0);

  EXPECT_EQ(scene.Find("ground"), nullptr);
  int left = 0;
  for (auto& b : balls)
    if (b) {
      ++left;
      EXPECT_LT(b->transform.position().y, -2.0f);  // the ground went at once
    }
  EXPECT_EQ(left, 3);
  // Nobody heard of a contact with something already destroyed.
  for (auto& h : g_heard) EXPECT_NE(h.other, "(gone)");
  EXPECT_EQ(scene.GetService<PhysicsWorld>().world().GetBodyCount(), 1 + 3);  // anchor + balls
}

TEST_F(ContactTest, RemovingOnlyTheBodyInACallbackLeavesAStaticCollider) {
  Scene scene;
  GameObject* ground = Box(scene, "ground", {0, 0}, {10, 1}, false);
  ground->AddComponent<Breaker>()->dropBodyOnly = true;
  ground->GetComponent<Breaker>()->query = true;
  GameObject* box = Box(scene, "box", {0, 2}, {0.5f, 0.5f}, true);
  Frames(scene, 60);
  EXPECT_EQ(box->GetComponent<Rigidbody2D>(), nullptr);
  float y = box->transform.position().y;
  Frames(scene, 30);
  // Without its body the box is a static collider where it stopped.
  EXPECT_EQ(box->transform.position().y, y);
  EXPECT_EQ(Physics2D::OverlapPoint(box->transform.position()), box->GetComponent<Collider2D>());
  EXPECT_EQ(ground->GetComponent<Breaker>()->hits, 1);
}

TEST_F(ContactTest, TouchingNamesWhatHoldsABodyWhereItIs) {
  Scene scene;
  Box(scene, "ground", {0, 0}, {10, 1}, false);
  GameObject* crate = Box(scene, "crate", {0, 0.75f}, {0.5f, 0.5f}, true);
  GameObject* mist = Box(scene, "mist", {0, 0.75f}, {2, 2}, false);
  mist->GetComponent<Collider2D>()->SetIsTrigger(true);
  Box(scene, "far", {3, 3}, {0.5f, 0.5f}, false);
  // A ball hung on a hook by a line touches nothing, yet the hook holds it.
  GameObject* hook = Box(scene, "hook", {-3, 4}, {0.2f, 0.2f}, true);
  hook->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
  GameObject* bob = Ball(scene, "bob", {-3, 3}, 0.2f);
  bob->AddComponent<DistanceJoint2D>()->SetConnectedBody(hook->GetComponent<Rigidbody2D>());
  Frames(scene, 30);
  auto names = [](const std::vector<Collider2D*>& cs) {
    std::vector<std::string> out;
    for (Collider2D* c : cs) out.push_back(c->gameObject().name);
    return out;
  };
  EXPECT_EQ(names(Physics2D::Touching(*crate->GetComponent<Rigidbody2D>())), std::vector<std::string>{"ground"});
  EXPECT_EQ(names(Physics2D::Touching(*bob->GetComponent<Rigidbody2D>())), std::vector<std::string>{"hook"});
}

}  // namespace
}  // namespace bf
