/*
 * Finds the data directory and does the raw file work on it through POSIX calls and
 * std::filesystem. A start resolves the directory, ensures it exists and derives file paths from
 * it; reads and writes then take those full paths. Nothing is kept between calls, and failures
 * come back as a false or empty result, in several cases with a message for the user. Replacing a
 * file goes through a sibling temporary file, so readers of the path see a complete old or new
 * version.
 */
#include "engine/platform/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace bf {

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset and falls through to the user database; "" tells the caller that
// neither source gave a folder.
std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

}  // namespace

std::string ResolveDataDir(const std::string& overrideDir) {
  if (!overrideDir.empty()) return overrideDir;
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/brimful";
  std::string home = HomeDir();
  // Without a home the result is relative, "./.local/share/brimful", so it follows the working
  // directory.
  if (home.empty()) home = ".";
  return home + "/.local/share/brimful";
}

bool EnsureDirectory(const std::string& dir, std::string& error) {
  if (dir.empty()) {
    error = "data directory is empty";
    return false;
  }
  std::error_code ec;
  // With ec passed, a failed check reads as false and falls through to creation, which then
  // supplies the error text.
  if (fs::is_directory(dir, ec)) return true;
  if (fs::exists(dir, ec)) {
    error = "cannot use data directory \"" + dir + "\": it exists and is not a directory";
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    error = "cannot create data directory \"" + dir + "\": " +
            (ec ? ec.message() : std::string("unknown error"));
    return false;
  }
  return true;
}

std::string StorePath(const std::string& dataDir) { return dataDir + "/store.db"; }
std::string SettingsPath(const std::string& dataDir) { return dataDir + "/settings.json"; }

std::string MoveAside(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  std::string base = path + ".broken-" + stamp;
  std::string target = base;
  std::error_code ec;
  // exists() follows links and calls a dangling one absent, so is_symlink is asked too; rename
  // would otherwise replace that link. A second file moved within the same second gets "-2".
  for (int n = 2; fs::exists(target, ec) || fs::is_symlink(target, ec); ++n) {
    target = base + "-" + std::to_string(n);
  }
  if (std::rename(path.c_str(), target.c_str()) != 0) return "";
  return target;
}

bool WriteFileAtomic(const std::string& path, const std::string& contents, std::string& error,
                     unsigned mode) {
  // The temporary file sits beside the target because rename cannot cross file systems; the
  // process id keeps two running copies apart.
  std::string tmp = path + ".tmp-" + std::to_string(getpid());
  unlink(tmp.c_str());  // a leftover of a crash may carry other permissions
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    error = "cannot write \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  const char* p = contents.data();
  size_t left = contents.size();
  // write may accept fewer bytes than asked, so the loop advances by what was taken and retries
  // when a signal interrupts it.
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write \"" + path + "\": " + std::strerror(errno);
      close(fd);
      unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on incomplete contents.
  if (fsync(fd) != 0 || close(fd) != 0) {
    error = "cannot write \"" + path + "\": " + std::strerror(errno);
    unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot replace \"" + path + "\": " + std::strerror(errno);
    unlink(tmp.c_str());
    return false;
  }
  // The rename itself lives in the directory.
  std::string dir = fs::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // By now the new file is in place, so failing to open or sync the directory does not turn the
  // result into a failure.
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& contents) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Cleared after a successful open: a file that cannot be opened leaves the caller's string
  // alone, while a later read error leaves a partial one.
  contents.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    contents.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool ReadRegularFile(const std::string& path, size_t limit, std::string& contents, std::string& why) {
  // Non-blocking, so a FIFO cannot hold the start; it is refused below anyway.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st{};
  // fstat looks at the opened descriptor, so the file checked is the file read even if the path
  // changes meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    close(fd);
    return false;
  }
  auto tooLarge = [&] {
    why = "it is larger than " + SizeText(limit);
    close(fd);
    return false;
  };
  if (static_cast<unsigned long long>(st.st_size) > limit) return tooLarge();
  contents.clear();
  contents.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    contents.append(buf, static_cast<size_t>(n));
    // Tested after each append, so the string exceeds the limit by at most one 65536-byte buffer
    // before the file is refused.
    if (contents.size() > limit) return tooLarge();  // it grew while we read
  }
  close(fd);
  return true;
}

// A larger unit is used when it divides evenly: 2048 gives "2 KiB", but 1536 stays "1536 bytes".
std::string SizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 20) && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace bf
