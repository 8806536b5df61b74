// Loading the model library for the tools, and their error lines.
#include "cli/tools_common.h"

#include <cstdio>

namespace tools {

bool open_model_library(host::ModelLibrary* library, const char* tool) {
  const std::string path = host::ModelLibrary::default_path();
  std::string error;
  if (library->open(path, &error)) return true;
  complain(tool, "cannot load the model library " + path + ": " + error);
  return false;
}

void complain(const char* tool, const std::string& message) {
  std::fprintf(stderr, "varnholt %s: %s\n", tool, message.c_str());
}

std::string count_of(long n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

}  // namespace tools
