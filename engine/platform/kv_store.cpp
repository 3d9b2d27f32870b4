/*
 * Keeps string pairs in one SQLite table and decides at open whether the file found there can be
 * used. The constructor tries to open it; a file judged broken is renamed away and the open is
 * tried once more, while other failures leave the file in place and the store closed. Reads and
 * writes then share three statements prepared by the open, each reset after use. On a closed store
 * these calls return before touching a statement. Failed writes are counted, and the first one
 * also sets the reason shown to the player if none is set yet.
 */
#include "engine/platform/kv_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/platform/paths.h"

namespace bf {

namespace {

// The codes that say the file itself is bad (as opposed to busy, missing rights or a full disk).
bool MeansBroken(int rc) {
  // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB, 267, masks to 11,
  // which is SQLITE_CORRUPT.
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Runs one statement with no parameters; rows go to onRow. Returns the last result code.
template <class F>
int Query(sqlite3* db, const char* sql, F&& onRow) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  // After a prepare error st is null, so there is nothing to finalize.
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) onRow(st);
  sqlite3_finalize(st);
  // SQLITE_DONE is the normal end of stepping; folding it into SQLITE_OK gives callers one value
  // to test.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) {
  return Query(db, sql, [](sqlite3_stmt*) {});
}

std::string Text(sqlite3_stmt* st, int col) {
  // The text is fetched before its byte count, because fetching may convert the value. Using the
  // count keeps embedded zero bytes; a NULL column becomes an empty string.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// Resets a cached statement when the call using it ends, however it ends.
struct StmtScope {
  sqlite3_stmt* st;
  ~StmtScope() {
    // A read that stopped on a row holds its lock on the file until the reset. Bindings survive a
    // reset, so they are cleared separately.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

int BindText(sqlite3_stmt* st, int index, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on how long s
  // lives.
  return sqlite3_bind_text64(st, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

KeyValueStore::KeyValueStore(const std::string& path) : path_(path) {
  std::string why;
  OpenResult r = TryOpen(why);
  if (r == OpenResult::Broken) {
    Close();
    std::string moved = MoveAside(path_);
    if (moved.empty()) {
      std::fprintf(stderr, "store: \"%s\" cannot be read (%s) and could not be moved aside; "
                   "nothing will be saved\n", path_.c_str(), why.c_str());
      return;
    }
    movedAside_ = moved;
    // A journal left beside the broken file belongs to it, not to the fresh store.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      std::error_code ec;
      if (std::filesystem::exists(path_ + suffix, ec)) {
        // SQLite finds a journal by the database's name plus the suffix, so the side files take
        // the moved file's new name to stay paired with it.
        std::rename((path_ + suffix).c_str(), (moved + suffix).c_str());
      }
    }
    std::string again;
    r = TryOpen(again);
    if (r == OpenResult::Ok) {
      std::fprintf(stderr, "store: \"%s\" cannot be read (%s); kept it as \"%s\" and started "
                   "a fresh store\n", path_.c_str(), why.c_str(), moved.c_str());
      return;
    }
    // The second failure is the one reported; even a second Broken is not moved aside again.
    why = again;
  }
  if (r != OpenResult::Ok) {
    // This leaves db_ null, which is what isOpen, the reads and the writes test.
    Close();
    problem_ = Diagnose(why);
    std::fprintf(stderr, "store: cannot open \"%s\" (%s: %s); nothing will be saved\n",
                 path_.c_str(), problem_.c_str(), why.c_str());
  }
}

std::string KeyValueStore::Diagnose(const std::string& sqliteWhy) const {
  namespace fs = std::filesystem;
  const std::string name = fs::path(path_).filename().string();
  std::string dir = fs::path(path_).parent_path().string();
  if (dir.empty()) dir = ".";
  struct stat st{};
  // lstat looks at the path itself, so a link is reported as a link and not as whatever it points
  // to.
  if (lstat(path_.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return name + " is a link, and the game only saves into a file of its own";
    if (S_ISDIR(st.st_mode)) return name + " is a folder, not a file";
    if (!S_ISREG(st.st_mode)) return name + " is not a regular file";
    if (access(path_.c_str(), W_OK) != 0) return name + " is read-only";
  } else if (access(dir.c_str(), F_OK) != 0) {
    return "the data folder is missing";
  }
  // SQLite creates its journal beside the database, so a writable file in a read-only folder still
  // cannot be saved to.
  if (access(dir.c_str(), W_OK) != 0) return "the data folder is read-only";
  return "the save file cannot be written (" + sqliteWhy + ")";
}

KeyValueStore::~KeyValueStore() { Close(); }

void KeyValueStore::Close() {
  // Finalizing null does nothing, so this also suits a half-finished open or a second call.
  sqlite3_finalize(get_);
  sqlite3_finalize(set_);
  sqlite3_finalize(del_);
  get_ = set_ = del_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

KeyValueStore::OpenResult KeyValueStore::TryOpen(std::string& why) {
  Close();
  // A new store is the player's alone; and a link in its place is never followed.
  int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // The descriptor was needed just to create the file with mode 0600; with O_EXCL an existing file
  // makes that open fail, and SQLite opens it below. It is closed first because closing any
  // descriptor of a file drops the process's POSIX locks on it.
  if (fd >= 0) close(fd);
  int rc = sqlite3_open_v2(path_.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  auto fail = [&](int code) {
    // A failed open usually still yields a handle carrying the message; without one, the code's
    // general text is used.
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    return MeansBroken(code) ? OpenResult::Broken : OpenResult::Failed;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  // Another copy of the game may be writing; wait for it rather than call the file broken.
  sqlite3_busy_timeout(db_, 5000);

  // The first read of the file: a hot journal from a crash is rolled back here.
  std::string check;
  rc = Query(db_, "PRAGMA quick_check", [&](sqlite3_stmt* st) {
    // A sound file gives the single row "ok"; otherwise there is a row for each problem, and the
    // first is kept.
    if (check.empty()) check = Text(st, 0);
  });
  if (rc != SQLITE_OK) return fail(rc);
  if (check != "ok") {
    why = "integrity check: " + check;
    return OpenResult::Broken;
  }

  std::set<std::string> tables;
  rc = Query(db_, "SELECT name FROM sqlite_schema WHERE type = 'table'",
             [&](sqlite3_stmt* st) { tables.insert(Text(st, 0)); });
  if (rc != SQLITE_OK) return fail(rc);
  // No tables at all means a new or empty file, so the schema is created rather than the file
  // called broken.
  if (tables.empty()) {
    rc = Exec(db_, "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT)");
    if (rc != SQLITE_OK) return fail(rc);
  } else if (!tables.count("kv")) {
    why = "no kv table";
    return OpenResult::Broken;
  } else {
    // Exactly the two columns, key being the primary key.
    std::string shape;
    rc = Query(db_, "PRAGMA table_info(kv)", [&](sqlite3_stmt* st) {
      // Columns 1, 2 and 5 of table_info are the name, the declared type and the place in the
      // primary key, 0 for none.
      shape += Text(st, 1) + " " + Text(st, 2) + " " + std::to_string(sqlite3_column_int(st, 5)) + ";";
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (shape != "key TEXT 1;value TEXT 0;") {
      why = "kv table has the wrong columns";
      return OpenResult::Broken;
    }
  }

  // A rollback journal with a full sync at every commit: a crash leaves the old or the new value.
  rc = Exec(db_, "PRAGMA journal_mode=DELETE");
  if (rc != SQLITE_OK) return fail(rc);
  rc = Exec(db_, "PRAGMA synchronous=FULL");
  if (rc != SQLITE_OK) return fail(rc);

  const char* sql[3] = {"SELECT value FROM kv WHERE key = ?1",
                        "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                        "DELETE FROM kv WHERE key = ?1"};
  sqlite3_stmt** out[3] = {&get_, &set_, &del_};
  for (int i = 0; i < 3; ++i) {
    rc = sqlite3_prepare_v3(db_, sql[i], -1, SQLITE_PREPARE_PERSISTENT, out[i], nullptr);
    // Statements prepared before a failure are freed by the Close that the constructor runs on any
    // result but Ok.
    if (rc != SQLITE_OK) return fail(rc);
  }
  return OpenResult::Ok;
}

void KeyValueStore::NoteWriteFailed() {
  ++failedWrites_;
  // The first reason stays: later failures just add to the count, and a later good write clears
  // neither.
  if (problem_.empty()) problem_ = Diagnose(sqlite3_errmsg(db_));
}

void KeyValueStore::Report(const char* what) const {
  std::fprintf(stderr, "store: %s failed in \"%s\": %s\n", what, path_.c_str(), sqlite3_errmsg(db_));
}

std::optional<std::string> KeyValueStore::Get(const std::string& key) const {
  if (!db_) return std::nullopt;
  StmtScope scope{get_};
  if (BindText(get_, 1, key) != SQLITE_OK) {
    Report("read");
    return std::nullopt;
  }
  int rc = sqlite3_step(get_);
  // The value is copied out before scope resets the statement, which ends the life of the column's
  // memory.
  if (rc == SQLITE_ROW) return Text(get_, 0);
  if (rc != SQLITE_DONE) Report("read");
  return std::nullopt;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const {
  std::optional<std::string> v = Get(key);
  // A stored empty string is returned as it is; the fallback covers a missing key, a failed read
  // and a closed store.
  return v ? *v : fallback;
}

bool KeyValueStore::Has(const std::string& key) const { return Get(key).has_value(); }

bool KeyValueStore::Set(const std::string& key, const std::string& value) {
  if (!db_) return false;
  StmtScope scope{set_};
  if (BindText(set_, 1, key) != SQLITE_OK || BindText(set_, 2, value) != SQLITE_OK ||
      sqlite3_step(set_) != SQLITE_DONE) {
    Report("write");
    NoteWriteFailed();
    return false;
  }
  return true;
}

bool KeyValueStore::Delete(const std::string& key) {
  if (!db_) return false;
  StmtScope scope{del_};
  // Deleting a key that is not there also ends in SQLITE_DONE, so it counts as success.
  if (BindText(del_, 1, key) != SQLITE_OK || sqlite3_step(del_) != SQLITE_DONE) {
    Report("delete");
    NoteWriteFailed();
    return false;
  }
  return true;
}

}  // namespace bf
