/*
 * Feeds argument lists, clock readings, display settings and script text to the start-up helpers
 * and compares what comes back; no scene is built here. ParseCommandLine answers with an error
 * text and options, an empty text meaning the arguments were accepted, and LaunchSeed turns those
 * options and a clock reading into a seed. ParseScript returns false and fills the error string,
 * or returns true with the events ordered by frame. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/script.h"

namespace bf {
namespace {

TEST(CommandLine, ReadsEveryOption) {
  auto r = ParseCommandLine({"--headless", "--frames", "60", "--seed", "7", "--data-dir", "/tmp/x",
                             "--screenshot", "out.png", "--script", "s.txt", "--window", "720x1280",
                             "--stats", "--draw-every-frame"});
  // Stops here on a refusal, since the values below would then say nothing about each option.
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.stats);
  EXPECT_TRUE(r.options.drawEveryFrame);
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 60);
  EXPECT_EQ(r.options.seed, 7u);
  EXPECT_EQ(r.options.dataDir, "/tmp/x");
  EXPECT_EQ(r.options.screenshot, "out.png");
  EXPECT_EQ(r.options.scriptPath, "s.txt");
  EXPECT_EQ(r.options.windowWidth, 720);
  EXPECT_EQ(r.options.windowHeight, 1280);
}

// A window draws afresh each launch; headless runs and a given --seed repeat.
TEST(CommandLine, LaunchSeedComesFromTheClockOnlyInAWindowWithoutSeed) {
  auto opts = [](std::vector<std::string> args) { return ParseCommandLine(args).options; };
  const Options window = opts({});
  EXPECT_FALSE(window.seedGiven);
  const uint64_t a = LaunchSeed(window, 1000), b = LaunchSeed(window, 1001);
  EXPECT_NE(a, b) << "two launches a tick apart draw differently";
  // A window without --seed must not fall back on the seed already sitting in its options.
  EXPECT_NE(a, window.seed);
  EXPECT_EQ(LaunchSeed(window, 1000), a) << "the same clock gives the same seed";
  EXPECT_NE(LaunchSeed(window, 0), 0u);

  // The last row matters most: 1 is also what a headless run gets without --seed, so a given seed
  // has to be recognised by seedGiven and not by differing from that value.
  const struct {
    std::vector<std::string> args;
    uint64_t seed;
  } fixed[] = {{{"--headless"}, 1}, {{"--headless", "--seed", "9"}, 9}, {{"--seed", "9"}, 9}, {{"--seed", "1"}, 1}};
  for (const auto& c : fixed)
    for (uint64_t clock : {0ull, 12345ull, 987654321987ull})
      EXPECT_EQ(LaunchSeed(opts(c.args), clock), c.seed) << c.args.size() << " args, clock " << clock;
}

TEST(Window, OnlyASeenDriverOpensUnlessTheUserChoseOne) {
  // `chosen` is the driver the user asked for, `opened` the one that came up, empty while none
  // has. A display that is set but ends in "offscreen" or "dummy" counts as unseen, yet the same
  // drivers pass when chosen by the user, even with no display at all.
  const struct {
    const char *chosen, *display, *wayland, *opened;
    bool unseen;
  } cases[] = {
      {"", "", "", "", true},            // nothing to show on: refused before SDL starts
      {"", ":0", "", "", false},         {"", "", "wayland-0", "", false},
      {"", ":0", "", "x11", false},      {"", ":0", "", "offscreen", true},
      {"", ":0", "", "dummy", true},     {"dummy", "", "", "", false},
      {"offscreen", "", "", "offscreen", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnseenWindowReason(c.chosen, c.display, c.wayland, c.opened).empty(), !c.unseen)
        << "chosen '" << c.chosen << "' display '" << c.display << "' opened '" << c.opened << "'";
}

TEST(CommandLine, WrongOptionsGiveOneLine) {
  // Covers unknown names, missing values, values of the wrong form, a stray word, and "10x10",
  // which is well formed but still refused as a size.
  const std::vector<std::vector<std::string>> bad = {
      {"--fly"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-3"}, {"--seed", "1.5"},
      {"--window", "540"}, {"--window", "10x10"}, {"--screenshot"}, {"--data-dir"}, {"extra"}};
  for (const auto& args : bad) {
    auto r = ParseCommandLine(args);
    EXPECT_NE(r.error, "") << args[0];
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

// "--data-dir --headless" made a folder named "--headless"; "--seed -1" was refused while
// 2^63 was taken; values reached the terminal raw, however long and whatever they held.
TEST(CommandLine, ValuesAreCheckedAndEchoedShortAndEscaped) {
  struct Case {
    std::vector<std::string> args;
    // Otherwise a part of the message, so a row can check only the range or only the echoed value.
    std::string says;  // empty: accepted
  } cases[] = {
      {{"--data-dir", "--headless"}, "--data-dir needs a directory, got '--headless'"},
      {{"--script", "--frames", "5"}, "--script needs a file name, got '--frames'"},
      {{"--screenshot", "--seed"}, "--screenshot needs a file name, got '--seed'"},
      {{"--data-dir", "./--headless"}, ""},
      {{"--seed", "-1"}, "--seed needs a whole number from 0 to 9223372036854775807, got '-1'"},
      {{"--seed", "9223372036854775808"}, "from 0 to 9223372036854775807, got '9223372036854775808'"},
      {{"--seed", "9223372036854775807"}, ""},
      {{"--seed", "0"}, ""},
      {{"--frames", "99999999999"}, "--frames needs a number of frames from 0 to 2147483647, got '99999999999'"},
      {{"--window", "1\n2"}, "got '1\\x0a2'"},
      {{"--fly\x1b[2J"}, "unknown option '--fly\\x1b[2J'"},
      {{"--frames", std::string(100000, '9')}, "got '" + std::string(60, '9') + "...'"},
  };
  for (const Case& c : cases) {
    auto r = ParseCommandLine(c.args);
    SCOPED_TRACE(c.args[0]);
    if (c.says.empty()) {
      EXPECT_EQ(r.error, "");
      continue;
    }
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\x1b'), std::string::npos) << r.error;
    // The row with 100000 digits is what tests this: the echo stops after 60 characters and "...",
    // so the length of the input cannot reach the message.
    EXPECT_LT(r.error.size(), 200u);
  }
  // Checks the value as well as the acceptance: 2^63 - 1 has no exact double, so a parser going
  // through one would give 9223372036854775808.
  EXPECT_EQ(ParseCommandLine({"--seed", "9223372036854775807"}).options.seed, 9223372036854775807u);
}

TEST(Script, ParsesActionsTimesAndWorldPoints) {
  Script s;
  std::string err;
  ASSERT_TRUE(ParseScript("# plan\n10 down 100 200\n12 move 110 210  # drag\n1s up 110 210\n"
                          "30 tap-world 0.5 -2\n\n40 back\n",
                          s, err))
      << err;
  // Five lines give six events, because a tap becomes a Down and an Up; the comments and the blank
  // line add none.
  ASSERT_EQ(s.events.size(), 6u);
  EXPECT_EQ(s.events[0].kind, ScriptEvent::Down);
  EXPECT_EQ(s.events[0].frame, 10);
  EXPECT_EQ(s.events[1].kind, ScriptEvent::Move);
  // The tap at 30 comes before the up at 60 once sorted by frame.
  EXPECT_EQ(s.events[2].frame, 30);
  EXPECT_TRUE(s.events[2].world);
  EXPECT_EQ(s.events[2].position, (Vec2{0.5f, -2}));
  EXPECT_EQ(s.events[3].kind, ScriptEvent::Up);
  EXPECT_EQ(s.events[3].frame, 32) << "a tap lifts two frames later";
  EXPECT_EQ(s.events[4].frame, 40);
  EXPECT_EQ(s.events[4].kind, ScriptEvent::Back);
  EXPECT_EQ(s.events[5].frame, 60) << "1s is frame 60";
  EXPECT_EQ(s.LastFrame(), 60);

  // The last frame a script may name, by number or by time, still lifts its tap.
  for (const char* last : {"1000000000 tap 1 2", "16666666.66s tap 1 2"}) {
    ASSERT_TRUE(ParseScript(last, s, err)) << last << " -> " << err;
    // 16666666.66 s is 999999999.6 frames, rounded to 1000000000 like the first text; the lift two
    // frames later makes 1000000002.
    EXPECT_EQ(s.LastFrame(), 1000000002) << last;
  }
}

TEST(Script, BadLinesNameTheirLine) {
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"x tap 1 2", "line 1:"},       {"10 jump 1 2", "unknown action"},
      {"10 tap 1", "two numbers"},    {"\n\n10 tap 1 2 3", "line 3:"},
      {"0 tap 1 2", "frame number"},  {"10", "missing an action"},
      // Times and frames past any run, or not numbers at all.
      {"nans tap 1 2", "frame number"},      {"infs tap 1 2", "frame number"},
      {"1e308s tap 1 2", "frame number"},    {"9223372036854775807 tap 1 2", "frame number"},
      {"1000000001 down 1 2", "frame number"},
  };
  for (auto& [text, want] : bad) {
    Script s;
    std::string err;
    EXPECT_FALSE(ParseScript(text, s, err)) << text;
    EXPECT_NE(err.find(want), std::string::npos) << text << " -> " << err;
  }
}

}  // namespace
}  // namespace bf
