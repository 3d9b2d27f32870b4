#include "app/script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "engine/platform/short_text.h"

namespace bf {

namespace {

// About 190 days of play: later is surely a typo, and it leaves room for a tap's lift and
// the frames a run plays after its last event.
constexpr long kLastScriptFrame = 1'000'000'000;

// "120" is frame 120; "2s" or "2.5s" is the first frame at that game time.
bool ParseTime(const std::string& s, long& frame) {
  try {
    size_t used = 0;
    if (!s.empty() && s.back() == 's') {
      double t = std::stod(s.substr(0, s.size() - 1), &used);
      // Written so that nan and inf fail too.
      if (used != s.size() - 1 || !(t >= 0 && t * 60.0 <= kLastScriptFrame)) return false;
      frame = std::max(1L, static_cast<long>(std::ceil(t * 60.0 - 1e-9)));
      return true;
    }
    long f = std::stol(s, &used);
    if (used != s.size() || f < 1 || f > kLastScriptFrame) return false;
    frame = f;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool ParseScript(const std::string& text, Script& out, std::string& error) {
  out.events.clear();
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string when, verb;
    if (!(in >> when)) continue;  // blank or comment
    auto bad = [&](const std::string& what) {
      error = "line " + std::to_string(n) + ": " + what;
      return false;
    };
    ScriptEvent e;
    if (!ParseTime(when, e.frame)) return bad("'" + ShortEscaped(when, 40) + "' is not a frame number or a time like 1.5s");
    if (!(in >> verb)) return bad("missing an action (tap, down, move, up, back, key)");
    if (verb.size() > 6 && verb.compare(verb.size() - 6, 6, "-world") == 0) {
      e.world = true;
      verb.resize(verb.size() - 6);
    }
    if (verb == "back") {
      e.kind = ScriptEvent::Back;
      out.events.push_back(e);
    } else if (verb == "key") {
      if (!(in >> e.key)) return bad("key needs a key name such as space");
      for (char& c : e.key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      e.kind = ScriptEvent::Key;
      out.events.push_back(e);
    } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
      float x, y;
      if (!(in >> x >> y) || !std::isfinite(x) || !std::isfinite(y)) return bad(ShortEscaped(verb, 40) + " needs two numbers x y");
      e.position = {x, y};
      if (verb == "tap") {
        // Down, held for two frames, up where it went down.
        e.kind = ScriptEvent::Down;
        out.events.push_back(e);
        e.kind = ScriptEvent::Up;
        e.frame += 2;
      } else {
        e.kind = verb == "down" ? ScriptEvent::Down : verb == "move" ? ScriptEvent::Move : ScriptEvent::Up;
      }
      out.events.push_back(e);
    } else {
      return bad("unknown action '" + ShortEscaped(verb, 40) + "'");
    }
    std::string extra;
    if (in >> extra) return bad("unexpected '" + ShortEscaped(extra, 40) + "' at the end");
  }
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}

}  // namespace bf
