// varnholt export-fmu in a build without the FMU (Windows: no libzip for
// mingw-w64 to pack it with; ARM64 Linux: no FMI 2.0 folder for its library):
// it says so, and why (VARNHOLT_NO_FMU_BECAUSE, from the build).
#include <cstdio>

#include "cli/commands.h"

namespace {
constexpr const char* kNoFmu =
    "varnholt export-fmu: the FMU is not in this build (" VARNHOLT_NO_FMU_BECAUSE ")\n";
}  // namespace

int run_export_fmu(const std::vector<std::string>&) {
  std::fputs(kNoFmu, stderr);
  return kExitFailure;
}
