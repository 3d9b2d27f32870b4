// Draws the game's SVG icon into the PNG sizes a desktop theme asks for, with the game's
// own rasteriser, so the picture in the menu is the one the SVG says.
//   icon_png ICON.svg OUT_DIR NAME SIZE...   writes OUT_DIR/SIZExSIZE/apps/NAME.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/art.h"
#include "engine/render/canvas.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: icon_png ICON.svg OUT_DIR NAME SIZE...\n");
    return 2;
  }
  const std::filesystem::path out = argv[2];
  const std::string name = argv[3];
  for (int i = 4; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (!end || *end || size < 8 || size > 1024) {
      std::fprintf(stderr, "icon_png: bad size '%s'\n", argv[i]);
      return 2;
    }
    auto img = bf::art::RasterizeSvgFile(argv[1], static_cast<int>(size), static_cast<int>(size));
    if (!img) return 1;
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    std::error_code ec;
    std::filesystem::create_directories(out / dim / "apps", ec);
    const std::string file = (out / dim / "apps" / (name + ".png")).string();
    if (!bf::SavePng(*img, file)) {
      std::fprintf(stderr, "icon_png: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
