// Every output file by one rule: temporary file plus rename, links followed,
// anything else than a regular file refused unless a stream may go into it.
#include "sim/files/atomic_file.h"

#include <cerrno>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "sim/engine/error.h"

namespace sim {

// Takes an output from its path to its final place in stages: the constructor follows the links
// and opens a temporary beside the target or, where allowed, the device itself; the writer fills
// it; finish() completes it; the rename publishes it. finished_ means complete but not yet
// published, done_ that nothing is left to close or remove, and streams_ switches off the sync,
// mode, rename and removal steps. A failed write, sync or rename goes through fail(), which
// discards before it throws. The free functions apply the same link and kind tests without opening
// an output.
std::string directory_of(const std::string& path) {
  const std::string parent = platform::path_from_utf8(path).parent_path().string();
  return parent.empty() ? std::string(".") : parent;
}

namespace {

namespace fs = std::filesystem;

// A chain of links longer than this is taken for a loop, as the system does.
constexpr int kMaxLinks = 40;

// What a file that is not a regular one is, for the refusal's message.
const char* kind_of(const fs::file_status& status) {
  switch (status.type()) {
    case fs::file_type::directory:
      return "a directory";
    case fs::file_type::character:
      return "a character device";
    case fs::file_type::block:
      return "a block device";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "not a file";
  }
}

// The status of the final target itself (no link: final_target followed them).
fs::file_status status_of(const std::string& target) {
  std::error_code ec;
  return fs::symlink_status(platform::path_from_utf8(target), ec);
}

// A missing file, or one whose status could not be read, does not count as existing here, so it is
// not refused for its kind and the later steps deal with it.
bool refused_kind(const fs::file_status& status) {
  return fs::exists(status) && !fs::is_regular_file(status);
}

// Only asked about targets that refused_kind() has picked out; a directory is refused even when
// streaming is allowed.
bool streamable(const fs::file_status& status, Streaming streaming) {
  return streaming == Streaming::kAllowed && !fs::is_directory(status);
}

std::string not_regular(const std::string& path, const std::string& target,
                        const fs::file_status& status) {
  std::string what = kind_of(status);
  if (target != path) what += ", where its symbolic links end: " + target;
  return path + " is not a regular file (" + what + ")";
}

}  // namespace

bool final_target(const std::string& path, std::string* target, std::string* why) {
  fs::path p = platform::path_from_utf8(path);
  // The bound is inclusive, so that a chain of exactly 40 links still gets a last pass that finds
  // the file at its end; a 41st link fails.
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::error_code ec;
    // symlink_status looks at the name itself, so a link whose target is missing is still
    // followed, and a missing name ends the chain successfully.
    if (!fs::is_symlink(fs::symlink_status(p, ec))) {
      *target = platform::utf8_from_path(p);
      return true;
    }
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) {
      *why = "cannot read the symbolic link " + platform::utf8_from_path(p) + ": " + ec.message();
      return false;
    }
    // A relative link counts from the directory of the link, not from the working directory:
    // a/link pointing to ../b/f becomes a/../b/f.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  *why =
      path + " is a chain of more than " + std::to_string(kMaxLinks) + " symbolic links (a loop)";
  return false;
}

