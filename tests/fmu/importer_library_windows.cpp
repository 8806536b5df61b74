// The importer's loader on Windows: LoadLibraryEx with the library's own
// folder searched first for what it imports, as FMI tools load an FMU's DLL.
#include <windows.h>

#include <filesystem>

#include "tests/fmu/importer_core.h"

namespace fmutest {

bool FmuLibrary::open(const std::string& path) {
  std::filesystem::path native(std::u8string(path.begin(), path.end()));
  native.make_preferred();
  handle_ = reinterpret_cast<void*>(
      LoadLibraryExW(native.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!handle_) error_ = "LoadLibraryEx " + path + ": error " + std::to_string(GetLastError());
  return handle_ != nullptr;
}

void* FmuLibrary::symbol(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name))
                 : nullptr;
}

}  // namespace fmutest
