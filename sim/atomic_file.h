// A file that appears under its name only when it is complete: written to a
// temporary file in the same directory and renamed over the name at commit.
// A file never committed is removed, and whatever had that name is untouched.
#pragma once

#include <cstdio>
#include <string>

namespace sim {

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
  // Closes the stream (for writers such as matio that reopen the file by name).
  void close_stream();
  // Flushes, syncs, gives the file the permissions of a newly created file and
  // renames it over `path` (throws an I/O error; the temporary is then removed).
  void commit();
  // Removes the temporary file now.
  void discard();

 private:
  std::string path_, temp_path_;
  std::FILE* stream_ = nullptr;
  bool done_ = false;
};

// Creates `dir` and its missing parents (throws an I/O error).
void make_directories(const std::string& dir);

}  // namespace sim
