// A loaded library's directory, through the dynamic loader.
#include <dlfcn.h>

#include "platform/library_location.h"

namespace platform {

std::string directory_of_library_holding(const void* code) {
  Dl_info info{};
  if (dladdr(code, &info) == 0 || info.dli_fname == nullptr) return ".";
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform
