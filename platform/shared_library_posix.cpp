// The POSIX loader: dlopen with every symbol bound at once and kept local.
#include <dlfcn.h>

#include "platform/shared_library.h"

namespace platform {

void* open_shared_library(const std::string& path, std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : "cannot load " + path;
  }
  return handle;
}

void* find_library_symbol(void* library, const char* name) { return dlsym(library, name); }

void close_shared_library(void* library) { dlclose(library); }

}  // namespace platform
