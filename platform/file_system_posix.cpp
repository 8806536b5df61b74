// The file system functions on POSIX systems.
#include "platform/file_system.h"
#include "platform/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

std::string directory_of(const std::string& path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent path, and open would refuse an empty one, so "." stands for the
  // current directory.
  return dir.empty() ? "." : dir;
}

// A process of that id exists (EPERM: it exists but is another user's).
bool process_alive(long pid) {
  // kill reads 0 and negative ids as process groups or as every process, so they are answered
  // before the call. Signal 0 then delivers nothing and only tests that the process exists.
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string error_text(int error) { return std::strerror(error); }

long process_id() { return static_cast<long>(::getpid()); }

std::FILE* create_temporary(const std::string& path, std::string* temporary_path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string dir = std::filesystem::path(path).parent_path().string();
  // With PID 4321, "out/run.csv" gives "out/.run.csv.tmp-4321-XXXXXX". Staying in the target's
  // directory keeps the later rename within one file system.
  std::string pattern = temporary_prefix(name) + std::to_string(process_id()) + "-XXXXXX";
  if (!dir.empty()) pattern = (std::filesystem::path(dir) / pattern).string();
  // mkostemp writes its chosen characters over the X's, so it needs a writable, null-terminated
  // copy; the final name is read back from it.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, "w");
  if (!stream) {
    // close and unlink may overwrite errno, so fdopen's reason is kept across them.
    const int err = errno;
    ::close(fd);
    ::unlink(buffer.data());
    errno = err;
    return nullptr;
  }
  *temporary_path = buffer.data();
  return stream;
}

std::FILE* open_for_streaming(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Non-blocking only to open: every write then waits for its reader.
  const int flags = ::fcntl(fd, F_GETFL);
  // A failure of either fcntl call or of fdopen ends in the same null stream, so one clean-up
  // below serves all three. After success the stream owns the descriptor.
  std::FILE* stream =
      flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, "w");
  if (!stream) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return stream;
}

bool sync_stream(std::FILE* stream) { return ::fsync(::fileno(stream)) == 0; }

// A length of 0 means up to the end of the file. File metadata is not covered, so sync_stream is
// still needed for durability.
void start_writeback(std::FILE* stream) {
  (void)::sync_file_range(::fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool sync_path(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  errno = err;
  return rc == 0;
}

void sync_directory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool set_creation_mode(const std::string& path) {
  // The mode open(2) would give with 0666: the process's umask applied.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // mkostemp creates files as 0600, hence this step. A umask of 022 gives 0666 & ~022 = 0644.
  return ::chmod(path.c_str(), 0666 & ~mask) == 0;
}

bool replace_file_unsynced(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// True means renamed: the directory sync reports nothing back. The contents of `from` must be
// synced beforehand, or a crash could leave the new name on incomplete data.
bool replace_file(const std::string& from, const std::string& to) {
  if (!replace_file_unsynced(from, to)) return false;
  sync_directory(directory_of(to));
  return true;
}

bool can_create_files_in(const std::string& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

int remove_stale_temporaries(const std::string& dir, const std::vector<std::string>& names) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(d)) {
    const long writer = temporary_writer(entry->d_name, names);
    // This run's own temporaries stay, since its PID is alive. unlinkat works relative to the open
    // directory, so the bare entry name is enough.
    if (writer != 0 && !process_alive(writer) && ::unlinkat(::dirfd(d), entry->d_name, 0) == 0)
      ++removed;
  }
  ::closedir(d);
  return removed;
}

FileReader::~FileReader() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool FileReader::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The earlier file is closed only once the new one is open, so a failed open leaves the reader
  // as it was.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = fd;
  return true;
}

bool FileReader::read_at(std::uint64_t offset, void* out, std::size_t size) {
  char* to = static_cast<char*>(out);
  while (size > 0) {
    // pread may give less than asked: if 10000 bytes at offset 500 yield 4096, the next turn asks
    // for 5904 at 4596.
    const ssize_t n = ::pread(static_cast<int>(handle_), to, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of file is not an error to pread, which leaves errno alone, so it is set here.
      if (n == 0) errno = EIO;
      return false;
    }
    to += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

MappedFile::~MappedFile() {
  if (mapping_) ::munmap(mapping_, size_);
}

bool MappedFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  size_ = static_cast<std::size_t>(st.st_size);
  // mmap refuses a length of 0. An empty file gets a non-null data() instead, while mapping_ stays
  // null so that the destructor unmaps nothing.
  if (size_ == 0) {
    ::close(fd);
    static const uint8_t kNothing = 0;
    data_ = &kNothing;
    return true;
  }
  void* m = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping outlives its descriptor, which can be closed at once; errno is taken first because
  // close may change it.
  const int err = errno;
  ::close(fd);
  if (m == MAP_FAILED) {
    size_ = 0;
    errno = err;
    return false;
  }
  mapping_ = m;
  data_ = static_cast<const uint8_t*>(m);
  return true;
}

}  // namespace platform
