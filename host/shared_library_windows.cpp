// The Windows loader: LoadLibrary (the path in the system's code page, as
// the program's arguments and environment give it), the system's own message
// for a library that does not load.
#include <windows.h>

#include <string>

#include "host/shared_library.h"

namespace host::internal {

namespace {

std::string system_message(DWORD code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n > 0 ? std::string(text, n) : "";
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

void* open_shared_library(const std::string& path, std::string* error) {
  // LoadLibrary takes backslashes only; a path given with forward slashes
  // (as CMake and users on other systems write them) means the same file.
  std::string native = path;
  for (char& c : native)
    if (c == '/') c = '\\';
  // No message box when the file is missing or not a library.
  const UINT previous_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(native.c_str());
  const DWORD code = GetLastError();
  SetErrorMode(previous_mode);
  if (module == nullptr) *error = path + ": " + system_message(code);
  return reinterpret_cast<void*>(module);
}

void* find_library_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_shared_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace host::internal
