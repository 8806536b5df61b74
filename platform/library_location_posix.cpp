// The host library's own directory, through the dynamic loader.
#include <dlfcn.h>

#include "host/library_location.h"

namespace host {

std::string host_library_directory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&host_library_directory), &info) == 0 ||
      info.dli_fname == nullptr) {
    return ".";
  }
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace host
