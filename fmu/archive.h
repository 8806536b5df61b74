// Packing Varnholt.fmu: modelDescription.xml, written for the model library
// staged beside Varnholt.so, and binaries/linux64/ with Varnholt.so (the
// loader), the instance library, the FMU's host library and the model library.
#pragma once

#include <string>
#include <vector>

namespace fmu {

// Which FMI the FMU speaks. 2.0 packs binaries/linux64/, 3.0
// binaries/x86_64-linux/; each its loader Varnholt.so, its instance library,
// the FMU's host and the model library.
enum class FmiVersion { k2, k3 };

struct ExportedFmu {
  std::string guid;
  std::vector<std::string> entries;  // the archive's file names, in order
};

// Where the binaries to pack lie, found relative to the loaded host library
// so that an installed program packs its own prefix's files: in the folder
// under the host library's where the build stages them and cmake --install
// puts them. Throws sim::Error (kIo) naming it when it holds no Varnholt.so.
std::string fmu_binaries_dir(FmiVersion version = FmiVersion::k2);

// Writes the FMU to `path` through a temporary file beside it (an
// AtomicFile), renamed over `path` only once it is synced and read back whole
// (throws sim::Error: kIo "cannot write PATH: REASON" when the archive cannot
// be written, the earlier file at `path` left as it was, or when a staged file
// cannot be read; kSimulation when the model library refuses). Temporaries of
// earlier exports to `path` whose writer is gone are removed first.
ExportedFmu export_fmu(const std::string& path, const std::string& binaries_dir,
                       FmiVersion version = FmiVersion::k2);

}  // namespace fmu
