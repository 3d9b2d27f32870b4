// Where the game keeps its files, and the small file chores the store and settings share.
#pragma once
#include <cstddef>
#include <string>

namespace bf {

// The data directory: the override when given (the command line's --data-dir), else
// $XDG_DATA_HOME/brimful when that is an absolute path, else ~/.local/share/brimful.
std::string ResolveDataDir(const std::string& overrideDir = "");

// Creates dir and its parents when missing. On failure returns false and sets error to a
// line that names the directory and the reason.
bool EnsureDirectory(const std::string& dir, std::string& error);

// The files inside the data directory.
std::string StorePath(const std::string& dataDir);     // "<dir>/store.db"
std::string SettingsPath(const std::string& dataDir);  // "<dir>/settings.json"

// Moves a broken file to "<path>.broken-<UTC timestamp>" (a "-2", "-3" ... suffix when that
// name is taken) and returns the new name, or "" when the rename failed. Never deletes.
std::string MoveAside(const std::string& path);

// Writes contents to path through a temporary file, fsync and rename, so a crash leaves
// either the old file or the new one. mode is the new file's permission bits.
bool WriteFileAtomic(const std::string& path, const std::string& contents, std::string& error,
                     unsigned mode = 0644);

// The whole file, or false when it cannot be read.
bool ReadFile(const std::string& path, std::string& contents);

// The most the game reads of each kind of file: far above any real one, far below what
// would eat the memory (a link to /dev/zero, a huge file by mistake).
inline constexpr size_t kSettingsFileLimit = size_t{1} << 20;  // settings.json
inline constexpr size_t kContentFileLimit = size_t{4} << 20;   // a stage, catalogue or art file
inline constexpr size_t kScriptFileLimit = size_t{16} << 20;   // a headless script

// Reads a regular file of at most limit bytes. Anything else (a FIFO, a device, a folder,
// a larger file) is refused without blocking: false, with why saying what is wrong.
bool ReadRegularFile(const std::string& path, size_t limit, std::string& contents, std::string& why);
// "1 MiB", "16 MiB", "512 bytes".
std::string SizeText(size_t bytes);

}  // namespace bf
