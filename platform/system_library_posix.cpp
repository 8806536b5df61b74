// System libraries on POSIX systems: dlopen, its symbols kept local.
#include "platform/system_library.h"

#include <dlfcn.h>

namespace platform {

void* load_system_library(const char* name, std::string* error) {
  void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = ::dlerror();
    *error = why ? why : std::string("cannot load ") + name;
  }
  return library;
}

void* system_library_symbol(void* library, const char* symbol) { return ::dlsym(library, symbol); }

}  // namespace platform
