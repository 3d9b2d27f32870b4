// The pixels of a sprite: a picture already drawn, or one that knows its size and how to
// draw itself and is drawn the first time its pixels are wanted. Content art (every cup,
// silhouette and face frame) is made this way, so a start draws only what its first screen
// shows, and the picture drawn late is the very one that would have been drawn early.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/render/canvas.h"

namespace bf {

class Texture {
 public:
  using DrawFn = std::function<Image()>;

  Texture() = default;
  Texture(std::nullptr_t) {}  // NOLINT: no picture
  // A picture already drawn (any shared image converts).
  template <class T, class = std::enable_if_t<std::is_convertible_v<std::shared_ptr<T>, std::shared_ptr<const Image>>>>
  Texture(std::shared_ptr<T> image) : ready_(std::move(image)) {}  // NOLINT: a drawn picture is a texture

  // width x height drawn by `draw` when first wanted; `name` is for the message when it draws
  // another size (a clear picture of the promised size stands in then).
  static Texture Later(int width, int height, DrawFn draw, std::string name = {});

  // The pixels, drawn first if they were not yet; null for no picture.
  const Image* get() const;
  const Image& operator*() const { return *get(); }
  const Image* operator->() const { return get(); }
  // The shared pixels (drawn first if needed), for holders that keep them alive.
  std::shared_ptr<const Image> image() const;

  explicit operator bool() const { return ready_ || later_; }
  // The size without drawing.
  int width() const;
  int height() const;
  bool Empty() const { return width() <= 0 || height() <= 0; }
  // Whether the pixels exist yet (a drawn picture always).
  bool drawn() const;
  // Names this picture without drawing it: the same for copies, different for another one.
  const void* id() const { return ready_ ? static_cast<const void*>(ready_.get()) : later_.get(); }
  // Keeps the picture (drawn or not) alive.
  std::shared_ptr<const void> keep() const {
    return ready_ ? std::shared_ptr<const void>(ready_) : std::shared_ptr<const void>(later_);
  }

  bool operator==(const Texture& o) const { return ready_ == o.ready_ && later_ == o.later_; }

 private:
  struct Pending;
  std::shared_ptr<const Image> ready_;
  std::shared_ptr<Pending> later_;
};

// Draws pictures on a thread of its own, in order and at a low priority, so a screen that
// shows them later finds them drawn; one wanted meanwhile is drawn (or waited for) where it
// is wanted, the same pixels either way. Only for pictures drawn by code alone (no SDL).
void DrawAside(std::vector<Texture> textures);

}  // namespace bf
