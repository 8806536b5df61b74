// Where the FMU's own library lies, so that the files shipped beside it (the
// model library) are found wherever the importer unpacked the FMU.
#pragma once

#include <string>

namespace fmu {

// The directory of the loaded library holding this code ("." when unknown).
std::string own_directory();

}  // namespace fmu
