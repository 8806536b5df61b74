// The directory lock on POSIX systems: flock(2) on the directory itself, so
// that the lock leaves nothing behind in it (a lock file would stay, or,
// removed, let a waiting process lock a file that is no longer the
// directory's).
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {
constexpr useconds_t kPollMicroseconds = 50000;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

DirectoryLock::Outcome DirectoryLock::acquire(const std::string& dir, bool wait,
                                              bool (*stop_requested)()) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kFailed;
  // Polled rather than blocking, so that a stop request ends the wait.
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return kLocked;
    }
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) {
      ::close(fd);
      errno = err;
      return kFailed;
    }
    if (!wait) {
      ::close(fd);
      return kBusy;
    }
    if (stop_requested && stop_requested()) {
      ::close(fd);
      return kInterrupted;
    }
    ::usleep(kPollMicroseconds);
  }
}

}  // namespace platform
