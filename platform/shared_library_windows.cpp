// The Windows loader: LoadLibraryW (the path in UTF-8, as the program holds
// every file name, converted to UTF-16 at the call), the system's own message
// for a library that does not load, in UTF-8 too.
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/shared_library.h"

namespace platform {

namespace {

// UTF-8 and UTF-16 through char8_t, whose conversion the standard fixes.
std::wstring utf16_of(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}
std::string utf8_of(const std::wstring& text) {
  const std::u8string converted = std::filesystem::path(text).u8string();
  return std::string(converted.begin(), converted.end());
}

std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n > 0 ? utf8_of(std::wstring(text, n)) : "";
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
  HMODULE module = LoadLibraryW(utf16_of(native).c_str());
  const DWORD code = GetLastError();
  SetErrorMode(previous_mode);
  if (module == nullptr) *error = path + ": " + system_message(code);
  return reinterpret_cast<void*>(module);
}

void* find_library_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_shared_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace platform
