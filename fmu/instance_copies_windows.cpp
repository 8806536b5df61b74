// The loader's copies of the instance library on Windows. There is no
// dlmopen: Windows loads a DLL once per process by its file name, and binds
// a DLL's imports to a loaded DLL of the same name wherever it came from. A
// copy of its own is therefore a copy of the files, in a folder of its own
// under the temporary folder: the instance library, the FMU's host under a
// name of its own (libvarnholt_0001.dll, as long as the original's name, so
// that it fits where the imports name it) and the model library, whose
// imports, and the instance library's, are renamed to that host. Each copy
// is a DLL set of its own with its own host state and its own C++ runtime
// (linked into each DLL), so instances on copies of their own run in
// parallel. The process's own copy (the shared mode, or when no copy can be
// made) is the FMU's files where they lie, loaded as they are.
//
// Copies are kept for the life of the process, as on Linux: an idle one
// serves the next instance. A loaded DLL's file cannot be removed, so each
// loader removes, when it makes its first copy, the folders that processes
// no longer running left behind.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "fmu/dll_imports.h"
#include "fmu/instance_copies.h"
#include "fmu/instance_copies_platform.h"

namespace fmu {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHostFile = VARNHOLT_FMU_HOST_FILE;
constexpr const char* kModelFile = VARNHOLT_MODEL_LIBRARY_FILE;
constexpr const char* kCopyFolderPrefix = "Varnholt-fmu-";

fs::path path_of(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string utf8_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n > 0 ? utf8_of(fs::path(std::wstring(text, n))) : "";
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

// Loads the DLL at `file` (an absolute path), the DLLs it imports looked for
// in its own folder first; null with why.
HMODULE load(const fs::path& file, std::string* why) {
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExW(file.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD code = GetLastError();
  SetErrorMode(previous);
  if (module == nullptr) *why = "cannot load " + utf8_of(file) + ": " + system_message(code);
  return module;
}

// The copy `library` as an InstanceCopy; null (and freed) when a function is missing.
std::unique_ptr<InstanceCopy> resolved(HMODULE library, long number, LibraryFace face,
                                       std::string* error) {
  auto copy = std::make_unique<InstanceCopy>();
  copy->library = library;
  copy->link_map = number;
  bool whole = true;
  auto resolve = [&](const char* name, auto& slot) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
        reinterpret_cast<void*>(GetProcAddress(library, name)));
    if (slot == nullptr && whole) {
      *error = std::string("the instance library has no ") + name;
      whole = false;
    }
  };
  if (face == LibraryFace::kFmi3) for_each_function(copy->api3, resolve);
  else for_each_function(copy->api, resolve);
  if (!whole) {
    FreeLibrary(library);
    return nullptr;
  }
  return copy;
}

bool read_file(const fs::path& file, std::string* bytes, std::string* why) {
  std::ifstream in(file, std::ios::binary);
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad() || !in.is_open()) {
    *why = "cannot read " + utf8_of(file);
    return false;
  }
  return true;
}

bool write_file(const fs::path& file, const std::string& bytes, std::string* why) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    *why = "cannot write " + utf8_of(file);
    return false;
  }
  return true;
}

// `from` copied to `to`, its import of the FMU's host renamed to `host`
// (when `host` is not empty).
bool copy_renamed(const fs::path& from, const fs::path& to, const std::string& host,
                  std::string* why) {
  std::string bytes;
  if (!read_file(from, &bytes, why)) return false;
  if (!host.empty() && !rename_dll_import(&bytes, kHostFile, host, why)) {
    *why = utf8_of(from) + ": " + *why;
    return false;
  }
  return write_file(to, bytes, why);
}

