// Files that appear complete or not at all: temporary file plus rename.
#include "sim/atomic_file.h"

#include <cerrno>
#include <filesystem>

#include "sim/error.h"
#include "sim/platform/file_system.h"
#include "sim/platform/path_text.h"

namespace sim {

// Writes a file under a temporary name and renames it over the real one once its contents are on
// disk. An AtomicFile is written to, then finished, then renamed; commit() does the last two.
// finished_ marks a temporary ready for its rename, and done_ one that was renamed or removed,
// after which discard() does nothing. Write failures go through fail(), which removes the
// temporary before it throws. The free functions prepare the target: they test it, clear leftovers
// and create directories.
std::string directory_of(const std::string& path) {
  const std::string parent = platform::path_from_utf8(path).parent_path().string();
  return parent.empty() ? std::string(".") : parent;
}

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  const std::string name = platform::path_from_utf8(path).filename().string();
  // A path ending in a slash has an empty file name, and "." and ".." name directories, so none of
  // them can be the target of the rename.
  if (name.empty() || name == "." || name == "..")
    throw Error(Error::kIo, "not a file name: " + path);
  stream_ = platform::create_temporary(path, &temp_path_);
  if (!stream_) {
    done_ = true;
    throw Error(Error::kIo, "cannot write " + path + ": " + platform::error_text(errno));
  }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::fail(const std::string& reason) {
  discard();
  throw Error(Error::kIo, "cannot write " + path_ + ": " + reason);
}

// The error code is passed by value because fail() closes and removes the temporary first, which
// may change errno.
void AtomicFile::fail_with_errno(int error) { fail(platform::error_text(error)); }

void AtomicFile::write(const void* bytes, std::size_t size) {
  if (std::fwrite(bytes, 1, size, stream_) != size) fail_with_errno(errno);
}

void AtomicFile::write_back_early() {
  // The flush has to come first: the system can only start writing what has left stdio's buffer.
  if (std::fflush(stream_) != 0) fail_with_errno(errno);
  platform::start_writeback(stream_);
}

void AtomicFile::close_stream() {
  if (!stream_) return;
  // fclose reports a failed flush of what was still buffered.
  const int rc = std::fclose(stream_);
  const int err = errno;
  // The stream is gone after fclose even when that failed. Clearing the pointer before the error
  // is raised keeps discard() from closing it a second time.
  stream_ = nullptr;
  if (rc != 0) fail_with_errno(err);
}

void AtomicFile::finish() {
  if (done_) throw Error(Error::kIo, "cannot write " + path_ + ": the file is already done");
  if (finished_) return;
  // The stream is null here if close_stream() was called earlier, and the file is then synced by
  // its path. Either way the sync comes before the rename; otherwise a crash could leave the name
  // on a file whose data never reached the disk.
  if (stream_) {
    // A write that failed earlier leaves the error flag (and maybe nothing to
    // flush): its writer reported it then; here only the flag is left.
    errno = 0;
    // errno was set to zero above so that an old value is not reported; if only the stream's error
    // flag is set, EIO stands in as the reason.
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) fail_with_errno(errno != 0 ? errno : EIO);
    if (!platform::sync_stream(stream_)) fail_with_errno(errno);
    close_stream();
  } else if (!platform::sync_path(temp_path_)) {
    fail_with_errno(errno);
  }
  if (!platform::set_creation_mode(temp_path_)) fail_with_errno(errno);
  finished_ = true;
}

void AtomicFile::rename_into_place() {
  rename_into_place_unsynced();
  // The rename is a change to the directory, so the directory is synced as well, or a power
  // failure could undo it.
  platform::sync_directory(directory_of(path_));
}

void AtomicFile::rename_into_place_unsynced() {
  if (!finished_ || done_) throw Error(Error::kIo, "cannot write " + path_ + ": the file is not finished");
  if (!platform::replace_file_unsynced(temp_path_, path_)) fail_with_errno(errno);
  // The temporary name no longer exists, so the destructor must not try to remove it.
  done_ = true;
}

void AtomicFile::commit() {
  finish();
  rename_into_place();
}

void AtomicFile::discard() {
  if (done_) return;
  if (stream_) {
    // Closed before it is removed, since Windows may refuse to delete an open file. The result of
    // fclose is ignored because the contents are being thrown away.
    std::fclose(stream_);
    stream_ = nullptr;
  }
  platform::remove_file(temp_path_);
  done_ = true;
}

// An existing file at the path is no obstacle, as the rename replaces it. The error_code overloads
// keep a failed lookup from throwing. The answer holds for the moment of the call only, so writing
// can still fail later.
bool can_replace(const std::string& path, std::string* why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(platform::path_from_utf8(path), ec)) {
    *why = path + " is a directory";
    return false;
  }
  const std::string dir = directory_of(path);
  const fs::file_status status = fs::status(platform::path_from_utf8(dir), ec);
  if (!fs::exists(status)) {
    *why = "the directory " + dir + " does not exist";
    return false;
  }
  if (!fs::is_directory(status)) {
    *why = dir + " is not a directory";
    return false;
  }
  if (!platform::can_create_files_in(dir)) {
    *why = "cannot write in " + dir + ": " + platform::error_text(errno);
    return false;
  }
  return true;
}

void remove_stale_temporaries_of(const std::string& path) {
  const std::filesystem::path target = platform::path_from_utf8(path);
  const std::string parent = target.parent_path().string();
  platform::remove_stale_temporaries(parent.empty() ? "." : parent, {target.filename().string()});
}

void make_directories(const std::string& dir) {
  std::error_code ec;
  const std::filesystem::path place = platform::path_from_utf8(dir);
  std::filesystem::create_directories(place, ec);
  if (ec) throw Error(Error::kIo, "cannot create the directory " + dir + ": " + ec.message());
  // Tested separately because create_directories may report no error when the name is already
  // taken by something that is not a directory.
  if (!std::filesystem::is_directory(place, ec))
    throw Error(Error::kIo, "not a directory: " + dir);
}

}  // namespace sim
