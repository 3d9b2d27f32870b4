// How many pixels two canvases differ by, read without counting either as written (a
// writable read would make the kept layer and the window take the whole canvas again).
#pragma once
#include <cstddef>
#include <algorithm>

#include "engine/render/canvas.h"

namespace bf {

inline size_t PixelsApart(const Canvas& a, const Canvas& b) {
  const auto& pa = a.image().pixels;
  const auto& pb = b.image().pixels;
  if (a.width() != b.width() || a.height() != b.height()) return std::max(pa.size(), pb.size());
  size_t differ = 0;
  for (size_t i = 0; i < pa.size(); ++i) differ += pa[i] != pb[i];
  return differ;
}

}  // namespace bf
