/*
 * Drives a Scene frame by frame and checks what its systems and components did. The first test has
 * lambdas and Logger hooks append to the shared g_log, so the vector's order is the order of
 * calls; it is cleared before each stage that is compared. The other tests count calls instead, in
 * component fields that are copied with their object or in captured locals. Time passes only
 * through Tick, so hooks that wait for a frame show up after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace bf {
namespace {

std::vector<std::string> g_log;

struct Logger : Copyable<Logger> {
  std::string tag;
  void OnCreate() override { g_log.push_back(tag + ":create"); }
  void OnEnable() override { g_log.push_back(tag + ":enable"); }
  void OnStart() override { g_log.push_back(tag + ":start"); }
  void Update() override { g_log.push_back(tag + ":update"); }
  void OnDisable() override { g_log.push_back(tag + ":disable"); }
  void OnDestroy() override { g_log.push_back(tag + ":destroy"); }
};

TEST(Scene, FrameOrderAndHooks) {
  g_log.clear();
  Scene scene;
  scene.AddSystem(Phase::Input, [](float) { g_log.push_back("input"); });
  scene.AddSystem(Phase::Fixed, [](float) { g_log.push_back("fixed"); });
  scene.AddSystem(Phase::Late, [](float) { g_log.push_back("late"); });
  scene.AddSystem(Phase::Render, [](float) { g_log.push_back("render"); });
  GameObject* root = scene.Instantiate({"root", [](GameObject& o) {
    o.AddComponent<Logger>()->tag = "a";
    o.AddChild("kid")->AddComponent<Logger>()->tag = "b";
  }});
  // The tags appear in the create entries although they are set after AddComponent returns, so
  // OnCreate waits until the build callback is done. The whole tree is created before any of it is
  // enabled, and OnStart waits for the first Tick.
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:create", "b:create", "a:enable", "b:enable"}));
  g_log.clear();
  scene.Tick(1.0f / 60);
  EXPECT_EQ(g_log, (std::vector<std::string>{"input", "fixed", "a:start", "b:start", "a:update",
                                             "b:update", "late", "render"}));
  g_log.clear();
  // Taken while the object is alive: Destroy empties the reference at once, but the disable and
  // destroy hooks run at the end of the next Tick.
  Ref<GameObject> ref(root);
  scene.Destroy(root);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(g_log.empty());
  scene.Tick(1.0f / 60);
  EXPECT_EQ(g_log, (std::vector<std::string>{"input", "fixed", "late", "render", "a:disable",
                                             "a:destroy", "b:disable", "b:destroy"}));
  EXPECT_TRUE(scene.roots().empty());
}

}  // namespace
}  // namespace bf

namespace bf {
namespace {

struct Plain : Copyable<Plain> {};
struct Counter : Copyable<Counter> {
  int updates = 0;
  void Update() override { ++updates; }
};

// Components without a per-frame step leave the update list; the rest keep their updates
// through being switched off and on, copied, or joined by plain ones.
TEST(Scene, EveryComponentWithAnUpdateIsUpdatedEveryFrameItIsActive) {
  Scene scene;
  GameObject* o = scene.CreateObject("o");
  o->AddComponent<Plain>();
  auto* a = o->AddComponent<Counter>();
  o->AddComponent<Plain>();
  scene.Tick(1.0f / 60);
  scene.Tick(1.0f / 60);
  EXPECT_EQ(a->updates, 2);
  a->SetEnabled(false);
  scene.Tick(1.0f / 60);
  EXPECT_EQ(a->updates, 2);
  a->SetEnabled(true);
  o->SetActive(false);
  scene.Tick(1.0f / 60);
  o->SetActive(true);
  o->AddComponent<Plain>();
  auto* b = o->AddComponent<Counter>();
  GameObject* copy = scene.Clone(*o);
  scene.Tick(1.0f / 60);
  scene.Tick(1.0f / 60);
  // Two frames before the switch-off, none while disabled or inactive, two after: 4. The clone was
  // made when the counts stood at 2 and 0.
  EXPECT_EQ(a->updates, 4);
  EXPECT_EQ(b->updates, 2);
  const std::vector<Counter*> copies = copy->GetComponents<Counter>();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0]->updates, 4) << "the count it was copied with, and two of its own";
  EXPECT_EQ(copies[1]->updates, 2);
}

TEST(Scene, SystemMayAddSystemsWhileRunning) {
  Scene scene;
  int added = 0, ran = 0;
  scene.AddSystem(Phase::Late, [&](float) {
    // Enough additions to force any vector to grow under the running call.
    if (added == 0)
      for (int i = 0; i < 64; ++i, ++added) scene.AddSystem(Phase::Late, [&](float) { ++ran; });
  });
  scene.Tick(1.0f / 60);
  scene.Tick(1.0f / 60);
  EXPECT_EQ(added, 64);
  // 64 systems ran in both ticks, so one added during a phase already runs in that same phase.
  EXPECT_EQ(ran, 128);
}

}  // namespace
}  // namespace bf
