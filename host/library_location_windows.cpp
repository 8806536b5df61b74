// The host library's own directory: the folder of the DLL this function is in.
#include <windows.h>

#include <string>

#include "host/library_location.h"

namespace host {

std::string host_library_directory() {
  HMODULE self = nullptr;
  // The function's own address picks out the module, whatever its file name; the reference count
  // stays unchanged, so no FreeLibrary is owed.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&host_library_directory), &self))
    return ".";
  std::wstring path(MAX_PATH, L'\0');
  DWORD n = 0;
  // A result equal to the buffer size means the path was cut short: the buffer doubles, 260 to 520
  // and so on.
  while ((n = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size())
    path.resize(path.size() * 2);
  path.resize(n);
  const std::size_t slash = path.find_last_of(L"\\/");
  if (n == 0 || slash == std::wstring::npos) return ".";
  path.resize(slash);
  // Passing the length explicitly keeps the terminator out of size, which is then exactly the
  // folder's UTF-8 byte count.
  const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string folder(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), folder.data(), size,
                      nullptr, nullptr);
  return folder;
}

}  // namespace host
