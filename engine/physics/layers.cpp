// Layer names and the collision matrix: project-wide settings, like the layer field itself.
#include <cstdio>

#include "engine/physics/physics_world.h"

namespace bf {

namespace {

// One record for the whole project. ignore is kept symmetric, and version grows when the matrix
// changes, so a holder of an older number can tell its filters are stale.
struct LayerSettings {
  std::string names[LayerMask::kCount];
  bool ignore[LayerMask::kCount][LayerMask::kCount] = {};
  uint64_t version = 1;
  LayerSettings() { names[0] = "Default"; }
};

LayerSettings& Settings() {
  // Built on first use, so layers can be defined even from another file's static initialisers.
  static LayerSettings s;
  return s;
}

bool InRange(int layer) { return layer >= 0 && layer < LayerMask::kCount; }

}  // namespace

int LayerMask::Define(const std::string& name, int layer) {
  LayerSettings& s = Settings();
  if (name.empty()) {
    std::fprintf(stderr, "physics: a layer needs a name\n");
    return -1;
  }
  int known = NameToLayer(name);
  if (known >= 0) {
    // Defining a known name again is harmless when it asks for no slot or for the one it has;
    // asking for another slot fails.
    if (layer < 0 || layer == known) return known;
    std::fprintf(stderr, "physics: layer \"%s\" is already layer %d, not %d\n", name.c_str(), known,
                 layer);
    return -1;
  }
  if (layer < 0) {
    // Takes the lowest unnamed slot, starting after "Default".
    for (int i = 1; i < kCount && layer < 0; ++i)
      if (s.names[i].empty()) layer = i;
    if (layer < 0) {
      std::fprintf(stderr, "physics: no free layer left for \"%s\"\n", name.c_str());
      return -1;
    }
  }
  if (!InRange(layer)) {
    std::fprintf(stderr, "physics: layer %d for \"%s\" is not in 0..%d\n", layer, name.c_str(),
                 kCount - 1);
    return -1;
  }
  if (!s.names[layer].empty()) {
    std::fprintf(stderr, "physics: layer %d is \"%s\" already, not \"%s\"\n", layer,
                 s.names[layer].c_str(), name.c_str());
    return -1;
  }
  s.names[layer] = name;
  return layer;
}

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold an empty string, so an empty name would otherwise match the first free one.
  if (name.empty()) return -1;
  const LayerSettings& s = Settings();
  for (int i = 0; i < kCount; ++i)
    if (s.names[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  return InRange(layer) ? Settings().names[layer] : std::string();
}

int LayerMask::MaskOf(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names) {
    int l = NameToLayer(n);
    // Names in slots 0 and 3 give 1 + 8 = 9. The unsigned shift lets slot 31 use the top bit,
    // which makes the returned int negative.
    if (l >= 0) mask |= 1u << l;
  }
  return static_cast<int>(mask);
}

namespace Physics2D {

void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!InRange(layerA) || !InRange(layerB)) {
    std::fprintf(stderr, "physics: no layer pair %d/%d (layers are 0..%d)\n", layerA, layerB,
                 LayerMask::kCount - 1);
    return;
  }
  LayerSettings& s = Settings();
  // Checking one half is enough because both halves are written together; an unchanged pair leaves
  // the version alone.
  if (s.ignore[layerA][layerB] == ignore) return;
  s.ignore[layerA][layerB] = s.ignore[layerB][layerA] = ignore;
  ++s.version;
}

bool GetIgnoreLayerCollision(int layerA, int layerB) {
  // A layer out of range is reported as not ignored.
  if (!InRange(layerA) || !InRange(layerB)) return false;
  return Settings().ignore[layerA][layerB];
}

void ResetLayerCollisions() {
  LayerSettings& s = Settings();
  for (auto& row : s.ignore)
    for (bool& b : row) b = false;
  ++s.version;
}

}  // namespace Physics2D

uint64_t physics_detail::CollisionMatrixVersion() { return Settings().version; }

}  // namespace bf
