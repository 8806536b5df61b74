// Opening a file by its UTF-8 name on Windows: the wide-character _wfopen.
#include "platform/open_file.h"

#include <string>

#include "platform/path_text.h"

namespace platform {

std::FILE* open_file(const std::string& path, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));  // ASCII letters
  return _wfopen(path_from_utf8(path).c_str(), wide_mode.c_str());
}

}  // namespace platform
