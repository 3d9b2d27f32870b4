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
  bool seedGiven = false;      // --seed was on the command line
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
// The seed a launch plays with: --seed when given; else a window draws afresh from the
// clock (so the endless sets and the reel differ launch to launch) while headless runs keep
// the fixed default and repeat.
uint64_t LaunchSeed(const Options& options, uint64_t clockTicks);
std::string HelpText();
std::string VersionText();  // "brimful 0.1.0": the version the package and metainfo carry

}  // namespace bf
