// Files that appear complete or not at all: temporary file plus rename.
#include "sim/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "sim/error.h"

namespace sim {

namespace {

[[noreturn]] void io_failure(const std::string& what, const std::string& path, int err) {
  throw Error(Error::kIo, what + " " + path + ": " + std::strerror(err));
}

mode_t creation_mode() {
  // The mode open(2) would give with 0666: the process's umask applied.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..")
    throw Error(Error::kIo, "not a file name: " + path);
  std::filesystem::path dir = p.parent_path();
  const std::string temp = (dir / ("." + name + ".tmp-XXXXXX")).string();
  std::vector<char> buffer(temp.begin(), temp.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) io_failure("cannot create a file next to", path, errno);
  temp_path_ = buffer.data();
  stream_ = ::fdopen(fd, "w");
  if (!stream_) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp_path_.c_str());
    io_failure("cannot open", temp_path_, err);
  }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::close_stream() {
  if (!stream_) return;
  const int rc = std::fclose(stream_);
  stream_ = nullptr;
  if (rc != 0) io_failure("cannot write", temp_path_, errno);
}

void AtomicFile::commit() {
  if (done_) throw Error(Error::kIo, "file already committed: " + path_);
  try {
    if (stream_) {
      if (std::fflush(stream_) != 0) io_failure("cannot write", temp_path_, errno);
      if (::fsync(::fileno(stream_)) != 0) io_failure("cannot write", temp_path_, errno);
      close_stream();
    } else {
      const int fd = ::open(temp_path_.c_str(), O_RDONLY);
      if (fd < 0) io_failure("cannot reopen", temp_path_, errno);
      const int rc = ::fsync(fd);
      const int err = errno;
      ::close(fd);
      if (rc != 0) io_failure("cannot write", temp_path_, err);
    }
    if (::chmod(temp_path_.c_str(), creation_mode()) != 0)
      io_failure("cannot set the permissions of", temp_path_, errno);
    if (::rename(temp_path_.c_str(), path_.c_str()) != 0)
      io_failure("cannot rename the finished file to", path_, errno);
  } catch (...) {
    discard();
    throw;
  }
  done_ = true;
}

void AtomicFile::discard() {
  if (done_) return;
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  ::unlink(temp_path_.c_str());
  done_ = true;
}

void make_directories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw Error(Error::kIo, "cannot create the directory " + dir + ": " + ec.message());
  if (!std::filesystem::is_directory(dir, ec))
    throw Error(Error::kIo, "not a directory: " + dir);
}

}  // namespace sim
