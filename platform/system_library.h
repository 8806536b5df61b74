// Loading a library of the system by its name, at run time, for the life of
// the process (it is never unloaded: what it registered to run at exit stays
// valid). One body per platform (system_library_posix.cpp).
#pragma once

#include <string>

namespace platform {

// Loads the library `name` (searched as the system's loader searches) with
// every symbol bound now; null with the loader's reason in `error`.
void* load_system_library(const char* name, std::string* error);
// The address of the library's exported `symbol`, null when it has none.
void* system_library_symbol(void* library, const char* symbol);

}  // namespace platform
