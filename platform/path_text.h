// File names as the program holds them, UTF-8 text on every system, and as
// std::filesystem paths. On POSIX systems the bytes pass unchanged. On
// Windows a path holds UTF-16, what the system's wide-character calls take:
// a path made from a std::string directly would read the text in the C
// library's code page and name another file (or none) for every letter
// beyond ASCII, so every file name crosses here.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

std::filesystem::path path_from_utf8(const std::string& name);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace platform
