// events.jsonl: one JSON line per event, appended, never corrupting what is there, and a
// failed write that costs one stderr line and nothing else.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/attribution.h"
#include "engine/platform/settings.h"
#include "temp_dir.h"

namespace bf::test {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono;

// Newlines are dropped and a closing one adds no empty entry: "a\nb\n" gives two lines. The counts
// below would still notice a blank line in the middle.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

// 2026-11-01T12:00:00.250Z, then a second later each call.
FileAttributionSdk::Clock StepClock() {
  // The time sits behind a shared pointer so that copies of the clock step one common time, and so
  // that the lambda can change it without being mutable.
  auto t = std::make_shared<system_clock::time_point>(sys_days{2026y / 11 / 1} + 12h + 250ms);
  return [t] {
    // Read before stepping: the first call gives 12:00:00.250 and the second 12:00:01.250.
    auto now = *t;
    *t += 1s;
    return now;
  };
}

TEST(AttributionFile, EachEventIsOneJsonLineWithTimeNameAndParameters) {
  TempDir dir;
  const std::string path = AttributionEventsPath(dir.path());
  EXPECT_EQ(path, dir / "events.jsonl");
  FileAttributionSdk sdk(path, StepClock());
  sdk.SendEvent("APP_START");
  sdk.SendEvent("Stageresult", {{"stagecode", "4"}, {"result", "success"}});
  sdk.SendEvent("ShowAD", {{"RewardAds", "Say \"hi\"\n\t\\ ok"}});

  const std::string text = ReadText(path);
  ASSERT_EQ(text.back(), '\n');
  auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 3u);
  Json first = Json::parse(lines[0]);
  // This compares raw text, so key order counts too; ordered_json keeps the order it read. An
  // event without parameters must still carry an empty object, not null or a missing key.
  EXPECT_EQ(first.dump(), R"({"time":"2026-11-01T12:00:00.250Z","name":"APP_START","parameters":{}})");
  Json second = Json::parse(lines[1]);
  EXPECT_EQ(second["time"], "2026-11-01T12:00:01.250Z");
  EXPECT_EQ(second["name"], "Stageresult");
  EXPECT_EQ(second["parameters"], Json({{"stagecode", "4"}, {"result", "success"}}));
  // The newline inside the value has to be escaped in the file. Written raw, it would split the
  // event in two and the count of three lines above would fail.
  EXPECT_EQ(Json::parse(lines[2])["parameters"]["RewardAds"], "Say \"hi\"\n\t\\ ok");

  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "events are the player's own";
}

TEST(AttributionFile, NewEventsAppendAndLeaveEarlierLinesAlone) {
  TempDir dir;
  const std::string path = dir / "events.jsonl";
  const std::string earlier = R"({"time":"2026-01-01T00:00:00.000Z","name":"Old","parameters":{}})" "\n";
  WriteText(path, earlier);
  // Two writers in turn on one path, like two runs of the game. Each has a fresh clock, so both
  // events carry the same time and only the minutes differ.
  FileAttributionSdk(path, StepClock()).SendEvent("Playtime", {{"minutes", "1"}});
  FileAttributionSdk(path, StepClock()).SendEvent("Playtime", {{"minutes", "2"}});
  const std::string text = ReadText(path);
  EXPECT_EQ(text.substr(0, earlier.size()), earlier);
  auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Json::parse(lines[2])["parameters"]["minutes"], "2");
}

TEST(AttributionFile, ATornLastLineIsClosedOffBeforeTheNextEvent) {
  TempDir dir;
  const std::string path = dir / "events.jsonl";
  const std::string good = R"({"time":"2026-01-01T00:00:00.000Z","name":"Old","parameters":{}})" "\n";
  const std::string torn = R"({"time":"2026-01-01T00:00:01.000Z","name":"Pla)";
  // No newline follows the torn part, as when a write stops halfway. An event appended straight
  // after it would join the fragment and be unreadable as well.
  WriteText(path, good + torn);
  FileAttributionSdk sdk(path, StepClock());
  sdk.SendEvent("Playtime", {{"minutes", "3"}});
  sdk.SendEvent("Playtime", {{"minutes", "5"}});

  auto lines = Lines(ReadText(path));
  // The good line, the torn one and two events. A fifth line would mean a newline was added again
  // before the second event, when the file already ended in one.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], torn) << "the broken line is kept as it was";
  int parsed = 0;
  for (const auto& line : lines) parsed += Json::accept(line) ? 1 : 0;
  EXPECT_EQ(parsed, 3) << "every line but the torn one parses";
  EXPECT_EQ(Json::parse(lines[2])["parameters"]["minutes"], "3");
  EXPECT_EQ(Json::parse(lines[3])["parameters"]["minutes"], "5");
}

