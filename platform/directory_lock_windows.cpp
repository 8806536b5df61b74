// The directory lock on Windows: a lock file in the directory, opened with
// no sharing and deleted when closed. The system closes it however the
// process ends, so it leaves nothing behind; a second run cannot open it
// while the first holds it (a sharing violation), and once it is gone the
// next run makes a new one under the same name, which is all a name-based
// lock needs.
#include "platform/directory_lock.h"
#include "platform/path_text.h"

#include <windows.h>

#include <cerrno>
#include <filesystem>

namespace platform {

namespace {
constexpr DWORD kPollMilliseconds = 50;
// A lock file that its holder has just closed refuses access until it is
// gone, for a moment; past this many tries the refusal is the directory's.
constexpr int kDeniedTries = 20;
constexpr const char* kLockFileName = ".varnholt-run.lock";
}  // namespace

// fd_ holds the lock file's handle (kernel handles fit in 32 bits).
DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd_)));
}

DirectoryLock::Outcome DirectoryLock::acquire(const std::string& dir, bool wait,
                                              bool (*stop_requested)()) {
  const std::wstring path = (path_from_utf8(dir) / kLockFileName).wstring();
  // Polled rather than blocking, so that a stop request ends the wait.
  for (int denied = 0;;) {
    const HANDLE lock =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
      fd_ = static_cast<int>(reinterpret_cast<intptr_t>(lock));
      return kLocked;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && ++denied < kDeniedTries) {
      Sleep(kPollMilliseconds);
      continue;
    }
    if (error != ERROR_SHARING_VIOLATION) {
      errno = error == ERROR_ACCESS_DENIED                                     ? EACCES
              : error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ENOENT
                                                                               : EIO;
      return kFailed;
    }
    if (!wait) return kBusy;
    if (stop_requested && stop_requested()) return kInterrupted;
    Sleep(kPollMilliseconds);
  }
}

}  // namespace platform
