// Every output file of the program is written here, by one rule:
//
// - A file that appears under its name only when it is complete: written to
//   a temporary file in the same directory (named after the writing process,
//   so that a later run can tell a killed run's leftovers) and renamed over
//   the name. Every write, flush, sync and close is checked; a file never
//   renamed is removed, and whatever had that name is untouched.
// - A name that is a symbolic link is followed to the file the link ends at
//   (also one that does not exist yet): that file is the one replaced, by a
//   temporary beside it, in its own directory; the link stays a link.
// - Anything else at the name (a directory, a device, a FIFO, a socket) is
//   refused: "PATH is not a regular file". Only a writer of a stream that a
//   device can take (the CSV trace) may be given one: it writes straight
//   into it, every write checked, with nothing to rename or remove.
#pragma once

#include <cstdio>
#include <string>

namespace sim {

// The directory a file at `path` lies in ("." for a bare name).
std::string directory_of(const std::string& path);

// Whether a writer's output may go straight into a device or a FIFO.
enum class Streaming { kRefused, kAllowed };

// What the rule says of an output at `path`.
enum class OutputTarget {
  kReplaceable,      // a regular file, or none: written by temporary and rename
  kStream,           // a device or FIFO a streaming writer writes straight into
  kNotARegularFile,  // refused: "PATH is not a regular file"
  kCannotWrite,      // refused: its directory is missing or takes no files
};

// The rule applied to `path`, with the reason of a refusal in `why`; checked
// before the work whose result goes there.
OutputTarget check_output_target(const std::string& path, Streaming streaming, std::string* why);

// The file an output at `path` goes to: its symbolic links followed to the
// last (which need not exist); `path` itself when it is no link. False with
// `why` for links that go round in a loop or cannot be read.
bool final_target(const std::string& path, std::string* target, std::string* why);

class AtomicFile {
 public:
  // Creates the temporary file next to the final target of `path`, or opens
  // the device it names when `streaming` allows (throws an I/O error, also
  // "cannot write PATH: PATH is not a regular file").
  explicit AtomicFile(const std::string& path, Streaming streaming = Streaming::kRefused);
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::string& path() const { return path_; }
  // The file renamed over: `path` with its symbolic links followed.
  const std::string& target_path() const { return target_path_; }
  // The temporary (empty when writing straight into a device).
  const std::string& temp_path() const { return temp_path_; }
  // Written straight into a device or FIFO: no temporary, no rename.
  bool streams() const { return streams_; }
  // The open temporary file, for writers that write through stdio.
  std::FILE* stream() { return stream_; }
  // Writes all of `bytes` (throws an I/O error).
  void write(const void* bytes, std::size_t size);
  // Hands what was written so far to the system (throws an I/O error).
  void flush();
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
  std::string path_, target_path_, temp_path_;
  std::FILE* stream_ = nullptr;
  bool streams_ = false;
  bool finished_ = false;
  bool done_ = false;
};

// Whether an AtomicFile can be written at `path` (check_output_target gives
// kReplaceable, or kStream where `streaming` allows): false with the reason
// ("PATH is not a regular file", "the directory DIR does not exist", "DIR is
// not a directory", "cannot write in DIR: REASON").
bool can_replace(const std::string& path, std::string* why,
                 Streaming streaming = Streaming::kRefused);

// Removes the temporaries that AtomicFiles at `path` (its final target) left
// behind when their writer died (a killed run's); those of a live writer
// stay. Called before a new one is written there.
void remove_stale_temporaries_of(const std::string& path);

// Creates `dir` and its missing parents (throws an I/O error).
void make_directories(const std::string& dir);

}  // namespace sim
