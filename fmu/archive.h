// Packing Varnholt.fmu: modelDescription.xml, written for the model library
// staged beside this platform's Varnholt.so, and a binaries folder for each
// platform packed, each with Varnholt.so or Varnholt.dll (the loader), the
// instance library, the FMU's host library and the model library.
#pragma once

#include <string>
#include <vector>

namespace fmu {

// Which FMI the FMU speaks. 2.0 packs binaries/linux64/ (and win64/), 3.0
// binaries/x86_64-linux/ (and x86_64-windows/, aarch64-linux/); each its
// loader, its instance library, the FMU's host and the model library.
enum class FmiVersion { k2, k3 };

struct ExportedFmu {
  std::string guid;
  std::vector<std::string> entries;    // the archive's file names, in order
  std::vector<std::string> platforms;  // the platforms packed, in order
};

// A platform's binaries to pack: its --platforms name and its staging folder.
struct PlatformBinaries {
  std::string platform, dir;
};

// Where this platform's binaries lie, found relative to the loaded host
// library so that an installed program packs its own prefix's files: in the
// folder under the host library's where the build stages them and cmake
// --install puts them. Throws sim::Error (kIo) naming it when it holds no
// Varnholt.so.
std::string fmu_binaries_dir(FmiVersion version = FmiVersion::k2);

// The platforms to pack and their folders: `asked` by name, or when it is
// empty this platform's and every other whose binaries a cross-build has
// handed over (beside this platform's staging folder). Throws sim::Error:
// kInput for a name that is no platform, or one the FMI version has no
// folder for; kIo for a platform whose binaries are not there (naming the
// cross-build that makes them).
std::vector<PlatformBinaries> fmu_platform_binaries(FmiVersion version,
                                                    const std::vector<std::string>& asked = {});

// Writes the FMU to `path` through a temporary file beside it (an
// AtomicFile), renamed over `path` only once it is synced and read back whole
// (throws sim::Error: kIo "cannot write PATH: REASON" when the archive cannot
// be written, the earlier file at `path` left as it was, or when a staged file
// cannot be read; kSimulation when the model library refuses). The
// description is that of the first platform's model library, which is this
// platform's. Temporaries of earlier exports to `path` whose writer is gone
// are removed first.
ExportedFmu export_fmu(const std::string& path, const std::vector<PlatformBinaries>& platforms,
                       FmiVersion version = FmiVersion::k2);
// This platform's binaries alone, from `binaries_dir`.
ExportedFmu export_fmu(const std::string& path, const std::string& binaries_dir,
                       FmiVersion version = FmiVersion::k2);

}  // namespace fmu
