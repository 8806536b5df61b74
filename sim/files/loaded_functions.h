// A library of the system loaded at run time, rather than linked to the
// program, for the functions of it that the program calls: a library that
// brings many others with it costs every start of the program, also one that
// never calls it. Loaded once, for the life of the process; its functions are
// looked up once, into a table.
#pragma once

#include <string>

#include "platform/system_library.h"
#include "sim/engine/error.h"

namespace sim {

template <typename Functions>
struct LoadedFunctions {
  Functions functions{};
  std::string error;  // empty when loaded and every function found

  // The functions, or null with the error in `why`.
  const Functions* get(std::string* why) const {
    if (error.empty()) return &functions;
    *why = error;
    return nullptr;
  }
  // The functions, or the error thrown as an I/O error.
  const Functions& get() const {
    if (!error.empty()) throw Error(Error::kIo, error);
    return functions;
  }
};

// Looks `name` up in `library` into `slot`; false, with `missing` set to the
// name, when the library has no such function.
template <typename Function>
bool bind_function(void* library, const char* name, Function* slot, std::string* missing) {
  void* address = platform::system_library_symbol(library, name);
  if (!address) {
    *missing = name;
    return false;
  }
  *slot = reinterpret_cast<Function>(address);
  return true;
}

// Loads the library `soname` and fills the table with `bind_all` (which binds
// each function with bind_function). The error reads "the LABEL library
// SONAME cannot be loaded: REASON".
template <typename Functions>
LoadedFunctions<Functions> load_functions(const char* label, const char* soname,
                                          bool (*bind_all)(void* library, Functions* functions,
                                                           std::string* missing)) {
  LoadedFunctions<Functions> loaded;
  const std::string failed =
      std::string("the ") + label + " library " + soname + " cannot be loaded: ";
  std::string why;
  void* library = platform::load_system_library(soname, &why);
  if (!library) {
    loaded.error = failed + why;
  } else if (std::string missing; !bind_all(library, &loaded.functions, &missing)) {
    loaded.error = failed + "it has no function " + missing;
  }
  return loaded;
}

}  // namespace sim
