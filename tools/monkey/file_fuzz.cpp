// Bad files through the real loaders. Each case is a valid file with random changes:
// - stage files through ParseStageText; those it takes are played and drawn for ten seconds;
// - catalogue files through LoadCatalogue in a copy of the content folder; those it takes are
//   played by the program itself (BRIMFUL_CONTENT_DIR) with random taps;
// - settings.json through Settings::Load: a broken file is kept whole beside the new one;
// - events.jsonl with junk at its end: the junk stays, and new events are whole lines.
// A loader may refuse a file only with its own error naming the file; anything else thrown,
// a crash, a hang (60 s) or a lost file is a fault.
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/game_app.h"
#include "data/catalogue_loader.h"
#include "engine/platform/ad_sdk_house.h"
#include "engine/platform/attribution.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings.h"
#include "engine/render/render_service.h"
#include "game/stage_file.h"
#include "tests/game/play_scene.h"
#include "tools/monkey/monkey.h"

namespace fs = std::filesystem;
using bf::Json;
using bf::Random;

namespace monkey {
namespace {

// Binary, so that later comparisons hold byte for byte. A file that cannot be opened reads as an
// empty string, which the callers see as changed content or as text that is not JSON.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole file. The stream closes on return, so a loader or a child process started
// next reads the full text, zero bytes and odd line ends included.
void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Range leaves out its upper end, so the draw is 0 to 33: cases 0 to 32, and 33 falls to the
// default. Many values sit just inside or just outside a type's limit, such as 2147483647 and
// 2147483648 around a 32-bit int.
Json WildValue(Random& rng) {
  switch (rng.Range(0, 34)) {
    case 0: return nullptr;
    case 1: return true;
    case 2: return false;
    case 3: return 0;
    case 4: return -1;
    case 5: return 1;
    case 6: return 3;
    case 7: return 4;
    case 8: return -7;
    case 9: return 2147483647;
    case 10: return 2147483648LL;
    case 11: return -2147483649LL;
    case 12: return 9223372036854775807LL;
    case 13: return 18446744073709551615ULL;
    case 14: return 1e30;
    case 15: return -1e30;
    case 16: return 1e308;
    case 17: return 0.5;
    case 18: return -0.5;
    case 19: return 3.9999;
    case 20: return "";
    case 21: return "x";
    case 22: return "-1";
    case 23: return "CUP_001";
    case 24: return "CUP_LEGEND_002";
    case 25: return "#ffffff";
    case 26: return "../../../etc/passwd";
    case 27: return std::string(5000, 'a');
    case 28: return Json::array();
    case 29: return Json::array({1, 2});
    case 30: return Json::object();
    case 31: return Json::object({{"a", 1}});
    case 32: {
      // Ends as the number 1 inside 300 nested arrays, to load whatever walks the document by
      // recursion.
      Json deep = 1;
      for (int i = 0; i < 300; ++i) deep = Json::array({deep});
      return deep;
    }
    default: return 1e-30;
  }
}

// One node of the document and the way to it from its parent. `key` counts when the parent is an
// object, `index` when it is an array, and `parent` is null for the root. The pointers reach into
// the live document, so they hold only until its first change.
struct Place {
  Json* node;
  Json* parent;
  std::string key;
  size_t index;
};

// Lists the node itself, then everything below it, so the result has at least one entry even for a
// bare number.
void Collect(Json& j, Json* parent, const std::string& key, size_t index, std::vector<Place>& out) {
  out.push_back({&j, parent, key, index});
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) Collect(*it, &j, it.key(), 0, out);
  else if (j.is_array())
    for (size_t i = 0; i < j.size(); ++i) Collect(j[i], &j, "", i, out);
}

}  // namespace

