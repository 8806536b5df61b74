// File names between UTF-8 text and std::filesystem paths, through char8_t:
// the one character type whose conversion the standard fixes as UTF-8.
#include "platform/path_text.h"

namespace platform {

std::filesystem::path path_from_utf8(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string utf8_from_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
