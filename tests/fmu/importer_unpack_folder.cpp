// Where the importer has no libzip (the Windows cross-build) it takes the
// FMU unpacked already, as a folder (unpacked by the Linux side of a test).
#include <filesystem>
#include <system_error>

#include "tests/fmu/importer.h"

namespace fmutest {

UnpackedFmu::UnpackedFmu(const std::string& fmu) {
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::u8path(fmu), ec)) dir_ = fmu;
  else error_ = fmu + " is not a folder: this importer has no libzip, and takes the FMU unpacked";
}

UnpackedFmu::~UnpackedFmu() = default;

}  // namespace fmutest
