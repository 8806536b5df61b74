// An advisory lock that keeps two runs from writing into one directory at
// once, held for as long as the object lives and released by the system when
// the process ends, however it ends. One body per platform
// (directory_lock_posix.cpp).
#pragma once

#include <string>

namespace platform {

class DirectoryLock {
 public:
  enum Outcome { kLocked, kBusy, kFailed, kInterrupted };
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock of `dir`. Busy when another process holds it, unless
  // `wait`: then it waits until the lock is free or `stop_requested` says
  // to give up (kInterrupted). kFailed with errno set when the directory
  // cannot be opened or locked.
  Outcome acquire(const std::string& dir, bool wait, bool (*stop_requested)());

 private:
  int fd_ = -1;
};

}  // namespace platform
