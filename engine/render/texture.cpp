/*
 * Draws a picture the first time its pixels are wanted and shares the result between copies.
 * Copies of a Texture made by Later point at one Pending, so whichever of get, image or a
 * DrawAside job comes first runs the draw function, and callers arriving meanwhile wait for the
 * same image. Asking for the size or for drawn starts no drawing.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "engine/core/aside.h"

namespace bf {

struct Texture::Pending {
  int width = 0, height = 0;
  DrawFn draw;
  std::string name;
  std::once_flag once;
  std::shared_ptr<const Image> image;
  std::atomic<bool> done{false};

  const Image* Get() {
    std::call_once(once, [this] {
      Image img = draw ? draw() : Image{};
      if (img.width != width || img.height != height) {
        std::fprintf(stderr, "art: %s drew %dx%d, not the %dx%d it promised; shown clear\n",
                     name.empty() ? "a picture" : name.c_str(), img.width, img.height, width, height);
        img = MakeImage(width, height);
      }
      // Published after the size check, so the pixels behind width() and height() have that size.
      image = std::make_shared<const Image>(std::move(img));
      draw = nullptr;  // what it was drawn from is no longer needed
      // Pairs with the acquire in drawn(), which reads the flag without entering call_once.
      done.store(true, std::memory_order_release);
    });
    return image.get();
  }
};

Texture Texture::Later(int width, int height, DrawFn draw, std::string name) {
  Texture t;
  t.later_ = std::make_shared<Pending>();
  t.later_->width = std::max(0, width);
  t.later_->height = std::max(0, height);
  t.later_->draw = std::move(draw);
  t.later_->name = std::move(name);
  return t;
}

const Image* Texture::get() const {
  if (ready_) return ready_.get();
  return later_ ? later_->Get() : nullptr;
}

std::shared_ptr<const Image> Texture::image() const {
  if (ready_ || !later_) return ready_;
  // Get must finish before the shared pointer is read, since it is assigned inside call_once.
  later_->Get();
  return later_->image;
}

int Texture::width() const { return ready_ ? ready_->width : later_ ? later_->width : 0; }
int Texture::height() const { return ready_ ? ready_->height : later_ ? later_->height : 0; }

bool Texture::drawn() const {
  if (!later_) return static_cast<bool>(ready_);
  return later_->done.load(std::memory_order_acquire);
}

void DrawAside(std::vector<Texture> textures) {
  std::vector<std::function<void()>> jobs;
  for (Texture& t : textures) jobs.push_back([t = std::move(t)] { t.get(); });
  RunAside(std::move(jobs));
}

}  // namespace bf
