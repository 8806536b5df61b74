// Loading a shared library and finding a symbol in it: the platform's loader
// (dlopen or LoadLibrary) behind three calls.
#pragma once

#include <string>

namespace platform {

// Opens the library at `path` with every symbol bound now; null with the
// loader's reason in `error` when it cannot.
void* open_shared_library(const std::string& path, std::string* error);
// The address of the exported `name`, null when the library has none.
void* find_library_symbol(void* library, const char* name);
void close_shared_library(void* library);

}  // namespace platform
