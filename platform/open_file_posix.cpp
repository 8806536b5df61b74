// Opening a file by name on POSIX systems: the name's bytes are the file's.
#include "platform/open_file.h"

namespace platform {

std::FILE* open_file(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

}  // namespace platform
