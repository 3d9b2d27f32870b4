// The persistent string key-value store: SQLite in the data directory, one row a key,
// each write its own transaction.
#pragma once
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace bf {

class KeyValueStore {
 public:
  // Opens (or creates) the store at path. A file that cannot be opened or read is moved
  // aside (kept, never deleted) and a fresh store is started, with a line on stderr.
  explicit KeyValueStore(const std::string& path);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  std::optional<std::string> Get(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  bool Has(const std::string& key) const;
  bool Set(const std::string& key, const std::string& value);  // false when the write failed
  bool Delete(const std::string& key);
  const std::string& path() const { return path_; }
  // Where a broken store was moved to on open ("" when none was).
  const std::string& movedAsideTo() const { return movedAside_; }
  // False when no store could be opened at all (then reads find nothing, writes fail).
  bool isOpen() const { return db_ != nullptr; }
  // Why progress cannot be kept, in a few words for the player ("the data folder is
  // read-only"); "" while the store opens and writes fine.
  const std::string& problem() const { return problem_; }
  // Writes that failed since the store was opened.
  int failedWrites() const { return failedWrites_; }

 private:
  enum class OpenResult { Ok, Broken, Failed };
  OpenResult TryOpen(std::string& why);
  void Close();
  void Report(const char* what) const;
  void NoteWriteFailed();
  std::string Diagnose(const std::string& sqliteWhy) const;

  std::string path_, movedAside_, problem_;
  int failedWrites_ = 0;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
};

}  // namespace bf
