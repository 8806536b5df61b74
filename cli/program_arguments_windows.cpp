// The program's arguments on Windows: the UTF-16 command line, split as the C
// runtime splits it for argv (CommandLineToArgvW), each argument converted to
// UTF-8.
#include "cli/program_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/path_text.h"

namespace tools {

std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Without the wide command line (never seen), argv is all there is.
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  // A path's conversion of UTF-16 text: the one UTF-8 conversion of file names.
  for (int i = 1; i < count; ++i) args.push_back(platform::utf8_from_path(std::wstring(wide[i])));
  LocalFree(wide);
  return args;
}

}  // namespace tools
