/*
 * Checks the scene's object tree: cloning, destruction, creation and activation hooks, activity,
 * parenting and child order, along with the repeatability of the random generator. Most tests
 * build a small tree, change it through the scene or an object, and read the result from a probe
 * component that counts its hooks and holds references. Hooks run at once for objects made
 * directly, but wait for the end of the builder inside Instantiate. Destroyed objects stop being
 * reachable through references at once, while their memory lasts until the end of the tick.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/core/scene.h"

namespace bf {
namespace {

// Probe component: it counts its hooks and carries one reference to an object and one to a
// component. A clone copies the plain fields too, counters included.
struct Pointer : Copyable<Pointer> {
  Ref<GameObject> target;
  Ref<Pointer> peer;
  int configured = 0;
  int creates = 0, enables = 0;
  void OnCreate() override { ++creates; }
  void OnEnable() override { ++enables; }
  // Each reference has to be passed to the map here. One left out would go on pointing into the
  // original tree after a clone.
  void RemapRefs(const RefRemap& m) override {
    target.Remap(m);
    peer.Remap(m);
  }
};

// The tree holds all three kinds of reference: down to a child, up to a component of the parent,
// and out to an object that is not cloned. Only the first two may change in the copy.
TEST(Objects, CopyRemapsReferencesInsideTheTreeOnly) {
  Scene scene;
  GameObject* outside = scene.CreateObject("outside");
  GameObject* src = scene.Instantiate({"button", [&](GameObject& root) {
    GameObject* label = root.AddChild("label");
    auto* p = root.AddComponent<Pointer>();
    p->target = label;
    p->configured = 7;
    auto* q = label->AddComponent<Pointer>();
    q->target = outside;
    q->peer = p;
  }});
  // Set after building, so the copy must take the source's present state and not run the builder
  // again.
  src->transform.localPosition = {3, 4};
  GameObject* copy = scene.Clone(*src, nullptr);
  auto* cp = copy->GetComponent<Pointer>();
  auto* cq = copy->Find("label")->GetComponent<Pointer>();
  ASSERT_TRUE(cp && cq);
  EXPECT_EQ(cp->configured, 7);
  EXPECT_EQ(cp->target.Get(), copy->Find("label"));
  EXPECT_EQ(cq->target.Get(), outside) << "a reference out of the tree keeps its target";
  EXPECT_EQ(cq->peer.Get(), cp);
  EXPECT_EQ(copy->transform.localPosition, (Vec2{3, 4}));
  EXPECT_EQ(cp->creates, 2) << "the copied count plus the copy's own creation hook";
  EXPECT_EQ(src->GetComponent<Pointer>()->creates, 1);
}

TEST(Objects, DestroyIsDeferredButReportedAtOnce) {
  Scene scene;
  GameObject* a = scene.CreateObject("a");
  GameObject* child = a->AddChild("child");
  auto* p = child->AddComponent<Pointer>();
  // References are taken before the destruction because they report it, while the raw pointers do
  // not.
  Ref<GameObject> ra(a), rc(child);
  Ref<Pointer> rp(p);
  // Only the parent is destroyed by name; the child and its component must follow.
  scene.Destroy(a);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc) << "children go with their parent";
  EXPECT_FALSE(rp) << "components go with their object";
  EXPECT_EQ(scene.roots().size(), 1u) << "memory stays until the end of the frame";
  EXPECT_EQ(scene.Find("a"), nullptr) << "a destroyed object is not found";
  scene.Destroy(a);  // twice is harmless
  // The tick ends the frame and frees the object, so the raw pointers must not be used after it.
  scene.Tick(1.0f / 60);
  EXPECT_TRUE(scene.roots().empty());
}

TEST(Objects, InactiveObjectGetsCreationHookWhenFirstActivated) {
  Scene scene;
  GameObject* holder = scene.Instantiate({"holder", [](GameObject& root) {
    root.AddChild("emitter")->AddComponent<Pointer>();
    // Switched off inside the builder, before any hook has run. That is why the component exists
    // with a creation count of 0.
    root.Find("emitter")->SetActive(false);
  }});
  auto* p = holder->Find("emitter")->GetComponent<Pointer>();
  EXPECT_EQ(p->creates, 0);
  holder->Find("emitter")->SetActive(true);
  EXPECT_EQ(p->creates, 1);
  EXPECT_EQ(p->enables, 1);
  // Toggling the parent is enough to run the enable hook of a child that is itself active. The
  // creation hook belongs to the first activation only and stays at 1.
  holder->SetActive(false);
  holder->SetActive(true);
  EXPECT_EQ(p->creates, 1);
  EXPECT_EQ(p->enables, 2) << "each activation runs the activated hook";
}

// Activity in the hierarchy is kept between changes of the tree: each change that can flip
// it must be seen at once, by the object and by everything below it.
TEST(Objects, ActivityInTheHierarchyFollowsEveryChangeAbove) {
  Scene scene;
  GameObject* top = scene.CreateObject("top");
  GameObject* mid = top->AddChild("mid");
  GameObject* leaf = mid->AddChild("leaf");
  GameObject* off = scene.CreateObject("off");
  off->SetActive(false);
  auto* p = leaf->AddComponent<Pointer>();
  struct Step {
    const char* what;
    std::function<void()> change;
    bool active;
  };
  // The steps build on one another, each starting from the tree the last one left, so their order
  // matters. No tick runs in between, which keeps the raw pointers readable even after the
  // destroying step.
  const std::vector<Step> steps = {
      {"grandparent off", [&] { top->SetActive(false); }, false},
      {"grandparent on", [&] { top->SetActive(true); }, true},
      {"itself off", [&] { leaf->SetActive(false); }, false},
      {"itself on", [&] { leaf->SetActive(true); }, true},
      {"moved under an inactive parent", [&] { mid->SetParent(off); }, false},
      {"that parent on", [&] { off->SetActive(true); }, true},
      {"moved back", [&] { mid->SetParent(top); }, true},
      {"its component off", [&] { p->SetEnabled(false); }, true},
      {"destroyed", [&] { scene.Destroy(mid); }, false},
  };
  bool was = true;
  for (const Step& s : steps) {
    // Reading the value first makes sure it is held before the change, so a change that fails to
    // refresh it shows up as a stale answer.
    EXPECT_EQ(leaf->activeInHierarchy(), was) << "before: " << s.what;  // read, so it is known
    s.change();
    EXPECT_EQ(leaf->activeInHierarchy(), s.active) << s.what;
    // The component needs both its object active and its own switch on. With only the component
    // off, the leaf still counts as active.
    EXPECT_EQ(p->IsActiveAndEnabled(), s.active && p->enabled()) << s.what;
    was = s.active;
  }
}

TEST(Objects, ReparentKeepsWorldOrLocalPose) {
  Scene scene;
  GameObject* parent = scene.CreateObject("parent");
  parent->transform.localPosition = {10, 0};
  parent->transform.localRotation = kPi / 2;
  parent->transform.localScale = {2, 2};
  GameObject* kid = scene.CreateObject("kid");
  kid->transform.localPosition = {1, 1};

  // Keeping the world pose means new local values: (1,1) less (10,0) is (-9,1), turned back a
  // quarter is (1,9), and halved is (0.5,4.5).
  kid->SetParent(parent, true);
  EXPECT_NEAR(kid->transform.position().x, 1, 1e-5);
  EXPECT_NEAR(kid->transform.position().y, 1, 1e-5);
  EXPECT_NEAR(kid->transform.rotation(), 0, 1e-5);

  // Detached with its local pose kept, so the values worked out above would remain; the next line
  // replaces the position for the second case.
  kid->SetParent(nullptr, false);
  kid->transform.localPosition = {1, 0};
  kid->SetParent(parent, false);
  // (1,0) scaled by 2, turned a quarter, moved by (10,0).
  EXPECT_NEAR(kid->transform.position().x, 10, 1e-5);
  EXPECT_NEAR(kid->transform.position().y, 2, 1e-5);
  EXPECT_EQ(parent->GetChild(0), kid);
  EXPECT_EQ(kid->GetSiblingIndex(), 0);
}

TEST(Objects, ChildrenKeepTheirOrder) {
  Scene scene;
  GameObject* p = scene.CreateObject("p");
  GameObject* a = p->AddChild("a");
  GameObject* b = p->AddChild("b");
  GameObject* c = p->AddChild("c");
  // Moving the last child to the front shifts the others back without swapping them: a, b, c
  // becomes c, a, b.
  c->SetSiblingIndex(0);
  EXPECT_EQ(p->GetChild(0), c);
  EXPECT_EQ(p->GetChild(1), a);
  EXPECT_EQ(p->GetChild(2), b);
  EXPECT_EQ(p->Find("b"), b);
}

TEST(Random, RangesAndRepeatability) {
  // Equal seeds must give equal sequences, so both generators have to be asked for the same ranges
  // in the same order. A call added for only one of them would put them out of step.
  Random r1(42), r2(42);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    int v = r1.Range(0, 3);
    EXPECT_EQ(v, r2.Range(0, 3));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the int range excludes its upper end";
    float f = r1.Range(-1.0f, 1.0f);
    EXPECT_EQ(f, r2.Range(-1.0f, 1.0f));
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    sawLow |= v == 0;
    // 2 is the highest value Range(0, 3) can give, so both ends must turn up within the 20000
    // draws.
    sawHigh |= v == 2;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range gives back its lower end.
  EXPECT_EQ(r1.Range(5, 5), 5);
  Random r3(43);
  EXPECT_NE(Random(42).NextU32(), r3.NextU32());
}

}  // namespace
}  // namespace bf

namespace bf {
namespace {

// The exception must reach the caller and also end the building state. If that state stayed on,
// later objects would wait for their hooks, which the creation count of 1 rules out.
TEST(Objects, AThrowingBuilderLeavesTheSceneUsable) {
  Scene scene;
  EXPECT_THROW(scene.Instantiate({"broken", [](GameObject&) { throw std::runtime_error("bad file"); }}),
               std::runtime_error);
  EXPECT_FALSE(scene.Building());
  auto* p = scene.CreateObject("later")->AddComponent<Pointer>();
  EXPECT_EQ(p->creates, 1) << "objects made afterwards get their hooks at once again";
}

}  // namespace
}  // namespace bf
