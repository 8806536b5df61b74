// The importer's loader on Linux: dlopen, as a tool loads an FMU's library.
#include <dlfcn.h>

#include "tests/fmu/importer_core.h"

namespace fmutest {

bool FmuLibrary::open(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) error_ = std::string("dlopen: ") + dlerror();
  return handle_ != nullptr;
}

void* FmuLibrary::symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace fmutest
