/*
 * Drives KeyValueStore against real files in temporary folders, mostly by writing through one
 * store, closing it and opening the same path again. The harder cases prepare the path first, with
 * a writer process killed in mid-stream, damaged or foreign files, links and folders, and then
 * check what the constructor made of it. A store reports that outcome through isOpen(),
 * movedAsideTo(), problem() and at most one line on stderr, so the tests capture stderr around the
 * constructor and compare these with each other.
 */
#include "engine/platform/kv_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "engine/platform/paths.h"
#include "tests/platform/temp_dir.h"

namespace bf {
namespace {

using namespace test;

TEST(KeyValueStore, RoundTripAndReopen) {
  TempDir dir;
  std::string path = dir / "store.db";
  {
    KeyValueStore s(path);
    ASSERT_TRUE(s.isOpen());
    EXPECT_FALSE(s.Has("gold"));
    EXPECT_EQ(s.GetString("gold", "none"), "none");
    EXPECT_TRUE(s.Set("gold", "10"));
    EXPECT_TRUE(s.Set("gold", "30"));  // replaces, one row a key
    EXPECT_TRUE(s.Set("keys", "3"));
    EXPECT_TRUE(s.Set("gone", "x"));
    EXPECT_TRUE(s.Delete("gone"));
    // Deleting a key that was never stored counts as success: the result tells whether the store
    // worked, not whether a row went away.
    EXPECT_TRUE(s.Delete("never-there"));
    EXPECT_EQ(s.movedAsideTo(), "");
  }
  KeyValueStore s(path);
  EXPECT_EQ(s.Get("gold"), "30");
  EXPECT_EQ(s.Get("keys"), "3");
  EXPECT_FALSE(s.Has("gone"));

  // One row per key in the table the store promises.
  sqlite3* db = nullptr;
  // Reads the file through SQLite itself, past the class, so duplicate rows that Get would hide
  // still show up. Two rows are expected, "gold" and "keys", since "gone" was deleted.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM kv", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 2);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST(KeyValueStore, UnicodeLargeAndAwkwardValuesSurviveReopen) {
  TempDir dir;
  std::string big(6 * 1024 * 1024, '\0');
  // A pattern with a period of 26 bytes, so a lost or shifted block is likely to show. At i = 4 it
  // gives 4 * 7 % 26 = 2, the letter 'c'.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i * 7 % 26);
  // The "nul" value is built with an explicit length of 5, since a plain literal would end at its
  // first zero byte. The quoted SQL would do damage if keys or values were pasted into a statement
  // instead of bound.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"L@TDWCCED@!", R"({"gold":30,"name":"컵 \"하나\""})"},
      {"한국어 키", "물이 가득한 컵 🥤"},
      {"日本語", "カップ"},
      {"empty", ""},  // stored, and different from missing
      {"nul", std::string("a\0b\0c", 5)},
      {"quote'); DROP TABLE kv; --", "'; DELETE FROM kv; --"},
      {"big", big},
  };
  std::string path = dir / "store.db";
  {
    KeyValueStore s(path);
    for (const auto& [k, v] : cases) ASSERT_TRUE(s.Set(k, v)) << k;
  }
  KeyValueStore s(path);
  for (const auto& [k, v] : cases) {
    std::optional<std::string> got = s.Get(k);
    ASSERT_TRUE(got.has_value()) << k;
    // The length is compared first and the bytes through a plain bool, so a failure on the 6 MiB
    // value does not print the value itself.
    EXPECT_EQ(got->size(), v.size()) << k;
    EXPECT_TRUE(*got == v) << k;
  }
}

// The value written as the n-th of a stream: its length and bytes both depend on n, so a torn
// or mixed write cannot pass for a real one.
std::string StreamValue(int n) {
  std::string v = std::to_string(n) + ":";
  // The length jumps about instead of growing steadily: n = 19 gives 150461 % 150000 + 10 = 471
  // bytes, n = 20 gives 8390. Neighbouring writes thus differ clearly in size.
  size_t len = static_cast<size_t>(n) * 7919 % 150000 + 10;
  v.reserve(len + v.size());
  // The 58 characters from 'A' to 'z' hold no digit and no colon, so atoi on a stored value reads
  // just the number in front of the colon.
  for (size_t i = 0; i < len; ++i) v.push_back(static_cast<char>('A' + (i * 31 + n) % 58));
  return v;
}

TEST(KeyValueStore, KillMidStreamLeavesAWrittenValue) {
  TempDir dir;
  std::string path = dir / "store.db";
  int lastSeen = 0;
  for (int round = 0; round < 10; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Numbering goes on from the value the last round left in the file, so a stale value from an
    // earlier round cannot pass for a new one.
    int first = lastSeen + 1;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      alarm(60);  // never outlives a parent that stopped early
      KeyValueStore s(path);
      for (int n = first;; ++n) {
        // Separate exit codes tell a failed Set (3) from a failed report (4) when the parent
        // prints the status. _exit leaves out the cleanup that belongs to the parent's copy of the
        // test program.
        if (!s.Set("save", StreamValue(n))) _exit(3);
        // The number is sent after Set has returned true, so each number in the pipe stands for a
        // write the store claims to have finished.
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
      }
    }
    // The parent must give up its own write end. Otherwise the draining read after the kill would
    // never see the end of the pipe and would wait for good.
    close(fds[1]);
    // Let a number of writes land, then kill at a varying moment inside the stream.
    int acked = 0, n = 0;
    while (acked < 5 + round * 7 && read(fds[0], &n, sizeof n) == sizeof n) ++acked;
    // The pause grows from 0 to 11.7 ms over the ten rounds, on top of 5 to 68 awaited reports,
    // which moves the kill to different points of a write. Reports still in the pipe after the
    // kill are counted too, as those writes were finished.
    usleep(static_cast<useconds_t>(round * 1300));
    kill(pid, SIGKILL);
    while (read(fds[0], &n, sizeof n) == sizeof n) ++acked;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << WEXITSTATUS(status);
    ASSERT_GT(acked, 0);
    // With first = 1 and nine reports this is 9. The store may hold 10 if the child was killed
    // between the commit and its report, hence the upper bound of one more below.
    int lastAcked = first + acked - 1;

    // Recovering from a kill is ordinary work for the store: it must neither print anything nor
    // take the file for a broken one.
    testing::internal::CaptureStderr();
    KeyValueStore s(path);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    EXPECT_EQ(s.movedAsideTo(), "");
    std::optional<std::string> v = s.Get("save");
    ASSERT_TRUE(v.has_value());
    int stored = std::atoi(v->c_str());
    // Every acknowledged write was committed; at most the one in flight went further.
    EXPECT_GE(stored, lastAcked) << "round " << round;
    EXPECT_LE(stored, lastAcked + 1) << "round " << round;
    EXPECT_TRUE(*v == StreamValue(stored)) << "round " << round << ": torn value";
    lastSeen = stored;
  }
}

