// The program's arguments after its name, as UTF-8 on every system. On POSIX
// systems they are argv as given; on Windows the command line is read as
// UTF-16 (argv holds it in the system's code page, which turns every
// character beyond that code page into '?'). One body per platform
// (program_arguments_posix.cpp).
#pragma once

#include <string>
#include <vector>

namespace tools {

std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace tools
