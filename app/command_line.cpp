/*
 * Turns the argument words into an options record and supplies the seed and the texts a launch
 * needs. Parsing walks the words once, left to right; an option that takes a value consumes the
 * next word, and the first mistake ends the walk with a one-line error in the result. Nothing here
 * prints or exits: the caller shows the error or the texts. The seed is chosen in a separate step
 * from the parsed options and a clock reading the caller passes in, so equal inputs give equal
 * seeds.
 */
#include "app/command_line.h"

#include <charconv>
#include <cstdint>

#include "engine/platform/short_text.h"

#include "build_info.h"

namespace bf {

namespace {

// True only when the whole text is the number: from_chars stops at the first character it cannot
// use, so "12x" ends at the x and fails the end check. Leading spaces and a plus sign are refused,
// and for an unsigned T a minus sign too.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" fails because "960x2" is
// not a whole number. w may already be overwritten when the height fails, so w and h count only on
// true.
bool ParseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h) && w >= 100 &&
         h >= 100 && w <= 8192 && h <= 8192;
}

}  // namespace

std::string VersionText() { return std::string("brimful ") + BF_VERSION_TEXT + "\n"; }

uint64_t LaunchSeed(const Options& options, uint64_t clockTicks) {
  if (options.seedGiven || options.headless) return options.seed;
  // Spread the clock's low bits over the whole seed; never 0, which reads as "unseeded".
  uint64_t z = clockTicks + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return z ? z : 1;
}

std::string HelpText() {
  return "usage: brimful [options]\n"
         "  --help              show this text\n"
         "  --version           show the game's version\n"
         "  --headless          run without a window: fixed 1/60 s frames, no sound\n"
         "  --frames N          stop after N frames\n"
         "  --seed N            seed of the random generator, 0 to 2^63-1 (default: from\n"
         "                      the clock in a window, 1 with --headless)\n"
         "  --data-dir DIR      where the save and settings live (default\n"
         "                      $XDG_DATA_HOME/brimful or ~/.local/share/brimful)\n"
         "  --screenshot FILE   after the last frame, write it to FILE as PNG\n"
         "  --script FILE       timed pointer events (see docs/script.md)\n"
         "  --window WxH        window size in pixels (default 540x960)\n"
         "  --stats             after the run, print the frame time median, p95 and worst\n"
         "  --draw-every-frame  headless: draw every frame (to time the drawing)\n";
}

ParsedOptions ParseCommandLine(const std::vector<std::string>& args) {
  ParsedOptions r;
  Options& o = r.options;
  // Returns a copy of r, so the caller gets the options read so far together with the error.
  auto fail = [&](std::string msg) {
    r.error = "brimful: " + msg + " (see --help)";
    return r;
  };
  // What the player typed, as they would recognise it, never as the terminal would run it.
  auto shown = [](const std::string& s) { return "'" + ShortEscaped(s, 60) + "'"; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Fresh for each word: the value or the refused option that got() quotes, empty when there was
    // nothing to quote.
    std::string v;
    // The next word, unless it is missing, empty or another option ("--data-dir --headless"
    // would make a folder named "--headless"); a file named so can be given as ./--name.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      if (args[i + 1].rfind("--", 0) == 0) {
        v = args[i + 1];
        return false;
      }
      // Stepping i here keeps the loop from reading the value as an option of its own.
      out = args[++i];
      return true;
    };
    auto got = [&] { return v.empty() ? std::string() : ", got " + shown(v); };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--draw-every-frame") {
      o.drawEveryFrame = true;
    } else if (a == "--frames") {
      // A single dash does not look like an option to value(), so "--frames -5" is parsed as -5
      // and refused by the range check; -1 must not get through, as it means no limit.
      if (!value(v) || !ParseNumber(v, o.frames) || o.frames < 0)
        return fail("--frames needs a number of frames from 0 to " + std::to_string(INT32_MAX) + got());
    } else if (a == "--seed") {
      // Seeds are whole numbers a signed 64-bit value holds, as every tool prints them.
      if (!value(v) || !ParseNumber(v, o.seed) || o.seed > static_cast<uint64_t>(INT64_MAX))
        return fail("--seed needs a whole number from 0 to " + std::to_string(INT64_MAX) + got());
      // Kept apart from the value: --seed 1 equals the default, yet it must switch off the clock.
      o.seedGiven = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return fail("--data-dir needs a directory" + got());
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return fail("--screenshot needs a file name" + got());
    } else if (a == "--script") {
      if (!value(o.scriptPath)) return fail("--script needs a file name" + got());
    } else if (a == "--window") {
      if (!value(v) || !ParseSize(v, o.windowWidth, o.windowHeight))
        return fail("--window needs WIDTHxHEIGHT between 100 and 8192" + got());
    } else {
      return fail("unknown option " + shown(a));
    }
  }
  return r;
}

}  // namespace bf
