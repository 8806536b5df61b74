// The host library's own directory: asked with the address of this function,
// which is the host's.
#include "host/standin/library_location.h"

#include "platform/library_location.h"

namespace host {

std::string host_library_directory() {
  return platform::directory_of_library_holding(
      reinterpret_cast<const void*>(&host_library_directory));
}

}  // namespace host
