// The file system functions on Windows: paths in UTF-8, as the program holds
// them (its arguments are read as UTF-16 and converted), handed to the UTF-16
// calls; files opened in
// binary mode (the bytes written are the bytes on disk, as on POSIX systems);
// the replace by MoveFileExW, written through to the disk.
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/temporary_names.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace platform {

namespace {

std::wstring wide(const std::string& text) { return path_from_utf8(text).wstring(); }

// errno for the system's last error, as the C library maps it for its own calls.
void set_errno_from(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_DIR_NOT_EMPTY:
      errno = ENOTEMPTY;
      break;
    case ERROR_NOT_SAME_DEVICE:
      errno = EXDEV;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    default:
      errno = EIO;
      break;
  }
}

// A process of that id still runs (one this user may not open runs too).
bool process_alive(long pid) {
  if (pid <= 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

std::string random_suffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 next(std::random_device{}());
  std::string suffix(6, 'a');
  for (char& c : suffix) c = kLetters[next() % (sizeof kLetters - 1)];
  return suffix;
}

// Flushes the file behind a C runtime descriptor to the disk.
bool sync_descriptor(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  if (FlushFileBuffers(handle)) return true;
  set_errno_from(GetLastError());
  return false;
}

}  // namespace

std::string error_text(int error) { return std::strerror(error); }

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

std::FILE* create_temporary(const std::string& path, std::string* temporary_path) {
  const std::filesystem::path target = path_from_utf8(path);
  const std::string name = utf8_from_path(target.filename());
  const std::string stem = temporary_prefix(name) + std::to_string(process_id()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string file = stem + random_suffix();
    const std::filesystem::path candidate = target.parent_path() / path_from_utf8(file);
    const int fd =
        _wopen(candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
      const int err = errno;
      _close(fd);
      _wunlink(candidate.c_str());
      errno = err;
      return nullptr;
    }
    *temporary_path = utf8_from_path(candidate);
    return stream;
  }
  errno = EEXIST;
  return nullptr;
}

bool sync_stream(std::FILE* stream) { return sync_descriptor(_fileno(stream)); }

// Windows has no writeback of a part of a file short of a full flush.
void start_writeback(std::FILE*) {}

bool sync_path(const std::string& path) {
  // Flushing needs a handle open for writing.
  const int fd = _wopen(wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return false;
  const bool ok = sync_descriptor(fd);
  const int err = errno;
  _close(fd);
  errno = err;
  return ok;
}

// MOVEFILE_WRITE_THROUGH makes the rename durable: there is nothing to sync.
void sync_directory(const std::string&) {}

// A file created here gets the folder's inherited permissions already.
bool set_creation_mode(const std::string&) { return true; }

bool replace_file(const std::string& from, const std::string& to) {
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  set_errno_from(GetLastError());
  return false;
}

// The move is written through already: there is no directory to sync later.
bool replace_file_unsynced(const std::string& from, const std::string& to) {
  return replace_file(from, to);
}

// Windows's permissions are access lists that only an attempt reads right:
// a file made in `dir` and gone again when closed.
bool can_create_files_in(const std::string& dir) {
  const std::filesystem::path probe =
      path_from_utf8(dir) / (".varnholt-probe-" + std::to_string(process_id()));
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    set_errno_from(GetLastError());
    return false;
  }
  CloseHandle(file);
  return true;
}

bool remove_file(const std::string& path) {
  if (DeleteFileW(wide(path).c_str())) return true;
  set_errno_from(GetLastError());
  return false;
}

int remove_stale_temporaries(const std::string& dir, const std::vector<std::string>& names) {
  std::error_code ec;
  int removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path_from_utf8(dir), ec)) {
    const long writer = temporary_writer(utf8_from_path(entry.path().filename()), names);
    if (writer != 0 && !process_alive(writer) && DeleteFileW(entry.path().c_str())) ++removed;
  }
  return removed;
}

MappedFile::~MappedFile() {
  if (mapping_) UnmapViewOfFile(mapping_);
}

bool MappedFile::open(const std::string& path) {
  const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    set_errno_from(GetLastError());
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    set_errno_from(GetLastError());
    CloseHandle(file);
    return false;
  }
  size_ = static_cast<std::size_t>(size.QuadPart);
  if (size_ == 0) {
    CloseHandle(file);
    static const uint8_t kNothing = 0;
    data_ = &kNothing;
    return true;
  }
  const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  const DWORD mapping_error = GetLastError();
  CloseHandle(file);
  if (mapping == nullptr) {
    size_ = 0;
    set_errno_from(mapping_error);
    return false;
  }
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  const DWORD view_error = GetLastError();
  CloseHandle(mapping);  // the view keeps the mapping alive
  if (view == nullptr) {
    size_ = 0;
    set_errno_from(view_error);
    return false;
  }
  mapping_ = view;
  data_ = static_cast<const uint8_t*>(view);
  return true;
}

// A device (NUL, CON) opened as it is, neither created nor truncated.
std::FILE* open_for_streaming(const std::string& path) {
  const HANDLE file =
      CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    set_errno_from(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    errno = EIO;
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (!stream) {
    const int err = errno;
    _close(fd);
    errno = err;
  }
  return stream;
}

FileReader::~FileReader() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool FileReader::open(const std::string& path) {
  const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    set_errno_from(GetLastError());
    return false;
  }
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return true;
}

bool FileReader::read_at(std::uint64_t offset, void* out, std::size_t size) {
  char* to = static_cast<char*>(out);
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD want = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), to, want, &got, &at)) {
      set_errno_from(GetLastError());
      return false;
    }
    if (got == 0) {
      errno = EIO;
      return false;
    }
    to += got;
    offset += got;
    size -= got;
  }
  return true;
}

}  // namespace platform
