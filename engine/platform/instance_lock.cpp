/*
 * Holds an flock on one lock file for as long as the object keeps its descriptor, so the kernel
 * lets the folder go however the process ends. The pid written into the file serves just the
 * message shown to a refused copy. The temp-file sweep takes no lock itself and relies on its
 * caller holding one.
 */
#include "engine/platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace bf {

std::string LockPath(const std::string& dataDir) { return dataDir + "/brimful.lock"; }

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

bool InstanceLock::Acquire(const std::string& dataDir, std::string& why) {
  const std::string path = LockPath(dataDir);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "cannot lock the data folder \"" + dataDir + "\" (" + path + ": " + std::strerror(errno) + ")";
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // pread and close can change errno, so the flock result is saved first.
    const int err = errno;
    char buf[32] = {};
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    close(fd);
    if (err != EWOULDBLOCK) {
      why = "cannot lock the data folder \"" + dataDir + "\" (" + std::strerror(err) + ")";
      return false;
    }
    std::string pid;
    // Reads digits up to the first other byte: "4711\n" gives "4711"; an empty file or a failed
    // read gives no pid.
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid += buf[i];
    why = "another copy of the game" + (pid.empty() ? std::string() : " (process " + pid + ")") +
          " is already playing from \"" + dataDir + "\"";
    return false;
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds without the pid; only the message of a second copy is poorer.
  }
  // A lock held from an earlier call is let go only once the new one is taken.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return true;
}

int RemoveStaleTempFiles(const std::string& dataDir) {
  namespace fs = std::filesystem;
  int removed = 0;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dataDir, ec)) {
    const std::string name = e.path().filename().string();
    const size_t at = name.rfind(".tmp-");
    // Needs a name before ".tmp-" and something after it: ".tmp-42" and "a.tmp-" stay, "a.tmp-42"
    // goes on to the digit test.
    if (at == std::string::npos || at == 0 || at + 5 == name.size()) continue;
    if (name.find_first_not_of("0123456789", at + 5) != std::string::npos) continue;
    std::error_code rm;
    if (e.is_regular_file(rm) || e.is_symlink(rm)) removed += fs::remove(e.path(), rm) ? 1 : 0;
  }
  return removed;
}

}  // namespace bf