// Makes one change at one node, each node being equally likely, the root too. The list of places
// is built afresh on each call because a change can move or destroy the nodes it points to.
void MutateJson(Json& doc, Random& rng) {
  std::vector<Place> places;
  Collect(doc, nullptr, "", 0, places);
  const Place p = places[rng.Range(0, static_cast<int>(places.size()))];
  Json& n = *p.node;
  switch (rng.Range(0, 8)) {
    case 0:
    case 1:
    case 2: n = WildValue(rng); break;
    case 3:  // away with it
      // `n` is gone after either erase and must not be touched again. The root has no parent to be
      // taken from, so it gets a wild value instead.
      if (p.parent && p.parent->is_object()) p.parent->erase(p.key);
      else if (p.parent && p.parent->is_array()) p.parent->erase(p.index);
      else n = WildValue(rng);
      break;
    case 4:  // a stray member, or a stray item
      if (n.is_object()) n["stray" + std::to_string(rng.Range(0, 9))] = WildValue(rng);
      else if (n.is_array()) n.push_back(WildValue(rng));
      else n = WildValue(rng);
      break;
    case 5:  // a number pushed about
      if (n.is_number()) {
        const double k[] = {-1, 1000, 1e6, 1e-6, 0};
        // Going through double also changes the type: an integer 3 times 1000 is written back as
        // 3000.0, so a loader that wants whole numbers is tried as well.
        n = n.get<double>() * k[rng.Range(0, 5)];
      } else if (n.is_string()) {
        std::string s = n.get<std::string>();
        // One byte becomes a printable ASCII character, 32 to 126. In a longer UTF-8 sequence this
        // can leave invalid text, which the dump in MutateText has to cope with.
        if (!s.empty()) s[rng.Range(0, static_cast<int>(s.size()))] = static_cast<char>(rng.Range(32, 127));
        n = s;
      } else {
        n = WildValue(rng);
      }
      break;
    case 6:  // a list emptied, or one item many times over
      if (n.is_array() && !n.empty()) {
        // An even chance of each: the list is emptied, or its first item is added 200 times, so 3
        // items become 203.
        if (rng.Range(0, 2)) n = Json::array();
        else {
          Json item = n[0];
          for (int i = 0; i < 200; ++i) n.push_back(item);
        }
      } else if (n.is_object()) {
        n = Json::object();
      } else {
        n = WildValue(rng);
      }
      break;
    default:  // a member under another name
      if (p.parent && p.parent->is_object() && !p.key.empty()) {
        // Copied before the erase below, which destroys the node `n` refers to.
        Json v = n;
        std::string key = p.key;
        // Flipping this bit swaps the case of an ASCII letter, so "coins" may become "cOins": a
        // near miss that a loader should see as one member absent and another unknown.
        key[rng.Range(0, static_cast<int>(key.size()))] ^= 0x20;
        p.parent->erase(p.key);
        (*p.parent)[key] = v;
      } else {
        n = WildValue(rng);
      }
  }
}

// Works in two layers: one to three changes to the parsed document, then perhaps damage to the
// written bytes. Text that is not JSON skips the first layer. The result may be valid, broken or
// empty.
std::string MutateText(const std::string& text, Random& rng) {
  std::string out = text;
  Json doc = Json::parse(text, nullptr, false);
  if (!doc.is_discarded()) {
    const int changes = rng.Range(1, 4);
    for (int i = 0; i < changes; ++i) MutateJson(doc, rng);
    // Compact or indented by two, at even odds. The replace handler is needed because a changed
    // byte may have left invalid UTF-8, on which a plain dump would throw.
    out = doc.dump(rng.Range(0, 2) ? -1 : 2, ' ', false, Json::error_handler_t::replace);
  }
  // Out of 100: 0 to 9 cut the text, 10 to 15 change a byte, 16 to 19 insert junk, 20 and 21 put a
  // byte order mark in front, 22 empties it, and the other 77 leave it alone. Empty text cannot be
  // cut or changed, so for it 0 to 15 also end at the junk, whose length is given outright because
  // it holds a zero byte.
  const int c = rng.Range(0, 100);
  if (c < 10 && !out.empty()) out.resize(rng.Range(0, static_cast<int>(out.size())));  // cut short
  else if (c < 16 && !out.empty()) out[rng.Range(0, static_cast<int>(out.size()))] = static_cast<char>(rng.Range(0, 256));
  else if (c < 20) out.insert(rng.Range(0, static_cast<int>(out.size()) + 1), std::string("\xff\xfe\x00{[\"", 6));
  else if (c < 22) out = "\xef\xbb\xbf" + out;
  else if (c < 23) out.clear();
  return out;
}

namespace {

struct Fuzz {
  // One generator runs through all the cases, so each case depends on the draws before it. To meet
  // case 50 again, run the same seed from the start.
  Random rng;
  // FuzzFiles fills the members from `rng` to `verbose` by position, so their order matters. An
  // empty `program` turns off the runs of the real program.
  std::string program, keepDir;
  bool verbose = false;
  int faults = 0, refused = 0, taken = 0;
  fs::path work;
  std::string content;

