// A short notice to the player on a canvas over everything (an OK button closes it): the
// game cannot keep their progress, or another copy of the game has their data folder.
#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace bf {

class Button;
class Scene;

class Notice : public Copyable<Notice> {
 public:
  static Notice* Open(Scene& scene, const std::string& title, const std::string& text,
                      std::function<void()> onClose = {});

  std::function<void()> onClose;
  Ref<Button> ok;

  // What OK does: close, then tell. A second close is ignored.
  void Close();
  bool closed() const { return closed_; }

  void RemapRefs(const RefRemap& m) override;

 private:
  bool closed_ = false;
};

}  // namespace bf
