/*
 * Checks how Settings::Load turns a settings file into values, and how the data folder is found
 * and made. Most tests write a file, load it through LoadQuiet and then compare three things: the
 * values, the number and wording of the stderr lines, and what now stands on disk. Two outcomes
 * are kept apart throughout: a file that parses stays in place even with bad values in it, while
 * one that cannot be read as an object is moved aside and replaced by defaults. The table of known
 * keys belongs to the Settings class, not to one object, so the keys registered here start with
 * "test." to keep clear of the real ones.
 */
#include "engine/platform/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/platform/paths.h"
#include "tests/platform/temp_dir.h"

namespace bf {
namespace {

using namespace test;

// Loads settings while catching what it says on stderr.
Settings LoadQuiet(const std::string& path, std::string& err) {
  // The capture covers nothing but the load, so err holds just what Load printed. It is replaced
  // on each call, not added to.
  testing::internal::CaptureStderr();
  Settings s = Settings::Load(path);
  err = testing::internal::GetCapturedStderr();
  return s;
}

TEST(Settings, MissingFileIsCreatedWithTheDefaults) {
  TempDir dir;
  std::string path = SettingsPath(dir.path());
  std::string err;
  Settings s = LoadQuiet(path, err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(s.windowWidth(), 540);
  EXPECT_EQ(s.windowHeight(), 960);
  EXPECT_EQ(s.soundDevice(), "");
  // Reads the file on its own, to show that the defaults were written out and not merely held in
  // memory.
  auto written = nlohmann::json::parse(ReadText(path));
  EXPECT_EQ(written["window_width"], 540);
  EXPECT_EQ(written["window_height"], 960);
  EXPECT_EQ(written["sound_device"], "");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file may hold keys: owner only";
}

TEST(Settings, StoredValuesWinAndUnknownKeysAreKeptWithOneWarning) {
  TempDir dir;
  std::string path = SettingsPath(dir.path());
  const std::string text =
      R"({"window_width": 720, "sound_device": "USB Audio", "colour": "blue", "extra": {"a": 1}})";
  WriteText(path, text);
  std::string err;
  Settings s = LoadQuiet(path, err);
  EXPECT_EQ(s.windowWidth(), 720);
  EXPECT_EQ(s.windowHeight(), 960);  // absent: default
  EXPECT_EQ(s.soundDevice(), "USB Audio");
  // Two unknown keys, but one line that names both.
  EXPECT_EQ(CountLines(err), 1) << err;
  EXPECT_NE(err.find("\"colour\""), std::string::npos) << err;
  EXPECT_NE(err.find("\"extra\""), std::string::npos) << err;
  EXPECT_EQ(ReadText(path), text) << "loading never rewrites the operator's file";
  // Unknown keys stay in the file when it is saved again.
  s.Set("window_height", 1280);
  std::string error;
  ASSERT_TRUE(s.Save(error)) << error;
  auto saved = nlohmann::json::parse(ReadText(path));
  EXPECT_EQ(saved["colour"], "blue");
  EXPECT_EQ(saved["extra"]["a"], 1);
  EXPECT_EQ(saved["window_height"], 1280);
}

TEST(Settings, BrokenFileIsKeptAsideAndDefaultsUsed) {
  // The first and third texts are not complete JSON. The array and the string are valid JSON but
  // not an object, and they must be treated as broken all the same.
  for (const std::string bad : {"{\"window_width\": 7", "[540, 960]", "", "\"text\""}) {
    SCOPED_TRACE(bad);
    TempDir dir;
    std::string path = SettingsPath(dir.path());
    WriteText(path, bad);
    std::string err;
    Settings s = LoadQuiet(path, err);
    EXPECT_EQ(CountLines(err), 1) << err;
    ASSERT_NE(s.movedAsideTo(), "");
    EXPECT_EQ(s.movedAsideTo().rfind(path + ".broken-", 0), 0u);
    EXPECT_NE(err.find(s.movedAsideTo()), std::string::npos) << err;
    EXPECT_EQ(ReadText(s.movedAsideTo()), bad);
    EXPECT_EQ(s.windowWidth(), 540);
    // A fresh file with the defaults stands in its place and loads quietly.
    std::string again;
    // Loading once more shows that the replacement is good: if it were not, each start would move
    // another file aside.
    Settings fresh = LoadQuiet(path, again);
    EXPECT_EQ(again, "");
    EXPECT_EQ(fresh.windowWidth(), 540);
  }
}

TEST(Settings, ValuesOfTheWrongTypeOrRangeFallBackToTheDefault) {
  TempDir dir;
  std::string path = SettingsPath(dir.path());
  WriteText(path, R"({"window_width": "wide", "window_height": -5, "sound_device": 3})");
  std::string err;
  Settings s = LoadQuiet(path, err);
  EXPECT_EQ(s.windowWidth(), 540);
  EXPECT_EQ(s.windowHeight(), 960);
  EXPECT_EQ(s.soundDevice(), "");
  // One line per bad value, unlike unknown keys, which share a line.
  EXPECT_EQ(CountLines(err), 3) << err;
  EXPECT_NE(err.find("\"window_height\""), std::string::npos);
  EXPECT_EQ(s.movedAsideTo(), "") << "a file that parses is not broken";
}

TEST(Settings, LaterKeysRegisterWithFamiliesAndSecretsNeverReachTheLog) {
  // A name ending in ".*" registers a whole family, and the last argument marks its values as
  // secret. These registrations outlast the test.
  Settings::Register({"test.ads.*", SettingType::String, "", "ad unit ids", true});
  Settings::Register({"test.ads.fill_rate", SettingType::Number, 0.9, "share of loads that fill"});
  Settings::Register({"test.dev_key", SettingType::String, "builtin-key", "attribution key", true});
  Settings::Register({"test.consent", SettingType::Bool, false, "analytics consent"});
  ASSERT_NE(Settings::Find("test.ads.banner"), nullptr);
  EXPECT_TRUE(Settings::Find("test.ads.banner")->secret);
  EXPECT_FALSE(Settings::Find("test.ads.fill_rate")->secret);  // exact key wins over its family
  // The family prefix includes the dot, so "test.adsx" is not a member of "test.ads.*".
  EXPECT_EQ(Settings::Find("test.adsx"), nullptr);

  TempDir dir;
  std::string path = SettingsPath(dir.path());
  const std::string secret = "0f6c2a44-9d1e-4b7a-8c35-31d2e9a0b7f1";
  // The raw strings are broken off around the secret, so the file holds it as an ordinary quoted
  // value under two keys. The number 12 for the interstitial id has the wrong type on purpose.
  WriteText(path, R"({"test.ads.banner": ")" + secret + R"(", "test.ads.interstitial": 12,
                "test.dev_key": ")" + secret + R"(", "test.consent": true, "test.ads.fill_rate": 0.5})");
  std::string err;
  Settings s = LoadQuiet(path, err);
  EXPECT_EQ(s.GetString("test.ads.banner"), secret);
  EXPECT_EQ(s.GetString("test.ads.interstitial"), "");  // wrong type: the family's default
  EXPECT_EQ(s.GetString("test.dev_key"), secret);
  EXPECT_TRUE(s.GetBool("test.consent"));
  EXPECT_DOUBLE_EQ(s.GetNumber("test.ads.fill_rate"), 0.5);
  EXPECT_EQ(s.ForLog("test.dev_key"), "(hidden)");
  EXPECT_EQ(s.ForLog("test.ads.banner"), "(hidden)");
  EXPECT_EQ(s.ForLog("test.ads.fill_rate"), "0.5");
  EXPECT_EQ(CountLines(err), 1) << err;  // the interstitial id of the wrong type
  EXPECT_EQ(err.find(secret), std::string::npos);

  // A broken file holding a secret: the line names the byte, never the text around it.
  WriteText(path, R"({"test.dev_key": ")" + secret);
  Settings broken = LoadQuiet(path, err);
  EXPECT_EQ(CountLines(err), 1) << err;
  // Looks for the first eight characters only, so a shortened quotation would be caught too.
  EXPECT_EQ(err.find(secret.substr(0, 8)), std::string::npos) << err;
  EXPECT_EQ(broken.GetString("test.dev_key"), "builtin-key");
  // Keys nobody registered take the caller's fallback.
  EXPECT_EQ(broken.GetInt("nobody.knows", 42), 42);
}

// Each of these used to end every start: an uncaught overflow (exit 134) or a stack run out
// (exit 139), with the file left in place for the next start to trip on again.
TEST(Settings, NumbersPastADoubleAndDeepNestingAreKeptAsideLikeAnyBrokenFile) {
  // 1e999 is valid JSON grammar but far past the largest double, about 1.8e308. The nested case
  // has 100001 opening and as many closing brackets, so it is well formed and its depth alone is
  // at fault.
  struct Case {
    std::string text, says;
  } cases[] = {
      {R"({"window_width": 1e999})", "a number too large to read at \"window_width\""},
      {"-1e999", "a number too large to read"},
      {R"({"sound_device": [)" + std::string(100000, '[') + std::string(100001, ']') + "}",
       "nested deeper than 64 levels at \"sound_device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    TempDir dir;
    std::string path = SettingsPath(dir.path());
    WriteText(path, c.text);
    std::string err;
    Settings s = LoadQuiet(path, err);
    EXPECT_EQ(CountLines(err), 1) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // The nested text is some 200,000 characters long, so this bound fails if the message quotes
    // the file or spells out the whole path into it.
    EXPECT_LT(err.size(), 400u) << err;
    ASSERT_NE(s.movedAsideTo(), "");
    EXPECT_EQ(ReadText(s.movedAsideTo()), c.text);
    EXPECT_EQ(s.windowWidth(), 540);
    std::string again;
    LoadQuiet(path, again);
    EXPECT_EQ(again, "") << "the next start finds the fresh defaults";
  }
}

// A link to /dev/zero ate the memory, a FIFO held the start for good, a huge file was read
// whole: each is now refused at once and kept aside (the link itself, not what it names).
TEST(Settings, OnlyARegularFileOfSensibleSizeIsRead) {
  TempDir dir;
  // The huge file holds 2 MiB of text in valid JSON, so it can be refused for its size alone.
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string says;
  } cases[] = {
      {"zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }, "not a regular file"},
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "a folder"},
      {"huge", [](const std::string& p) { WriteText(p, "{\"x\": \"" + std::string(2u << 20, 'y') + "\"}"); },
       "larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir run;
    std::string path = SettingsPath(run.path());
    c.make(path);
    // Should the read block after all, a writer opens the FIFO and lets it go with a failure.
    std::atomic<bool> done{false}, rescued{false};
    // Waits up to 500 * 10 ms = 5 s for the load to finish. If it is still stuck, opening and
    // closing the write end gives a reader blocked on the FIFO an end of file, so the test fails
    // instead of hanging. O_NONBLOCK keeps this open from waiting in turn when nobody reads.
    std::thread guard([&] {
      for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (done) return;
      rescued = true;
      int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    });
    std::string err;
    Settings s = LoadQuiet(path, err);
    // Has to be set before the join, or the guard would sit out its full five seconds and report a
    // rescue that was not needed.
    done = true;
    guard.join();
    EXPECT_FALSE(rescued) << "the read waited on the file";
    EXPECT_EQ(CountLines(err), 1) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_NE(s.movedAsideTo(), "") << err;
    EXPECT_EQ(s.windowWidth(), 540);
    // symlink_status looks at the path itself and not through a link, so a link left in place
    // would fail here.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << "fresh defaults in place";
  }
}

// 80,000 keys took 8 s to read (each key was looked for among all before it) and then
// printed one megabyte-long line listing them.
TEST(Settings, ManyUnknownKeysReadQuicklyAndCostOneShortLine) {
  TempDir dir;
  std::string path = SettingsPath(dir.path());
  std::string text = "{";
  // Writes k0 to k79999, and the line after it adds a second "k7". The expected "79992 more" is
  // 80,000 different unknown keys less the eight named in the message; the repeated key is not
  // counted twice.
  for (int i = 0; i < 80000; ++i) text += "\"k" + std::to_string(i) + "\":0,";
  text += "\"window_width\": 700, \"k7\": \"again\"}";
  WriteText(path, text);
  std::string err;
  Settings s = LoadQuiet(path, err);
  EXPECT_EQ(s.windowWidth(), 700);
  EXPECT_EQ(s.GetString("k7"), "again") << "a repeated key takes the later value";
  EXPECT_EQ(CountLines(err), 1) << err.substr(0, 300);
  EXPECT_LT(err.size(), 600u) << err.substr(0, 300);
  EXPECT_NE(err.find("\"k0\""), std::string::npos) << err;
  EXPECT_NE(err.find("and 79992 more"), std::string::npos) << err;
}

TEST(Paths, DataDirectoryFollowsOverrideThenXdgThenHome) {
  // Copied into strings at once, because setenv may invalidate the pointers that getenv returned.
  // The copies are put back at the end so that later tests see the real environment.
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(ResolveDataDir("/tmp/mine"), "/tmp/mine");
  EXPECT_EQ(ResolveDataDir(), "/data/xdg/brimful");
  // The XDG rules call for an absolute path here; a relative one is treated as if the variable
  // were not set.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(ResolveDataDir(), "/home/player/.local/share/brimful");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(ResolveDataDir(), "/home/player/.local/share/brimful");
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

TEST(Paths, DataDirectoryIsCreatedOrTheReasonGiven) {
  TempDir dir;
  std::string error;
  // Three levels are missing, so the call has to create the parents as well.
  std::string nested = dir / "a/b/brimful";
  EXPECT_TRUE(EnsureDirectory(nested, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(EnsureDirectory(nested, error));  // already there

  WriteText(dir / "file", "x");
  EXPECT_FALSE(EnsureDirectory(dir / "file", error));
  EXPECT_NE(error.find(dir / "file"), std::string::npos) << error;
  // Here an ordinary file stands where a parent folder is needed, so creation itself fails and the
  // message says so.
  EXPECT_FALSE(EnsureDirectory(dir / "file/sub", error));
  EXPECT_NE(error.find("cannot create data directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace bf
