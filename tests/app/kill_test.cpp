// kill -9 at any moment of play: the game is killed at random moments while it plays from a
// script and saves all the time, then started again on the same folder. The record must be
// whole every time and never behind the last save that had finished before the kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "app/game_app.h"
#include "data/data_control.h"
#include "engine/platform/kv_store.h"
#include "engine/platform/paths.h"
#include "tests/platform/temp_dir.h"

namespace bf {
namespace {

using test::TempDir;

// The child: the real game, headless, playing taps all over the screen; every frame it pays
// one gold and saves, and after each save that finished it tells the parent the gold.
[[noreturn]] void PlayAndReport(const std::string& dataDir, const std::string& script, int report) {
  std::freopen("/dev/null", "w", stderr);
  Options o;
  o.headless = true;
  o.frames = 1000000;
  o.dataDir = dataDir;
  o.scriptPath = script;
  RunGame(o, [report](Scene& scene, AppContext& ctx) {
    BuildMainScene(scene, ctx);
    scene.AddSystem(Phase::Late, [report](float) {
      DataControl* data = DataControl::_instance;
      if (!data) return;
      DataControl::USER_DATA.coins += 1;
      const int32_t coins = DataControl::USER_DATA.coins;
      if (data->WriteUserData() && write(report, &coins, sizeof coins) != sizeof coins) _exit(3);
    });
  });
  _exit(0);
}

std::string TapScript(std::mt19937& rng) {
  std::string s;
  std::uniform_int_distribution<int> x(0, 539), y(0, 959);
  for (int frame = 10; frame < 20000; frame += 7)
    s += std::to_string(frame) + " tap " + std::to_string(x(rng)) + " " + std::to_string(y(rng)) + "\n";
  return s;
}

TEST(KillNine, TheRecordIsWholeAndNeverBehindTheLastFinishedSave) {
  TempDir dir;
  const std::string data = dir / "data", script = dir / "taps.txt";
  std::mt19937 rng(20261224);
  std::ofstream(script) << TapScript(rng);
  std::uniform_int_distribution<int> wait(0, 250);
  int32_t lastFinished = 0;
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipes[0]);
      PlayAndReport(data, script, pipes[1]);
    }
    close(pipes[1]);
    // Once the first save of this run has finished, the kill comes at a random moment.
    int32_t coins = 0;
    ASSERT_EQ(read(pipes[0], &coins, sizeof coins), static_cast<ssize_t>(sizeof coins)) << "the game never saved";
    lastFinished = coins;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before the kill";
    while (read(pipes[0], &coins, sizeof coins) == static_cast<ssize_t>(sizeof coins)) lastFinished = coins;
    close(pipes[0]);

    // The store opens clean, and the record in it reads as a record, at or past the last save.
    testing::internal::CaptureStderr();
    KeyValueStore store(StorePath(data));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store.isOpen()) << said;
    EXPECT_EQ(store.movedAsideTo(), "") << said;
    UserData record;
    std::string why;
    ASSERT_TRUE(DataControl::ParseRecord(store.GetString(kUserDataKey), record, why)) << why;
    EXPECT_GE(record.coins, lastFinished);
    EXPECT_LE(record.coins, lastFinished + 1) << "at most the one save under way when the kill came";
  }
  // And the game itself starts again on the folder without a word about it.
  const std::string cmd = std::string(BF_BINARY) + " --headless --frames 30 --data-dir " + data + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_EQ(out.find("could not be read"), std::string::npos) << out;
  EXPECT_EQ(out.find("broken"), std::string::npos) << out;
  for (const auto& e : std::filesystem::directory_iterator(data))
    EXPECT_EQ(e.path().filename().string().find(".unreadable"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace bf
