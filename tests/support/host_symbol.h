// Test helper for programs that define some of the host's functions
// themselves, to watch the model's calls of them: finds the host library's own
// definition of a symbol, to hand each call on to.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>

namespace test_support {

// The host library's `symbol` (aborts when it has none). On POSIX systems
// that is the next definition after the program's own; a Windows program binds
// to its own definitions at link time and finds the DLL's by name.
template <typename Fn>
Fn host_library_symbol(const char* symbol) {
#ifdef _WIN32
  void* fn =
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(VARNHOLT_HOST_LIBRARY_NAME), symbol));
#else
  void* fn = dlsym(RTLD_NEXT, symbol);
#endif
  if (fn == nullptr) std::abort();
  return reinterpret_cast<Fn>(fn);
}

}  // namespace test_support