AtomicFile::AtomicFile(const std::string& path, Streaming streaming) : path_(path) {
  done_ = true;  // until there is something to remove
  const std::string name = platform::path_from_utf8(path).filename().string();
  // A path ending in a slash, such as "out/", has an empty filename and is caught here too.
  if (name.empty() || name == "." || name == "..")
    throw Error(Error::kIo, "not a file name: " + path);
  std::string why;
  if (!final_target(path, &target_path_, &why))
    throw Error(Error::kIo, "cannot write " + path + ": " + why);
  const fs::file_status status = status_of(target_path_);
  if (refused_kind(status)) {
    if (!streamable(status, streaming))
      throw Error(Error::kIo,
                  "cannot write " + path + ": " + not_regular(path, target_path_, status));
    stream_ = platform::open_for_streaming(target_path_);
    if (!stream_) {
      // ENXIO on a FIFO means that no reader has it open; on a device the same code has another
      // meaning, hence the second test.
      const std::string reason = errno == ENXIO && fs::is_fifo(status)
                                     ? std::string("nobody reads the FIFO")
                                     : platform::error_text(errno);
      throw Error(Error::kIo, "cannot write " + path + ": " + reason);
    }
    streams_ = true;
    // From here discard() has a stream to close, though no file to remove.
    done_ = false;
    return;
  }
  // The temporary has to share the target's directory, because a rename cannot cross file systems.
  stream_ = platform::create_temporary(target_path_, &temp_path_);
  if (!stream_)
    throw Error(Error::kIo, "cannot write " + path + ": " + platform::error_text(errno));
  done_ = false;
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::fail(const std::string& reason) {
  discard();
  throw Error(Error::kIo, "cannot write " + path_ + ": " + reason);
}

// The caller passes errno by value, so the number is fixed before discard() makes calls that may
// change it.
void AtomicFile::fail_with_errno(int error) { fail(platform::error_text(error)); }

void AtomicFile::write(const void* bytes, std::size_t size) {
  if (std::fwrite(bytes, 1, size, stream_) != size) fail_with_errno(errno);
}

void AtomicFile::flush() {
  if (std::fflush(stream_) != 0) fail_with_errno(errno);
}

void AtomicFile::write_back_early() {
  flush();
  // Early write-back only concerns a temporary on disk; for a device or FIFO the flush is all
  // there is to do.
  if (!streams_) platform::start_writeback(stream_);
}

void AtomicFile::close_stream() {
  if (!stream_) return;
  // fclose reports a failed flush of what was still buffered.
  const int rc = std::fclose(stream_);
  // errno is saved at once, and stream_ is cleared even when the close failed: fclose gives up the
  // stream either way, and discard() would otherwise close it a second time.
  const int err = errno;
  stream_ = nullptr;
  if (rc != 0) fail_with_errno(err);
}

// Calling this twice is harmless before the rename, so a caller may finish() first and commit()
// later. If close_stream() was called earlier, the temporary is synced by its path instead of
// through the stream.
void AtomicFile::finish() {
  if (done_) throw Error(Error::kIo, "cannot write " + path_ + ": the file is already done");
  if (finished_) return;
  if (stream_) {
    // A write that failed earlier leaves the error flag (and maybe nothing to
    // flush): its writer reported it then; here only the flag is left.
    errno = 0;
    // ferror sets no errno, so an old write error with nothing left to flush leaves it at zero and
    // is reported as EIO.
    if (std::fflush(stream_) != 0 || std::ferror(stream_))
      fail_with_errno(errno != 0 ? errno : EIO);
    // A device or FIFO has taken every byte once flushed: nothing to sync.
    if (!streams_ && !platform::sync_stream(stream_)) fail_with_errno(errno);
    close_stream();
  } else if (streams_) {
    throw Error(Error::kIo, "cannot write " + path_ + ": the stream is already closed");
  } else if (!platform::sync_path(temp_path_)) {
    fail_with_errno(errno);
  }
  if (!streams_ && !platform::set_creation_mode(temp_path_)) fail_with_errno(errno);
  // done_ stays false, so a finished file that is never renamed is still removed by the
  // destructor.
  finished_ = true;
}

void AtomicFile::rename_into_place() {
  rename_into_place_unsynced();
  // The new name is recorded in the directory, not in the file that finish() synced, so the
  // directory needs its own sync after the rename.
  if (!streams_) platform::sync_directory(directory_of(target_path_));
}

void AtomicFile::rename_into_place_unsynced() {
  if (!finished_ || done_)
    throw Error(Error::kIo, "cannot write " + path_ + ": the file is not finished");
  // Written straight into its device: there is nothing to rename.
  if (!streams_ && !platform::replace_file_unsynced(temp_path_, target_path_))
    fail_with_errno(errno);
  // The temporary's name is gone after the rename; this turns the destructor's discard() into a
  // no-op and makes a further finish() or rename throw.
  done_ = true;
}

void AtomicFile::commit() {
  finish();
  rename_into_place();
}

void AtomicFile::discard() {
  if (done_) return;
  if (stream_) {
    // The result of the close is ignored because the contents are being thrown away.
    std::fclose(stream_);
    stream_ = nullptr;
  }
  // A device written straight into is never removed: only a temporary is.
  if (!streams_) platform::remove_file(temp_path_);
  done_ = true;
}

// The kind of the target is tested before its directory, and `why` is set only on a refusal.
OutputTarget check_output_target(const std::string& path, Streaming streaming, std::string* why) {
  std::string target;
  if (!final_target(path, &target, why)) return OutputTarget::kCannotWrite;
  const fs::file_status status = status_of(target);
  if (refused_kind(status)) {
    if (streamable(status, streaming)) return OutputTarget::kStream;
    *why = not_regular(path, target, status);
    return OutputTarget::kNotARegularFile;
  }
  std::error_code ec;
  const std::string dir = directory_of(target);
  // Unlike the target's status, this one follows links, so a directory reached through a symbolic
  // link is accepted.
  const fs::file_status dir_status = fs::status(platform::path_from_utf8(dir), ec);
  if (!fs::exists(dir_status)) {
    *why = "the directory " + dir + " does not exist";
    return OutputTarget::kCannotWrite;
  }
  if (!fs::is_directory(dir_status)) {
    *why = dir + " is not a directory";
    return OutputTarget::kCannotWrite;
  }
  // What counts is creating files in the directory, since the old file is replaced by a rename and
  // never opened for writing.
  if (!platform::can_create_files_in(dir)) {
    *why = "cannot write in " + dir + ": " + platform::error_text(errno);
    return OutputTarget::kCannotWrite;
  }
  return OutputTarget::kReplaceable;
}

bool can_replace(const std::string& path, std::string* why, Streaming streaming) {
  const OutputTarget target = check_output_target(path, streaming, why);
  return target == OutputTarget::kReplaceable || target == OutputTarget::kStream;
}

void remove_stale_temporaries_of(const std::string& path) {
  std::string final_path, why;
  // If the links cannot be followed, the given path itself is used and the reason is dropped, so
  // the clean-up goes on beside the link.
  const std::filesystem::path target(final_target(path, &final_path, &why) ? final_path : path);
  const std::string parent = target.parent_path().string();
  platform::remove_stale_temporaries(parent.empty() ? "." : parent, {target.filename().string()});
}

void make_directories(const std::string& dir) {
  std::error_code ec;
  const std::filesystem::path place = platform::path_from_utf8(dir);
  // Directories that already exist are no error, so repeated calls are fine.
  std::filesystem::create_directories(place, ec);
  if (ec) throw Error(Error::kIo, "cannot create the directory " + dir + ": " + ec.message());
  // Confirms that a directory really stands at the path; a status that cannot be read is refused
  // in the same way.
  if (!std::filesystem::is_directory(place, ec)) throw Error(Error::kIo, "not a directory: " + dir);
}

}  // namespace sim