bool process_is_running(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // someone else's, alive
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// Removes the copy folders of processes that are gone (ours are in use).
void sweep_stale_folders(const fs::path& temp) {
  std::error_code ec;
  for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = utf8_of(it->path().filename());
    if (name.rfind(kCopyFolderPrefix, 0) != 0) continue;
    const std::string rest = name.substr(std::char_traits<char>::length(kCopyFolderPrefix));
    const DWORD pid = static_cast<DWORD>(std::strtoul(rest.c_str(), nullptr, 10));
    if (pid != 0 && pid != GetCurrentProcessId() && !process_is_running(pid)) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
}

// Every loader in the process (the 2.0 and the 3.0 FMU's, other unpacked
// copies) names its hosts from one series: the names are chosen and loaded
// under one lock of the process's, so that no two copies bind to one host.
class ProcessWideLock {
 public:
  ProcessWideLock() {
    const std::wstring name =
        L"Local\\Varnholt-fmu-copies-" + std::to_wstring(GetCurrentProcessId());
    mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex_) WaitForSingleObject(mutex_, INFINITE);
  }
  ~ProcessWideLock() {
    if (mutex_) {
      ReleaseMutex(mutex_);
      CloseHandle(mutex_);
    }
  }

 private:
  HANDLE mutex_ = nullptr;
};

// A host name no DLL in the process has yet: libvarnholt_0001.dll, ...
std::string free_host_name(long* number) {
  for (long n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "libvarnholt_%04ld.dll", n);
    if (GetModuleHandleA(name) == nullptr) {
      *number = n;
      return name;
    }
  }
  return {};
}

}  // namespace

std::string no_own_copies_in_this_build() { return ""; }

// A new copy in a folder of its own; null with why.
InstanceCopy* new_own_copy(CopyTable& c, const std::string& path, LibraryFace face,
                           std::string* why) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) {
    *why = "no temporary folder for the instance's copy: " + ec.message();
    return nullptr;
  }
  static bool swept = false;  // stale folders removed, once a process
  if (!swept) {
    sweep_stale_folders(temp);
    swept = true;
  }
  const fs::path library = path_of(path);
  const fs::path from = library.parent_path();
  ProcessWideLock process_lock;
  long number = 0;
  const std::string host = free_host_name(&number);
  if (host.empty()) {
    *why = "every host name of the copies is taken";
    return nullptr;
  }
  const fs::path folder =
      temp / (kCopyFolderPrefix + std::to_string(GetCurrentProcessId()) + "-" + host.substr(12, 4));
  fs::remove_all(folder, ec);  // a copy of ours not loaded (an earlier failure)
  if (!fs::create_directories(folder, ec) && ec) {
    *why = "cannot make the folder " + utf8_of(folder) + ": " + ec.message();
    return nullptr;
  }
  if (!copy_renamed(library, folder / library.filename(), host, why) ||
      !copy_renamed(from / kHostFile, folder / host, "", why) ||
      !copy_renamed(from / kModelFile, folder / kModelFile, host, why))
    return nullptr;
  HMODULE module = load(folder / library.filename(), why);
  if (module == nullptr) return nullptr;
  std::unique_ptr<InstanceCopy> copy = resolved(module, number, face, why);
  if (!copy) return nullptr;
  c.all.push_back(std::move(copy));
  return c.all.back().get();
}

// The process's own copy: the FMU's files where they lie (loaded on first need).
InstanceCopy* base_copy(CopyTable& c, const std::string& path, LibraryFace face, std::string* why) {
  for (const auto& copy : c.all)
    if (copy->link_map == 0) return copy.get();
  HMODULE module = load(path_of(path), why);
  if (module == nullptr) return nullptr;
  std::unique_ptr<InstanceCopy> copy = resolved(module, 0, face, why);
  if (!copy) return nullptr;
  c.all.push_back(std::move(copy));
  return c.all.back().get();
}

std::string where(const InstanceCopy& copy) {
  if (copy.link_map == 0) return "the process's own copy";
  char text[64];
  std::snprintf(text, sizeof text, "copy %ld (its host libvarnholt_%04ld.dll)", copy.link_map,
                copy.link_map);
  return text;
}

Isolation default_isolation() { return Isolation::kNamespace; }

}  // namespace fmu
