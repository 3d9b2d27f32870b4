// A small picture whose texels alternate between an opaque and a translucent colour: every
// way of sampling or blending it shows.
#pragma once
#include "engine/render/canvas.h"

namespace bf {

inline Image Checker(int w, int h) {
  Image img = MakeImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.At(x, y) = PackPremultiplied((x + y) % 2 ? Color::Bytes(200, 40, 90) : Color{0.1f, 0.8f, 0.3f, 0.5f});
  return img;
}

}  // namespace bf
