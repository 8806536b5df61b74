// varnholt export-fmu: packs the FMU binaries of this program's own build or
// prefix and a description of them into Varnholt.fmu.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/tools_common.h"
#include "fmu/archive.h"
#include "sim/engine/error.h"
#include "sim/files/atomic_file.h"

namespace {

// Reads the options, refuses an unusable output target, gathers the platform binaries, writes the
// archive and prints what went into it. Control runs straight down run_export_fmu, and each stage
// returns its own exit code, so a later stage can count on what the earlier ones settled. Bad
// options, an --out that is not a regular file and kInput errors while gathering are usage errors.
// Other sim::Error kinds from gathering, and any sim::Error from the export itself, are failures.
constexpr const char* kTool = "export-fmu";
constexpr const char* kUsage =
    "usage: varnholt export-fmu [--fmi 2|3] [--platforms LIST] [--out FILE]\n"
    "\n"
    "Writes the arm model as an FMU (co-simulation and model exchange):\n"
    "modelDescription.xml and the binaries. FMI 2.0 (the default): binaries/linux64/\n"
    "with Varnholt.so and what it loads from beside itself, a copy for each\n"
    "instance: the instance library, the host library and the model library.\n"
    "FMI 3.0: the same in binaries/x86_64-linux/, its instance library the 3.0\n"
    "one; its variables are arrays (q, qd, p, ...).\n"
    "Binaries of other platforms that cross-builds have handed to this build\n"
    "(Windows: binaries/win64/ and x86_64-windows/; ARM64 Linux, FMI 3.0 only:\n"
    "binaries/aarch64-linux/) are packed too; the platforms packed are listed.\n"
    "\n"
    "  --fmi 2|3         the FMI version (default 2: what every importer reads, and\n"
    "                    what earlier builds wrote)\n"
    "  --platforms LIST  the platforms to pack, comma-separated, of x86_64-linux,\n"
    "                    x86_64-windows and aarch64-linux (default: every platform\n"
    "                    whose binaries are there); one that is not there fails\n"
    "  --out FILE        the archive to write (default Varnholt.fmu); it appears\n"
    "                    whole or not at all\n"
    "  --help            show this text\n";

// The names of a comma-separated list; an empty name is kept, to be refused.
std::vector<std::string> names_of(const std::string& list) {
  std::vector<std::string> names;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type comma = list.find(',', start);
    // Without a further comma, comma is npos and the count is larger than what remains, so substr
    // takes the rest. "a,,b" gives "a", "" and "b"; "a," gives "a" and "".
    names.push_back(list.substr(start, comma - start));
    if (comma == std::string::npos) return names;
    start = comma + 1;
  }
}

}  // namespace

// Arguments are handled from left to right: a repeated option replaces its earlier value, and
// --help wins only over what follows it, since a bad argument before it has already returned.
int run_export_fmu(const std::vector<std::string>& args) {
  std::string out = "Varnholt.fmu";
  fmu::FmiVersion version = fmu::FmiVersion::k2;
  std::vector<std::string> platforms;  // empty: all there are
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    // The value is consumed only when it is valid. Otherwise control falls through to the
    // complaint at the end of the loop, so "--fmi" alone and "--fmi 4" get the same message.
    if (args[i] == "--fmi" && i + 1 < args.size() && (args[i + 1] == "2" || args[i + 1] == "3")) {
      version = args[++i] == "3" ? fmu::FmiVersion::k3 : fmu::FmiVersion::k2;
      continue;
    }
    if (args[i] == "--platforms" && i + 1 < args.size() && !args[i + 1].empty()) {
      platforms = names_of(args[++i]);
      continue;
    }
    if (args[i] == "--out" && i + 1 < args.size() && !args[i + 1].empty()) {
      out = args[++i];
      continue;
    }
    // Reached by an option whose value is absent or refused above, and by unknown words. The last
    // arm is a std::string, which makes the whole conditional one.
    tools::complain(kTool, args[i] == "--out"         ? "--out needs a file name"
                           : args[i] == "--fmi"       ? "--fmi needs 2 or 3"
                           : args[i] == "--platforms" ? "--platforms needs a list of platforms"
                                                      : "unknown argument '" + args[i] + "'");
    std::fputs("(see varnholt export-fmu --help)\n", stderr);
    return kExitUsage;
  }
  // A device, FIFO or directory at --out is refused before anything is packed.
  std::string problem;
  // Only kNotARegularFile ends the command here; any other result goes on to the packing.
  if (sim::check_output_target(out, sim::Streaming::kRefused, &problem) ==
      sim::OutputTarget::kNotARegularFile) {
    tools::complain(kTool, "--out: " + problem);
    std::fputs("(see varnholt export-fmu --help)\n", stderr);
    return kExitUsage;
  }
  std::vector<fmu::PlatformBinaries> binaries;
  // This try is apart from the export's because kInput means something else here: the user's
  // choice of platforms or version cannot be met, which is bad usage.
  try {
    binaries = fmu::fmu_platform_binaries(version, platforms);
  } catch (const sim::Error& e) {
    tools::complain(kTool, e.what());
    if (e.kind() != sim::Error::kInput) return kExitFailure;
    std::fputs("(see varnholt export-fmu --help)\n", stderr);
    return kExitUsage;
  }
  try {
    const fmu::ExportedFmu fmu = fmu::export_fmu(out, binaries, version);
    if (version == fmu::FmiVersion::k3)
      std::printf("FMU: %s (FMI 3.0, instantiation token %s)\n", out.c_str(), fmu.guid.c_str());
    else std::printf("FMU: %s (GUID %s)\n", out.c_str(), fmu.guid.c_str());
    // The separator goes before each name but the first: two platforms a and b print as "a, b".
    std::string packed;
    for (const std::string& platform : fmu.platforms)
      packed += (packed.empty() ? "" : ", ") + platform;
    std::printf("platforms: %s\n", packed.c_str());
    for (const std::string& entry : fmu.entries) std::printf("  %s\n", entry.c_str());
    return kExitOk;
  } catch (const sim::Error& e) {
    tools::complain(kTool, e.what());
    return kExitFailure;
  }
}
