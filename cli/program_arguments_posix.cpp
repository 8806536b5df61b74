// The program's arguments on POSIX systems: argv, byte for byte.
#include "cli/program_arguments.h"

namespace tools {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace tools
