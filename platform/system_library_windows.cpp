// System libraries on Windows: LoadLibraryW, searched in the system's order.
#include "platform/path_text.h"
#include "platform/system_library.h"

#include <windows.h>

namespace platform {

void* load_system_library(const char* name, std::string* error) {
  HMODULE library = ::LoadLibraryW(path_from_utf8(name).c_str());
  if (!library)
    *error =
        "cannot load " + std::string(name) + " (error " + std::to_string(::GetLastError()) + ")";
  return reinterpret_cast<void*>(library);
}

void* system_library_symbol(void* library, const char* symbol) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), symbol));
}

}  // namespace platform
