// Checked standard output on Windows: in binary mode, so that an answer is
// the same bytes as on other systems (lines end in "\n", never "\r\n"); a
// failed write leaves the stream's error flag and errno, read at the end.
// A reader that went away (a closed pipe) ends the program quietly.
#include "cli/standard_output.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace tools {

namespace {
constexpr std::size_t kBufferBytes = 65536;
int g_first_error = 0;
}  // namespace

void watch_standard_output() {
  _setmode(_fileno(stdout), _O_BINARY);
  if (_isatty(_fileno(stdout)) == 0) std::setvbuf(stdout, nullptr, _IOFBF, kBufferBytes);
}

bool standard_output_failed() {
  if (std::ferror(stdout) && g_first_error == 0) g_first_error = errno != 0 ? errno : EIO;
  return g_first_error != 0;
}

int finish_standard_output(int status, const char* program) {
  const bool failed_before = standard_output_failed();
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int flush_error = errno;
  if (flushed && !failed_before && !std::ferror(stdout)) return status;
  const int error = g_first_error != 0 ? g_first_error : flush_error != 0 ? flush_error : EIO;
  if (error == EPIPE || error == EINVAL) return status;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program, std::strerror(error));
  return kExitFailure;
}

}  // namespace tools
