// Hands the trigger contacts of its object to a handler (the cup's bottom trigger).
#pragma once
#include <functional>

#include "engine/core/component.h"

namespace bf {

class Physics2DEventReceiver : public Copyable<Physics2DEventReceiver> {
 public:
  std::function<void(const Collision&)> onTriggerEnter;    // gets the other collider's contact
  std::function<void(const Collision&)> onCollisionEnter;  // never called

  void OnTriggerEnter(const Collision& c) override {
    if (onTriggerEnter) onTriggerEnter(c);
  }
};

}  // namespace bf
