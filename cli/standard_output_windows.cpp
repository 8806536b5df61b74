// Checked standard output on Windows: in binary mode, so that an answer is
// the same bytes as on other systems (lines end in "\n", never "\r\n"); a
// failed write leaves the stream's error flag and errno, read at the end.
// A reader that went away (a closed pipe) ends the program quietly.
// Everything the program prints is UTF-8 (file names in any language among
// it): a pipe or a file gets those bytes as they are, and a console, which
// shows bytes in its output code page, has that code page set to UTF-8 while
// the program runs and put back when it ends.
#include "cli/standard_output.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/commands.h"

namespace tools {

namespace {
constexpr std::size_t kBufferBytes = 65536;
int g_first_error = 0;
UINT g_console_code_page = 0;  // the console's own, to put back; 0 when unchanged

bool is_console(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

void restore_console_code_page() {
  if (g_console_code_page != 0) SetConsoleOutputCP(g_console_code_page);
}

void show_utf8_on_the_console() {
  if (!is_console(STD_OUTPUT_HANDLE) && !is_console(STD_ERROR_HANDLE)) return;
  const UINT own = GetConsoleOutputCP();
  if (own == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  g_console_code_page = own;
  std::atexit(restore_console_code_page);
}

}  // namespace

void watch_standard_output() {
  show_utf8_on_the_console();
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
