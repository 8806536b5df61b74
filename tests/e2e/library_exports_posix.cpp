// A shared library's exports on POSIX systems: its defined dynamic symbols,
// as nm lists them.
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/library_exports.h"

namespace e2e {

std::optional<std::vector<std::string>> defined_exports(const std::string& path, std::string* why) {
  if (std::system("command -v nm >/dev/null 2>&1") != 0) {
    *why = "nm is not installed";
    return std::nullopt;
  }
  const std::string command = "nm -D --defined-only '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *why = "cannot run nm";
    return std::nullopt;
  }
  std::vector<std::string> symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t space = text.find_last_of(' ');
    symbols.push_back(space == std::string::npos ? text : text.substr(space + 1));
  }
  if (pclose(pipe) != 0) {
    *why = "nm failed on " + path;
    return std::nullopt;
  }
  return symbols;
}

}  // namespace e2e