TEST(AttributionFile, TextThatIsNotUtf8StillMakesAJsonLine) {
  TempDir dir;
  FileAttributionSdk sdk(dir / "events.jsonl", StepClock());
  // The bytes ff and fe occur nowhere in UTF-8, and the JSON library's dump throws on such text by
  // default. What replaces them is left open: only valid JSON and the readable part are checked.
  sdk.SendEvent("System", {{"deviceName", std::string("Box \xff\xfe 9")}});
  auto lines = Lines(ReadText(dir / "events.jsonl"));
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(Json::accept(lines[0]));
  EXPECT_NE(Json::parse(lines[0])["parameters"]["deviceName"].get<std::string>().find("Box"), std::string::npos);
}

TEST(AttributionFile, AFailedWriteIsOneLineOnStderrAndTheGameGoesOn) {
  TempDir dir;
  FileAttributionSdk sdk(dir / "gone/events.jsonl", StepClock());  // no such folder
  sdk.SetDevKey("dk-SECRET-1234");
  sdk.Start("dk-SECRET-1234", "SocialControl");
  // Capture starts after the key has been handed over twice, so only the failing event's output is
  // counted. It must name the event but not the key.
  testing::internal::CaptureStderr();
  sdk.SendEvent("Playtime", {{"minutes", "1"}});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sdk.failedWrites(), 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("Playtime"), std::string::npos);
  EXPECT_EQ(err.find("SECRET"), std::string::npos);
}

// A link in the data folder used to be followed, so events went to a file anywhere.
TEST(AttributionFile, ALinkInPlaceOfTheFileIsNeverFollowed) {
  TempDir dir, elsewhere;
  const std::string target = elsewhere / "outside.txt";
  WriteText(target, "mine\n");
  ASSERT_EQ(symlink(target.c_str(), (dir / "events.jsonl").c_str()), 0);
  FileAttributionSdk sdk(dir / "events.jsonl", StepClock());
  testing::internal::CaptureStderr();
  sdk.SendEvent("Playtime", {{"minutes", "1"}});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadText(target), "mine\n");
  // A refused link counts as a failed write, with the same single stderr line as a missing folder.
  EXPECT_EQ(sdk.failedWrites(), 1);
  EXPECT_EQ(CountLines(err), 1) << err;
}

TEST(AttributionFile, TheDeveloperKeyIsASecretAndNeverWritten) {
  RegisterAttributionSettings();
  const SettingKey* key = Settings::Find("attribution.dev_key");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->secret);
  Settings s;
  s.Set("attribution.dev_key", "dk-SECRET-1234");
  EXPECT_EQ(s.ForLog("attribution.dev_key"), "(hidden)");

  TempDir dir;
  FileAttributionSdk sdk(dir / "events.jsonl", StepClock());
  sdk.SetDevKey(s.GetString("attribution.dev_key"));
  sdk.SetAppId("games.brimful.cup");
  sdk.SetMinTimeBetweenSessions(2);
  sdk.Start(s.GetString("attribution.dev_key"), "SocialControl");
  sdk.SendEvent("APP_START");
  EXPECT_TRUE(sdk.started());
  EXPECT_TRUE(sdk.hasDevKey());
  EXPECT_EQ(sdk.callbackObject(), "SocialControl");
  EXPECT_EQ(ReadText(dir / "events.jsonl").find("SECRET"), std::string::npos);
}

TEST(AttributionMemory, KeepsEventsUpToItsLimit) {
  MemoryAttributionSdk sdk;
  sdk.limit = 10;
  for (int i = 0; i < 25; ++i) sdk.SendEvent("E", {{"i", std::to_string(i)}});
  // An upper bound, not an exact size, leaves room for dropping old events in batches. The newest
  // must stay: i ends at 24, so the last event holds "24".
  EXPECT_LE(sdk.events.size(), 10u);
  EXPECT_EQ(sdk.events.back().params.at(0).second, "24");
  EXPECT_EQ(sdk.Count("E"), static_cast<int>(sdk.events.size()));
}

}  // namespace
}  // namespace bf::test
