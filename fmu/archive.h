// Packing Varnholt.fmu: modelDescription.xml, written for the model library
// staged beside Varnholt.so, and binaries/linux64/ with Varnholt.so, the host
// library and the model library.
#pragma once

#include <string>
#include <vector>

namespace fmu {

struct ExportedFmu {
  std::string guid;
  std::vector<std::string> entries;  // the archive's file names, in order
};

// Where the build staged the FMU's binaries.
std::string staged_binaries_dir();

// Writes the FMU to `path` through a temporary file beside it, renamed over
// `path` only when the archive is whole (throws sim::Error: kIo when a file
// cannot be read or written, kSimulation when the model library refuses).
ExportedFmu export_fmu(const std::string& path, const std::string& binaries_dir);

}  // namespace fmu
