// What the simulator needs of the file system beyond standard C++: files made
// durable and renamed into place, temporaries named after their writer, and
// files mapped for reading. One body per platform (file_system_posix.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The system's text for an error number.
std::string error_text(int error);

// This process's id, as temporaries carry it.
long process_id();

// Creates a new empty file beside `path`, named ".NAME.tmp-PID-XXXXXX" (NAME the
// last part of `path`, PID this process), open for writing. Null with errno set
// when it cannot be made.
std::FILE* create_temporary(const std::string& path, std::string* temporary_path);

// Opens an existing file that is not a regular one (a device, a FIFO) for
// writing straight into it, neither creating nor truncating it; a FIFO that
// nobody reads fails at once (ENXIO) rather than waiting for a reader. Null
// with errno set.
std::FILE* open_for_streaming(const std::string& path);

// The start of the names create_temporary gives beside `path`, up to the PID.
std::string temporary_prefix(const std::string& name);

// Makes the written contents of `stream` (already flushed) durable.
// False with errno set.
bool sync_stream(std::FILE* stream);
// The same for a file known by its path.
bool sync_path(const std::string& path);
// Starts writing what `stream` holds so far (already flushed) to the disk,
// without waiting for it: a later sync then has less left to wait for. A
// hint only, where the system has none it does nothing; failures are the
// later sync's to report.
void start_writeback(std::FILE* stream);
// Makes a directory's entries (a rename into it) durable; failures are ignored
// where the system cannot sync directories.
void sync_directory(const std::string& dir);

// Gives `path` the permissions a newly created file gets (0666 less the umask).
bool set_creation_mode(const std::string& path);

// Renames `from` over `to`, replacing what `to` names (never writing through
// it), and makes the rename durable. False with errno set.
bool replace_file(const std::string& from, const std::string& to);
// The same rename, made durable later by the caller's sync_directory of `to`'s
// directory: files renamed together need one sync per directory, not one each.
bool replace_file_unsynced(const std::string& from, const std::string& to);

// Whether this process may create files in `dir`; false with errno set.
bool can_create_files_in(const std::string& dir);

// Removes the file at `path`; false with errno set.
bool remove_file(const std::string& path);

// Removes the temporaries beside `dir/NAME`, for each of `names`, whose writer
// process is gone (a killed run's leftovers); gives how many it removed.
int remove_stale_temporaries(const std::string& dir, const std::vector<std::string>& names);

// A file read at chosen offsets, a part at a time (the trace's columns from
// their scratch file, where a mapping would hold every page it read).
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  // False with errno set.
  bool open(const std::string& path);
  // Reads exactly `size` bytes at `offset`; false with errno set (EIO for a
  // file that ends before them).
  bool read_at(std::uint64_t offset, void* out, std::size_t size);

 private:
  std::intptr_t handle_ = -1;
};

// A file's bytes, mapped read-only for as long as the object lives.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  // False with errno set when the file cannot be opened or mapped.
  bool open(const std::string& path);
  const uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;
};

}  // namespace platform
