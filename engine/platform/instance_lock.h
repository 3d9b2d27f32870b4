// One copy of the game per data folder: each copy loads the record once and writes it whole,
// so a second copy on the same folder would silently undo the first one's progress.
#pragma once
#include <string>

namespace bf {

// "<dir>/brimful.lock": holds the pid of the copy that has the folder.
std::string LockPath(const std::string& dataDir);

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the folder for this process until the lock is destroyed or the process ends (a
  // crash or kill -9 lets it go too). False with a line in why when another copy has it or
  // the lock file cannot be made.
  bool Acquire(const std::string& dataDir, std::string& why);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Removes what an interrupted atomic write left behind ("settings.json.tmp-<pid>" of any
// pid): call only while holding the folder's lock. Returns how many were removed.
int RemoveStaleTempFiles(const std::string& dataDir);

}  // namespace bf