  // The number in the file name is shared by all kinds and grows with each fault, so two faults of
  // one run do not overwrite each other. One case may report several.
  void Fault(const std::string& kind, const std::string& input, const std::string& what) {
    const fs::path keep = fs::path(keepDir) / (kind + "-fault-" + std::to_string(faults) + ".txt");
    WriteAll(keep, input);
    std::printf("FAULT %s: %s\n  input kept as %s\n", kind.c_str(), what.c_str(), keep.c_str());
    // Flushed at once, since a later crash, or the _exit in OnAlarm, would drop what is still
    // buffered.
    std::fflush(stdout);
    ++faults;
  }

  // What is about to run, so a crash or a hang leaves it behind.
  void Current(const std::string& kind, const std::string& input) {
    WriteAll(fs::path(keepDir) / "current-case.txt", kind + "\n" + input);
  }

  // A stage the loader took: played with taps on its objects and drawn now and then.
  void PlayStage(const bf::StageDef& def) {
    std::vector<bf::StageDef> defs{def};
    bf::PlayScene p(defs);
    bf::Canvas canvas(270, 480);
    bf::RenderService& render = p.scene->GetService<bf::RenderService>();
    p.Frames(1);
    p.gc().SetStage(0);
    p.gc().GameStart();
    for (int f = 0; f < 600; ++f) {
      // Taps come at f = 39, 79 and so on up to 599, 15 in all, each on the place where a random
      // object was defined, even if it has moved since. A stage with no objects just runs.
      if (f % 40 == 39 && !def.objects.empty()) {
        const bf::StageObjectDef& o = def.objects[rng.Range(0, static_cast<int>(def.objects.size()))];
        p.Press(o.position);
        p.Frames(2);
        p.Lift(o.position);
      }
      p.Frames(1);
      if (f % 10 == 0) render.Render(canvas);
    }
  }

  // Draws on whichever of stages 001 to 010 exist; at least one must.
  void StageCase() {
    std::vector<fs::path> files;
    for (int i = 1; i <= 10; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%03d.json", i);
      if (fs::exists(fs::path(content) / "stages" / name)) files.push_back(fs::path(content) / "stages" / name);
    }
    const fs::path base = files[rng.Range(0, static_cast<int>(files.size()))];
    const std::string text = MutateText(ReadAll(base), rng);
    // The name handed to the loader, which its refusal has to begin with, as in "stages/003.json:
    // ".
    const std::string file = "stages/" + base.filename().string();
    Current("stage", text);
    bf::StageDef def;
    try {
      def = bf::ParseStageText(text, file, 0);
    } catch (const bf::StageFileError& e) {
      ++refused;
      if (std::string(e.what()).rfind(file + ": ", 0) != 0) Fault("stage", text, std::string("message names no file: ") + e.what());
      if (verbose) std::printf("  refused: %s\n", e.what());
      return;
    } catch (const std::exception& e) {
      Fault("stage", text, std::string("the loader threw its own error: ") + e.what());
      return;
    }
    // Counted before play, so a stage that loads and then fails in play is both taken and a fault.
    ++taken;
    try {
      PlayStage(def);
    } catch (const std::exception& e) {
      Fault("stage", text, std::string("play threw: ") + e.what());
    }
  }

  // The copy of the content folder: catalogue files copied, art and stages shared.
  fs::path ContentCopy() {
    // The folder and its links are made once, but the catalogue files are copied over on each
    // call, which undoes the damage of the case before. Without that, broken files would pile up
    // and a refusal could name the wrong one.
    const fs::path copy = work / "content";
    if (!fs::exists(copy)) {
      fs::create_directories(copy / "catalogue");
      // Made absolute because a relative link target would be looked up from the link's own
      // folder.
      fs::create_directory_symlink(fs::absolute(fs::path(content) / "art"), copy / "art");
      fs::create_directory_symlink(fs::absolute(fs::path(content) / "stages"), copy / "stages");
    }
    for (const auto& e : fs::directory_iterator(fs::path(content) / "catalogue"))
      fs::copy_file(e.path(), copy / "catalogue" / e.path().filename(), fs::copy_options::overwrite_existing);
    return copy;
  }

