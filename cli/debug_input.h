// Where the debugger's commands come from: a terminal with line editing and
// history, a commands file, or standard input read as a script.
#pragma once

#include <memory>
#include <string>

namespace debug {

class CommandInput {
 public:
  virtual ~CommandInput() = default;
  // The next command line, without its newline; false at the end of input.
  virtual bool read(std::string* line) = 0;
  // A person at a terminal: prompts are shown and an empty line repeats a step.
  virtual bool interactive() const = 0;
};

// From `path` when it is not empty, otherwise from standard input: with line
// editing when standard input is a terminal. Null (with a reason) when the
// file cannot be opened.
std::unique_ptr<CommandInput> open_command_input(const std::string& path, std::string* error);

}  // namespace debug
