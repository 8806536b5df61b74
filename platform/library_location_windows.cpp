// A loaded library's directory: the folder of the DLL (or program) holding
// the address, in UTF-8 (as the program holds every file name).
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/library_location.h"

namespace platform {

std::string directory_of_library_holding(const void* code) {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(code), &self))
    return ".";
  std::wstring path(MAX_PATH, L'\0');
  DWORD n = 0;
  while ((n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size())
    path.resize(path.size() * 2);
  path.resize(n);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (n == 0 || folder.empty()) return ".";
  const std::u8string text = folder.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
