// Where a loaded library lies, so that the files built or installed beside it
// (the model library beside the host, the instance library beside the FMU's
// loader) are found wherever the library was put.
#pragma once

#include <string>

namespace platform {

// The directory of the loaded library (or program) that holds `code`, an
// address in it ("." when the loader cannot say). Each library asks with an
// address of its own: the body may be linked into several.
std::string directory_of_library_holding(const void* code);

}  // namespace platform
