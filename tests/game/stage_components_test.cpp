/*
 * Tests three small stage components by calling their event methods directly or by ticking a
 * scene, with no physics contact involved. The star line reads the water from GameControl and
 * reports to UIControl, whose recorded calls the test inspects; the relay and the timed removal
 * need nothing beyond their own object.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/sprite.h"
#include "game/game_control.h"
#include "game/kill_in_sec.h"
#include "game/physics2d_event_receiver.h"
#include "game/point_line_handler.h"
#include "ui/hud/ui_control.h"

namespace bf {
namespace {

TEST(StarLine, CentresItselfAndAwardsItsStarOnlyWithEnoughWater) {
  Scene scene;
  GameControl* gc = nullptr;
  UIControl* ui = nullptr;
  PointLineHandler* line = nullptr;
  scene.Instantiate({"Main", [&](GameObject& root) {
    gc = root.AddChild("GameControl")->AddComponent<GameControl>();
    ui = root.AddChild("HUD")->AddComponent<UIControl>();
    GameObject* obj = root.AddChild("StarLine");
    obj->transform.localPosition = {1.7f, -4};
    line = obj->AddComponent<PointLineHandler>();
    line->star = obj->AddChild("Star")->AddComponent<SpriteRenderer>();
    line->number = obj->AddChild("Number")->AddComponent<TextMesh>();
  }});
  EXPECT_FLOAT_EQ(line->gameObject().transform.position().x, 0);
  EXPECT_FLOAT_EQ(line->gameObject().transform.position().y, -4);
  // Stars are numbered from 1 here but from 0 in the UI call, so number 2 is reported as
  // StarEarned(1).
  line->SetNumber(2);
  EXPECT_EQ(line->pointNumber, 2);
  EXPECT_EQ(line->number->text, "2");

  // The limit is inclusive: 29 of 30 earns nothing and leaves the star white, while 30 awards it
  // and turns its alpha to 0.
  gc->minWaterDesired = 30;
  gc->waterInCup = 29;
  line->OnTriggerEnter({});
  EXPECT_EQ(ui->CountCalls("StarEarned"), 0);
  EXPECT_EQ(line->star->color, Color::White());
  gc->waterInCup = 30;
  line->OnTriggerEnter({});
  EXPECT_EQ(ui->LastCall("StarEarned"), "StarEarned(1)");
  EXPECT_EQ(line->star->color, (Color{1, 1, 1, 0}));
}

TEST(TriggerRelay, HandsTriggersOnAndIgnoresCollisions) {
  Scene scene;
  GameObject* obj = scene.CreateObject("Bottom");
  auto* relay = obj->AddComponent<Physics2DEventReceiver>();
  relay->OnTriggerEnter({});  // no handler: nothing happens
  int triggers = 0, collisions = 0;
  relay->onTriggerEnter = [&](const Collision&) { ++triggers; };
  relay->onCollisionEnter = [&](const Collision&) { ++collisions; };
  relay->OnTriggerEnter({});
  relay->OnCollisionEnter({});
  EXPECT_EQ(triggers, 1);
  EXPECT_EQ(collisions, 0);
}

TEST(TimedRemoval, GoesAfterItsTime) {
  for (float t : {3.0f, 0.5f}) {
    Scene scene;
    GameObject* obj = scene.CreateObject("Splash");
    obj->AddComponent<killInSec>()->killTime = t;
    Ref<GameObject> alive(obj);
    int frames = 0;
    // The Ref turns false once the object is destroyed. For 3 s that takes about 180 frames, for
    // 0.5 s about 30, with 2.5 frames of slack; the cap ends the loop if removal never comes.
    while (alive && frames < 1000) {
      scene.Tick(1.0f / 60);
      ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, t, 2.5f / 60) << t;
  }
}

}  // namespace
}  // namespace bf
