// The program's options; a wrong option is one clear line and exit code 2.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bf {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  int frames = -1;             // -1: until closed (window) or the script's end (headless)
  uint64_t seed = 1;
  std::string dataDir;         // empty: $XDG_DATA_HOME/brimful
  std::string screenshot;      // written after the last frame
  std::string scriptPath;
  int windowWidth = 0, windowHeight = 0;  // 0: from settings (540 x 960)
  bool stats = false;          // frame times on stdout after the run
  bool drawEveryFrame = false; // headless: draw every frame, not only the one saved
};

struct ParsedOptions {
  Options options;
  std::string error;  // set: print it and exit 2
};

ParsedOptions ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();
std::string VersionText();  // "brimful 0.1.0": the version the package and metainfo carry

}  // namespace bf
