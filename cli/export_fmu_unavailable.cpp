// varnholt export-fmu in a build without the FMU (Windows: no libzip for
// mingw-w64 to pack it with): it says so.
#include <cstdio>

#include "cli/commands.h"

namespace {
constexpr const char* kNoFmu =
    "varnholt export-fmu: the FMU is not in this build (there is no libzip for Windows)\n";
}  // namespace

int run_export_fmu(const std::vector<std::string>&) {
  std::fputs(kNoFmu, stderr);
  return kExitFailure;
}
