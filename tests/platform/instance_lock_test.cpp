// One copy of the game per data folder, and the leftovers of interrupted saves.
#include "engine/platform/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/paths.h"
#include "tests/platform/temp_dir.h"

namespace bf {
namespace {

using namespace test;

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempDir dir;
  // Acquire leaves its reason here on refusal, and the same string is passed to later calls.
  std::string why;
  {
    InstanceLock first;
    ASSERT_TRUE(first.Acquire(dir.path(), why)) << why;
    InstanceLock second;
    // Both locks live in this one process, so the refusal has to hold between two objects as well
    // as between two programs. It is also why the message is expected to carry this process's own
    // getpid() as the holder.
    EXPECT_FALSE(second.Acquire(dir.path(), why));
    EXPECT_NE(why.find("another copy of the game (process " + std::to_string(getpid()) + ")"), std::string::npos)
        << why;
    EXPECT_NE(why.find(dir.path()), std::string::npos) << why;
    EXPECT_FALSE(second.held());
  }
  // The scope above has ended, so the destructor of first has run; nothing released the lock by
  // hand.
  InstanceLock again;
  EXPECT_TRUE(again.Acquire(dir.path(), why)) << "the first copy let go: " << why;
}

TEST(InstanceLock, AKilledHolderLetsGo) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The holder must be another process, because the test kills it. The child reports through the
  // pipe whether it got the lock, then sleeps in pause() until SIGKILL, which lets no destructor
  // run.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceLock lock;
    std::string why;
    char ok = lock.Acquire(dir.path(), why) ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  std::string why;
  InstanceLock mine;
  EXPECT_FALSE(mine.Acquire(dir.path(), why));
  EXPECT_NE(why.find("(process " + std::to_string(child) + ")"), std::string::npos) << why;
  kill(child, SIGKILL);
  // kill() returns before the child is necessarily gone. Waiting for its end first keeps the next
  // Acquire from racing with a holder that is still dying.
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(mine.Acquire(dir.path(), why)) << why;
  close(ready[0]);
  close(ready[1]);
}

TEST(InstanceLock, ALinkInPlaceOfTheLockIsRefused) {
  TempDir dir, elsewhere;
  // The link's target does not exist. An open that followed the link and created the file would
  // leave "x" in the other folder, which the last check looks for.
  ASSERT_EQ(symlink((elsewhere / "x").c_str(), LockPath(dir.path()).c_str()), 0);
  InstanceLock lock;
  std::string why;
  EXPECT_FALSE(lock.Acquire(dir.path(), why));
  EXPECT_NE(why.find("cannot lock"), std::string::npos) << why;
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "x"));
}

// A kill during the first settings save left "settings.json.tmp-PID" for good.
TEST(InstanceLock, StaleTempFilesOfAnyPidGoAndNothingElse) {
  TempDir dir;
  const char* stale[] = {"settings.json.tmp-12345", "settings.json.tmp-1", "store.db.tmp-77"};
  // Near misses of the stale pattern: no number after "tmp-", a letter after the digits, and
  // nothing in front of ".tmp-".
  const char* kept[] = {"settings.json", "settings.json.tmp-", "settings.json.tmp-12x", "store.db",
                        "store.db-journal", "events.jsonl", ".tmp-5", "settings.json.broken-20260101T000000Z"};
  for (const char* name : stale) WriteText(dir / name, "half");
  for (const char* name : kept) WriteText(dir / name, "keep");
  // The folder's name fits the pattern, yet it must stay and must not be counted: the expected 3
  // are the three files in stale.
  std::filesystem::create_directory(dir / "folder.tmp-9");
  EXPECT_EQ(RemoveStaleTempFiles(dir.path()), 3);
  for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  for (const char* name : kept) EXPECT_EQ(ReadText(dir / name), "keep") << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.tmp-9"));
}

}  // namespace
}  // namespace bf
