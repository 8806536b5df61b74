// Checked standard output on POSIX systems with the GNU C library: stdout is
// replaced by a stream (fopencookie) over file descriptor 1 that keeps the
// error of the first write that failed. A stream loses that error: the C
// library sets only its error flag, and errno is long gone by exit.
// A terminal keeps the ordinary stream, which line editing relies on.
#include "cli/standard_output.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace tools {

namespace {

constexpr std::size_t kBufferBytes = 65536;
int g_first_error = 0;

ssize_t write_out(void*, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (g_first_error == 0) g_first_error = n < 0 ? errno : EIO;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// The end SIGPIPE gives, also when it was ignored and the write said EPIPE.
[[noreturn]] void end_as_by_sigpipe() {
  ::signal(SIGPIPE, SIG_DFL);
  ::raise(SIGPIPE);
  ::_exit(128 + SIGPIPE);
}

}  // namespace

void watch_standard_output() {
  if (::isatty(STDOUT_FILENO) == 1) return;
  cookie_io_functions_t functions{};
  functions.write = write_out;
  std::FILE* stream = ::fopencookie(nullptr, "w", functions);
  if (stream == nullptr) return;  // the ordinary stream still gets checked at the end
  std::setvbuf(stream, nullptr, _IOFBF, kBufferBytes);
  std::fflush(stdout);
  stdout = stream;
}

bool standard_output_failed() { return g_first_error != 0 || std::ferror(stdout); }

int finish_standard_output(int status, const char* program) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int flush_error = errno;
  if (flushed && !std::ferror(stdout)) return status;
  int error = g_first_error != 0 ? g_first_error : flush_error != 0 ? flush_error : EIO;
  if (error == EPIPE) end_as_by_sigpipe();
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program, std::strerror(error));
  return kExitFailure;
}

}  // namespace tools
