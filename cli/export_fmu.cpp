// varnholt export-fmu: packs the FMU binaries of this program's own build or
// prefix and a description of them into Varnholt.fmu.
#include <cstdio>

#include "cli/commands.h"
#include "cli/tools_common.h"
#include "fmu/archive.h"
#include "sim/files/atomic_file.h"
#include "sim/engine/error.h"

namespace {

constexpr const char* kTool = "export-fmu";
constexpr const char* kUsage =
    "usage: varnholt export-fmu [--out FILE]\n"
    "\n"
    "Writes the arm model as an FMI 2.0 FMU (co-simulation and model exchange):\n"
    "modelDescription.xml and binaries/linux64/ with Varnholt.so and what it loads\n"
    "from beside itself, a copy for each instance: the instance library, the host\n"
    "library and the model library.\n"
    "\n"
    "  --out FILE   the archive to write (default Varnholt.fmu); it appears whole\n"
    "               or not at all\n"
    "  --help       show this text\n";

}  // namespace

int run_export_fmu(const std::vector<std::string>& args) {
  std::string out = "Varnholt.fmu";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (args[i] == "--out" && i + 1 < args.size() && !args[i + 1].empty()) {
      out = args[++i];
      continue;
    }
    tools::complain(kTool, args[i] == "--out" ? "--out needs a file name"
                                               : "unknown argument '" + args[i] + "'");
    std::fputs("(see varnholt export-fmu --help)\n", stderr);
    return kExitUsage;
  }
  // A device, FIFO or directory at --out is refused before anything is packed.
  std::string problem;
  if (sim::check_output_target(out, sim::Streaming::kRefused, &problem) == sim::OutputTarget::kNotARegularFile) {
    tools::complain(kTool, "--out: " + problem);
    std::fputs("(see varnholt export-fmu --help)\n", stderr);
    return kExitUsage;
  }
  try {
    const fmu::ExportedFmu fmu = fmu::export_fmu(out, fmu::fmu_binaries_dir());
    std::printf("FMU: %s (GUID %s)\n", out.c_str(), fmu.guid.c_str());
    for (const std::string& entry : fmu.entries) std::printf("  %s\n", entry.c_str());
    return kExitOk;
  } catch (const sim::Error& e) {
    tools::complain(kTool, e.what());
    return kExitFailure;
  }
}
