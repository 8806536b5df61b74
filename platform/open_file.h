// Opening a file by its UTF-8 name with a C stream, as std::fopen does on
// POSIX systems; on Windows through _wfopen, since fopen reads the name in
// the system's code page. One body per platform (open_file_posix.cpp).
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// `mode` as std::fopen takes it; null with errno set.
std::FILE* open_file(const std::string& path, const char* mode);

}  // namespace platform
