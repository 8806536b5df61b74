// A DLL's exports on Windows: the names of its export directory, read from
// the image the loader mapped.
#include <windows.h>

#include "tests/e2e/library_exports.h"

namespace e2e {

std::optional<std::vector<std::string>> defined_exports(const std::string& path, std::string* why) {
  std::string native = path;
  for (char& c : native)
    if (c == '/') c = '\\';
  // Mapped as an image only: nothing of it runs, its imports are not bound.
  HMODULE module = LoadLibraryExA(native.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (module == nullptr) {
    *why = "cannot map " + path + " (error " + std::to_string(GetLastError()) + ")";
    return std::nullopt;
  }
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  if (entry.VirtualAddress != 0 && entry.Size != 0) {
    const auto* exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
      names.emplace_back(reinterpret_cast<const char*>(base + name_rvas[i]));
  }
  FreeLibrary(module);
  return names;
}

}  // namespace e2e