  // The program itself over `contentDir`, a few seconds of random taps; its exit code.
  int RunProgram(const fs::path& contentDir, const fs::path& dataDir, std::string& err) {
    const fs::path script = work / "taps.txt";
    std::string lines;
    // The last tap falls at frame 399 at the latest and the program runs for 420, so the final
    // taps have time to take effect.
    for (int f = 5; f < 400; f += rng.Range(3, 25))
      lines += std::to_string(f) + " tap " + std::to_string(rng.Range(0, 540)) + " " + std::to_string(rng.Range(0, 960)) + "\n";
    WriteAll(script, lines);
    const fs::path errFile = work / "stderr.txt";
    // Started straight, no shell between: the paths go in as they are.
    std::vector<std::string> args = {"timeout", "60", program, "--headless", "--frames", "420",
                                     "--screenshot", (work / "shot.png").string(), "--data-dir", dataDir.string(),
                                     "--script", script.string()};
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
    // The same goes for `contentVar` below.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string contentVar = "BRIMFUL_CONTENT_DIR=" + contentDir.string();
    std::vector<char*> env;
    // An inherited value is left out, so the child sees exactly one BRIMFUL_CONTENT_DIR.
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("BRIMFUL_CONTENT_DIR=", 0) != 0) env.push_back(*e);
    env.push_back(contentVar.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, hence strerror(rc) below.
    const int rc = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      err = std::string("could not start the program: ") + std::strerror(rc);
      return 127;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    err = ReadAll(errFile);
    // Follows the shell's habit: death by signal 11 comes back as 139, so a crash is nonzero like
    // any other failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void CatalogueCase() {
    const fs::path copy = ContentCopy();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(copy / "catalogue"))
      if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is not fixed; sorting lets the same draw pick the same file on another
    // machine.
    std::sort(files.begin(), files.end());
    const fs::path target = files[rng.Range(0, static_cast<int>(files.size()))];
    const std::string text = MutateText(ReadAll(target), rng);
    WriteAll(target, text);
    const std::string kind = "catalogue-" + target.stem().string();
    Current(kind, text);
    try {
      bf::LoadCatalogue(copy.string());
    } catch (const bf::CatalogueError& e) {
      ++refused;
      // A file that leans on the broken one may be the one refused, if it says which it needs.
      const std::string what = e.what();
      const bool namesTarget = what.rfind(target.string() + ": ", 0) == 0;
      const bool namesLeaner = what.rfind((copy / "catalogue").string(), 0) == 0 &&
                               what.find(target.filename().string()) != std::string::npos;
      if (!namesTarget && !namesLeaner) Fault(kind, text, "message names another file: " + what);
      if (verbose) std::printf("  refused: %s\n", e.what());
      return;
    } catch (const std::exception& e) {
      Fault(kind, text, std::string("the loader threw its own error: ") + e.what());
      return;
    }
    ++taken;
    if (program.empty()) return;
    const fs::path data = work / "data";
    // Cleared so that nothing saved by an earlier case can affect this run.
    fs::remove_all(data);
    std::string err;
    const int code = RunProgram(copy, data, err);
    if (code != 0) Fault(kind, text, "the program over a catalogue its loader took ended with " + std::to_string(code) + ": " + err.substr(0, 300));
  }

  void SettingsCase() {
    const fs::path dir = work / "settings";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = bf::SettingsPath(dir.string());
    // Taken once, from the file Load writes when the folder holds none, then reused as the valid
    // text that each case damages.
    static std::string defaults;
    if (defaults.empty()) {
      bf::Settings::Load(path.string());
      defaults = ReadAll(path);
      fs::remove(path);
    }
    const std::string text = MutateText(defaults, rng);
    WriteAll(path, text);
    Current("settings", text);
    // Outside any try: settings have no refusal by exception, so a throw here reaches FuzzFiles
    // and is reported as uncaught.
    bf::Settings s = bf::Settings::Load(path.string());
    const Json now = Json::parse(ReadAll(path), nullptr, false);
    if (!s.movedAsideTo().empty()) {
      ++refused;
      if (ReadAll(s.movedAsideTo()) != text) Fault("settings", text, "the broken file was not kept as it was");
      if (!now.is_object()) Fault("settings", text, "no new settings.json after a broken one");
    } else {
      ++taken;
      if (ReadAll(path) != text) Fault("settings", text, "a file the loader took was changed");
    }
    // Holds for both outcomes: whatever number the file gave, the window size must come out
    // between 120 and 16384.
    const int w = s.windowWidth(), h = s.windowHeight();
    if (w < 120 || w > 16384 || h < 120 || h > 16384)
      Fault("settings", text, "window size " + std::to_string(w) + "x" + std::to_string(h));
    const bf::HouseAdConfig ads = bf::HouseAdConfig::FromSettings(s, 1);
    if (ads.fillPercent < 0 || ads.fillPercent > 100 || ads.loadDelayMs < 0 || ads.rewardedSeconds < 0)
      Fault("settings", text, "ad settings out of range");
    // One case in 20. Without a program the draw is skipped too, so the same seed gives other
    // cases with and without one.
    if (!program.empty() && rng.Range(0, 20) == 0) {
      // Now and then the program itself over these settings.
      const fs::path data = work / "data";
      fs::remove_all(data);
      fs::create_directories(data);
      // The damaged text again, not the file at `path`, which Load may have replaced by now.
      WriteAll(bf::SettingsPath(data.string()), text);
      std::string err;
      const int code = RunProgram(content, data, err);
      if (code != 0) Fault("settings", text, "the program ended with " + std::to_string(code) + ": " + err.substr(0, 300));
    }
  }

