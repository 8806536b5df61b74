// Reading debugger commands from a terminal (readline, when built with it), a
// file or a pipe.
#include "cli/debug_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli/line_input.h"
#include "platform/open_file.h"
#include "platform/path_text.h"

#ifdef VARNHOLT_HAVE_READLINE
#include <readline/history.h>
#include <readline/readline.h>
#endif

namespace debug {

namespace {

constexpr const char* kPrompt = "(varnholt) ";

// Lines from a stream; no prompt unless a person is typing them.
class StreamInput : public CommandInput {
 public:
  StreamInput(std::FILE* stream, bool owned, bool interactive)
      : stream_(stream), owned_(owned), interactive_(interactive), lines_(stream) {}
  ~StreamInput() override {
    if (owned_) std::fclose(stream_);
  }
  bool read(std::string* line) override {
    if (interactive_) {
      std::fputs(kPrompt, stdout);
      std::fflush(stdout);
    }
    for (;;) {
      const tools::LineReader::Result got = lines_.read(line);
      if (got == tools::LineReader::kLine) break;
      if (got != tools::LineReader::kTooLong && got != tools::LineReader::kNulByte) return false;
      // The command is refused, not cut short at its NUL or its limit.
      std::fflush(stdout);
      std::fprintf(stderr, "error: %s\n", tools::line_problem(got, lines_.line_number()).c_str());
    }
    while (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }
  bool interactive() const override { return interactive_; }

 private:
  std::FILE* stream_;
  bool owned_, interactive_;
  tools::LineReader lines_;
};

#ifdef VARNHOLT_HAVE_READLINE
// A terminal: line editing, and history of the lines typed.
class TerminalInput : public CommandInput {
 public:
  bool read(std::string* line) override {
    std::fflush(stdout);
    char* text = nullptr;
    for (;;) {
      text = readline(kPrompt);
      if (text == nullptr) return false;
      if (std::strlen(text) <= tools::kMaxLineBytes) break;
      std::free(text);
      std::fprintf(stderr, "error: %s\n",
                   tools::line_problem(tools::LineReader::kTooLong, ++typed_).c_str());
    }
    ++typed_;
    line->assign(text);
    if (!line->empty()) add_history(text);
    std::free(text);
    return true;
  }
  bool interactive() const override { return true; }

 private:
  long typed_ = 0;  // lines typed so far
};
#endif

}  // namespace

std::unique_ptr<CommandInput> open_command_input(const std::string& path, std::string* error) {
  if (!path.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(platform::path_from_utf8(path), ec)) {
      *error = "--commands: " + path + " is a directory, not a file of commands";
      return nullptr;
    }
    std::FILE* f = platform::open_file(path, "r");
    if (f == nullptr) {
      *error = "cannot open " + path + ": " + std::strerror(errno);
      return nullptr;
    }
    return std::make_unique<StreamInput>(f, true, false);
  }
  const bool terminal = isatty(STDIN_FILENO) != 0;
#ifdef VARNHOLT_HAVE_READLINE
  if (terminal) return std::make_unique<TerminalInput>();
#endif
  return std::make_unique<StreamInput>(stdin, false, terminal);
}

}  // namespace debug
