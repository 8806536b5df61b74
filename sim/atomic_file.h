// A file that appears under its name only when it is complete: written to a
// temporary file in the same directory (named after the writing process, so
// that a later run can tell a killed run's leftovers) and renamed over the
// name. Every write, flush, sync and close is checked; a file never renamed
// is removed, and whatever had that name is untouched.
#pragma once

#include <cstdio>
#include <string>

namespace sim {

// The directory a file at `path` lies in ("." for a bare name).
std::string directory_of(const std::string& path);

class AtomicFile {
 public:
  // Creates the temporary file next to `path` (throws an I/O error).
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::string& path() const { return path_; }
  const std::string& temp_path() const { return temp_path_; }
  // The open temporary file, for writers that write through stdio.
  std::FILE* stream() { return stream_; }
  // Writes all of `bytes` (throws an I/O error).
  void write(const void* bytes, std::size_t size);
  // Hands what was written so far to the system and has it start writing it
  // to the disk, without waiting: finish() then has less left to wait for
  // (throws an I/O error).
  void write_back_early();
  // Closes the stream (for writers such as matio that reopen the file by name).
  void close_stream();
  // Flushes, syncs and closes the temporary and gives it the permissions of a
  // newly created file: it is complete and waits only for its rename.
  void finish();
  // Renames the finished temporary over `path`, durably.
  void rename_into_place();
  // The same rename, whose directory the caller syncs (commit_together does,
  // once for all the files of a set).
  void rename_into_place_unsynced();
  // finish() and rename_into_place(). On failure (an I/O error "cannot write
  // PATH: REASON") the temporary is removed.
  void commit();
  // Removes the temporary file now.
  void discard();
  // Throws the I/O error "cannot write PATH: REASON" for this file, after
  // removing the temporary.
  [[noreturn]] void fail(const std::string& reason);
  [[noreturn]] void fail_with_errno(int error);

 private:
  std::string path_, temp_path_;
  std::FILE* stream_ = nullptr;
  bool finished_ = false;
  bool done_ = false;
};

// Whether an AtomicFile can be written at `path`: its directory exists and
// takes new files, and `path` does not name a directory. Checked before the
// work whose result goes there; false with the reason ("PATH is a directory",
// "the directory DIR does not exist", "DIR is not a directory", "cannot write
// in DIR: REASON").
bool can_replace(const std::string& path, std::string* why);

// Removes the temporaries that AtomicFiles at `path` left behind when their
// writer died (a killed run's); those of a live writer stay. Called before a
// new one is written there.
void remove_stale_temporaries_of(const std::string& path);

// Creates `dir` and its missing parents (throws an I/O error).
void make_directories(const std::string& dir);

}  // namespace sim
