// Templates: authored object trees, built by a function or from data.
#pragma once
#include <functional>
#include <string>

namespace bf {

class GameObject;

struct Template {
  std::string name;
  // Fills the fresh root (already named and parented) with components and children.
  std::function<void(GameObject& root)> build;
};

}  // namespace bf
