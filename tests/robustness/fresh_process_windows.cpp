// The robustness tests' process-level pieces on Windows, which cannot fork:
// the default trace computed by the fresh_trace program, and the resident
// memory as the process's working set.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/standin/library_location.h"
#include "tests/robustness/robustness_support.h"

namespace robustness {

Trace trace_in_fresh_process(double stop_time) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return {};
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

  // The stop time as a hexadecimal float: the child reads back the same double.
  wchar_t stop[64];
  std::swprintf(stop, 64, L"%a", stop_time);
  // The build puts every program beside the host's DLL.
  const std::wstring program =
      (std::filesystem::path(host::host_library_directory()) / "fresh_trace.exe").wstring();
  std::wstring command = L"\"" + program + L"\" " + stop;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &child);
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return {};
  }
  std::vector<char> bytes;
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(read_end, chunk, sizeof chunk, &n, nullptr) && n > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  CloseHandle(read_end);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  if (status != 0 || bytes.size() % sizeof(sim::LoopSignals) != 0) return {};
  Trace trace(bytes.size() / sizeof(sim::LoopSignals));
  std::memcpy(trace.data(), bytes.data(), bytes.size());
  return trace;
}

long resident_bytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<long>(counters.WorkingSetSize);
}

}  // namespace robustness