std::string MakeDatabase(const std::string& path, int rows) {
  {
    // The inner scope closes the store before the file is read back, so the returned bytes are
    // those of a closed database.
    KeyValueStore s(path);
    for (int i = 0; i < rows; ++i) s.Set("row" + std::to_string(i), std::string(900, 'a' + i % 26));
  }
  return ReadText(path);
}

TEST(KeyValueStore, BrokenFileIsKeptAsideAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"random bytes",
       [](const std::string& p) {
         // A fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 rng(7);
         std::string b(8192, '\0');
         for (char& c : b) c = static_cast<char>(rng());
         WriteText(p, b);
       }},
      {"text file", [](const std::string& p) { WriteText(p, "{\"gold\": 30}\n"); }},
      {"truncated database",
       [](const std::string& p) {
         std::string full = MakeDatabase(p, 300);
         // 300 rows of 900 bytes come to about 270,000 bytes. The check makes sure that half of
         // the file really cuts off data.
         ASSERT_GT(full.size(), 100000u);
         WriteText(p, full.substr(0, full.size() / 2));
       }},
      {"damaged pages",
       [](const std::string& p) {
         std::string full = MakeDatabase(p, 300);
         // Overwrites 300 bytes from offset 12288 on and leaves the start of the file intact, so
         // looking at the SQLite header alone would not reveal the damage.
         for (size_t i = 4096 * 3; i < 4096 * 3 + 300; ++i) full[i] = static_cast<char>(0xA5);
         WriteText(p, full);
       }},
      {"wrong table",
       [](const std::string& p) {
         // A sound SQLite file that belongs to something else: it opens without error but has no
         // kv table.
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE scores(a INTEGER)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"wrong columns",
       [](const std::string& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         // Here the table has the right name but other columns, so checking for the name is not
         // enough.
         sqlite3_exec(db, "CREATE TABLE kv(key INTEGER, value BLOB, extra TEXT)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir / "store.db";
    c.make(path);
    // Must be read before the store opens, because opening moves the file away and puts a new one
    // at this path.
    std::string original = ReadText(path);

    testing::internal::CaptureStderr();
    std::string moved;
    {
      KeyValueStore s(path);
      std::string err = testing::internal::GetCapturedStderr();
      moved = s.movedAsideTo();
      ASSERT_NE(moved, "");
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(moved.rfind(path + ".broken-", 0), 0u) << moved;
      EXPECT_EQ(CountLines(err), 1) << err;
      EXPECT_NE(err.find(moved), std::string::npos) << err;
      // Fresh and working.
      EXPECT_FALSE(s.Has("row1"));
      EXPECT_TRUE(s.Set("gold", "5"));
    }
    EXPECT_TRUE(ReadText(moved) == original) << "the broken file must be kept byte for byte";
    // The replacement must itself be a valid store: a second open moves nothing and finds the
    // value written after the breakage.
    KeyValueStore again(path);
    EXPECT_EQ(again.movedAsideTo(), "");
    EXPECT_EQ(again.Get("gold"), "5");
  }
}

TEST(KeyValueStore, SecondBreakageGetsItsOwnName) {
  TempDir dir;
  std::string path = dir / "store.db";
  std::string names[2];
  // Both breakages happen within moments at the same path, so a name made from a coarse time alone
  // could repeat and overwrite the first kept file.
  for (std::string& name : names) {
    WriteText(path, "not a database, not at all, not even close to one...");
    testing::internal::CaptureStderr();
    KeyValueStore s(path);
    testing::internal::GetCapturedStderr();
    name = s.movedAsideTo();
  }
  EXPECT_NE(names[0], "");
  EXPECT_NE(names[1], "");
  EXPECT_NE(names[0], names[1]);
  EXPECT_TRUE(std::filesystem::exists(names[0]));
  EXPECT_TRUE(std::filesystem::exists(names[1]));
}

TEST(KeyValueStore, EmptyFileIsAFreshStoreNotABrokenOne) {
  TempDir dir;
  std::string path = dir / "store.db";
  // SQLite takes a file of zero bytes for a new, empty database, so there is nothing here worth
  // keeping aside.
  WriteText(path, "");
  KeyValueStore s(path);
  EXPECT_EQ(s.movedAsideTo(), "");
  EXPECT_TRUE(s.Set("a", "b"));
  EXPECT_EQ(s.Get("a"), "b");
}

TEST(KeyValueStore, UnopenablePlaceFailsLoudlyAndWritesReportFailure) {
  TempDir dir;
  // The folder is missing, not just the file, and SQLite creates no folders, so the open has to
  // fail. The store object stays usable: calls on it report failure, and nothing is said to have
  // been moved.
  std::string path = dir / "missing-folder/store.db";
  testing::internal::CaptureStderr();
  KeyValueStore s(path);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(s.isOpen());
  EXPECT_EQ(CountLines(err), 1) << err;
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_FALSE(s.Set("a", "b"));
  EXPECT_FALSE(s.Get("a").has_value());
  EXPECT_EQ(s.movedAsideTo(), "");
}

// store.db was created with the umask's 0644 and a link in its place was followed; now a
// new store is the owner's alone, a link is refused, and the player is given a short reason.
TEST(KeyValueStore, ANewStoreIsOwnerOnlyAndALinkIsNeverFollowed) {
  TempDir dir, elsewhere;
  {
    KeyValueStore s(dir / "store.db");
    ASSERT_TRUE(s.Set("a", "b"));
    EXPECT_EQ(s.problem(), "");
  }
  struct stat st {};
  ASSERT_EQ(stat((dir / "store.db").c_str(), &st), 0);
  // The mask drops the file type bits that stat returns along with the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The target of the "link" case does not exist beforehand, so its later presence would prove
  // that the store wrote through the link. The "dangling" target lies in a folder that is not
  // there either.
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string problem;
  } cases[] = {
      {"link", [&](const std::string& p) { ASSERT_EQ(symlink((elsewhere / "other.db").c_str(), p.c_str()), 0); },
       "store.db is a link, and the game only saves into a file of its own"},
      {"dangling", [](const std::string& p) { ASSERT_EQ(symlink("/nowhere/at/all.db", p.c_str()), 0); },
       "store.db is a link, and the game only saves into a file of its own"},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "store.db is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir run;
    const std::string path = run / "store.db";
    c.make(path);
    testing::internal::CaptureStderr();
    KeyValueStore s(path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.problem(), c.problem);
    EXPECT_EQ(CountLines(err), 1) << err;
    EXPECT_FALSE(s.Set("a", "b"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "other.db")) << "nothing was made through the link";
  }
}

}  // namespace
}  // namespace bf
