// Reading debugger commands from a terminal (readline, when built with it), a
// file or a pipe.
#include "cli/debug_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
      : stream_(stream), owned_(owned), interactive_(interactive) {}
  ~StreamInput() override {
    std::free(buffer_);
    if (owned_) std::fclose(stream_);
  }
  bool read(std::string* line) override {
    if (interactive_) {
      std::fputs(kPrompt, stdout);
      std::fflush(stdout);
    }
    const ssize_t n = ::getline(&buffer_, &capacity_, stream_);
    if (n < 0) return false;
    line->assign(buffer_, static_cast<std::size_t>(n));
    while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
    return true;
  }
  bool interactive() const override { return interactive_; }

 private:
  std::FILE* stream_;
  bool owned_, interactive_;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
};

#ifdef VARNHOLT_HAVE_READLINE
// A terminal: line editing, and history of the lines typed.
class TerminalInput : public CommandInput {
 public:
  bool read(std::string* line) override {
    std::fflush(stdout);
    char* text = readline(kPrompt);
    if (text == nullptr) return false;
    line->assign(text);
    if (!line->empty()) add_history(text);
    std::free(text);
    return true;
  }
  bool interactive() const override { return true; }
};
#endif

}  // namespace

std::unique_ptr<CommandInput> open_command_input(const std::string& path, std::string* error) {
  if (!path.empty()) {
    std::FILE* f = std::fopen(path.c_str(), "r");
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