  void EventsCase() {
    const fs::path path = work / "events.jsonl";
    std::string before;
    const int lines = rng.Range(0, 4);
    for (int i = 0; i < lines; ++i) before += bf::AttributionLine(std::chrono::system_clock::now(), "Old", {{"n", std::to_string(i)}}) + "\n";
    std::string junk = MutateText(bf::AttributionLine(std::chrono::system_clock::now(), "Torn", {}), rng);
    // Half the time cut anywhere from nothing to full length, like a line whose writing was
    // interrupted. No newline follows it, so the new events meet an unfinished line.
    if (rng.Range(0, 2)) junk = junk.substr(0, rng.Range(0, static_cast<int>(junk.size()) + 1));
    before += junk;
    WriteAll(path, before);
    Current("events", before);
    bf::FileAttributionSdk sdk(path.string());
    sdk.SendEvent("Playtime", {{"minutes", "1"}});
    sdk.SendEvent("Playtime", {{"minutes", "2"}});
    const std::string after = ReadAll(path);
    // The old content must be an exact prefix of the new, torn tail included.
    if (after.compare(0, before.size(), before) != 0) Fault("events", before, "what was in events.jsonl changed");
    std::istringstream in(after.substr(before.size()));
    std::string line;
    std::vector<std::string> added;
    // Empty lines are passed over, so a newline that closes the torn tail is not taken for an
    // event.
    while (std::getline(in, line))
      if (!line.empty()) added.push_back(line);
    if (added.size() != 2 || !Json::accept(added[0]) || !Json::accept(added[1]))
      Fault("events", before, "the new events are not two whole lines");
    ++taken;
  }
};

Fuzz* g_fuzz = nullptr;

// Runs as a signal handler, possibly in the middle of an allocation or a print, so it keeps to
// write and _exit, which are allowed there. It ends the whole run, not just the case; status 3
// sets a hang apart from the 1 that main returns for faults.
void OnAlarm(int) {
  const char msg[] = "FAULT: a case ran for more than 60 s (kept as current-case.txt)\n";
  (void)!write(2, msg, sizeof msg - 1);
  _exit(3);
}

}  // namespace

// Runs the cases one after another in this process and returns the number of faults. A thrown
// exception costs one case; a crash or a hang ends the run and leaves current-case.txt to tell
// which input did it.
int FuzzFiles(uint64_t seed, int cases, const std::string& program, const std::string& keepDir, bool verbose) {
  Fuzz f{Random(seed), program, keepDir, verbose};
  f.content = bf::DefaultContentDir();
  f.work = fs::path(keepDir) / "work";
  fs::create_directories(f.work);
  bf::RegisterGameSettings();
  g_fuzz = &f;
  std::signal(SIGALRM, OnAlarm);
  int counts[4] = {};
  for (int i = 0; i < cases; ++i) {
    // Each call replaces the alarm still pending, so every case gets its own 60 seconds, program
    // run included.
    alarm(60);
    // Of ten draws, four go to stages, three to catalogues, two to settings and one to events. A
    // count goes up only after its case returns, so cases that threw are missing from the four
    // sums.
    const int kind = f.rng.Range(0, 10);
    try {
      if (kind < 4) f.StageCase(), ++counts[0];
      else if (kind < 7) f.CatalogueCase(), ++counts[1];
      else if (kind < 9) f.SettingsCase(), ++counts[2];
      else f.EventsCase(), ++counts[3];
    } catch (const std::exception& e) {
      // The input is not known here, so the kept file is empty; current-case.txt still holds it
      // until the next case writes its own.
      f.Fault("case", "", std::string("uncaught: ") + e.what());
    }
  }
  // Cancels the last alarm, which could otherwise go off in the caller while it clears up.
  alarm(0);
  std::printf("%d file cases (%d stage, %d catalogue, %d settings, %d events): %d refused with a message, %d taken, %d faults\n",
              cases, counts[0], counts[1], counts[2], counts[3], f.refused, f.taken, f.faults);
  return f.faults;
}

}  // namespace monkey
