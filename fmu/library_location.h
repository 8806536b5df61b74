// Where the FMU's own library lies, so that the files shipped beside it (the
// model library) are found wherever the importer unpacked the FMU.
#pragma once

#include <string>

#include "platform/library_location.h"

namespace fmu {

// The directory of the loaded library holding this code ("." when unknown).
// Inline: each of the FMU's libraries (built with hidden visibility) asks
// with the address of its own copy.
inline std::string own_directory() {
  return platform::directory_of_library_holding(reinterpret_cast<const void*>(&own_directory));
}

}  // namespace fmu
