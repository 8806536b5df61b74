// Loading libmatio and finding its functions, once for the process.
#include "sim/matio_library.h"

#include "sim/error.h"
#include "sim/platform/system_library.h"

namespace sim {

// Looks up the MAT-file library's functions at run time and keeps them in one table for the whole
// process. The first call to either public function runs load(), which opens the library and fills
// the table through bind(). The outcome is kept whether good or bad, so after a failure later
// calls report the same error without trying again.
const char* const kMatioLibrary = VARNHOLT_MATIO_LIBRARY;

namespace {

struct Loaded {
  MatioFunctions functions{};
  std::string error;  // empty once loaded
};

// Function is deduced from the slot, so the cast takes whatever signature MatioFunctions declares
// for that name. On failure the slot keeps its null.
template <typename Function>
bool bind(void* library, const char* name, Function* slot, std::string* missing) {
  void* address = platform::system_library_symbol(library, name);
  if (!address) {
    *missing = name;
    return false;
  }
  *slot = reinterpret_cast<Function>(address);
  return true;
}

Loaded load() {
  Loaded loaded;
  const std::string failed = std::string("the MAT-file library ") + kMatioLibrary + " cannot be loaded: ";
  std::string why;
  void* library = platform::load_system_library(kMatioLibrary, &why);
  if (!library) {
    loaded.error = failed + why;
    return loaded;
  }
  MatioFunctions& f = loaded.functions;
  std::string missing;
  // The && chain stops at the first name not found, so `missing` holds that one: without
  // Mat_VarRead the error ends "it has no function Mat_VarRead", and the two names after it are
  // not looked up.
  const bool bound = bind(library, "Mat_LogInitFunc", &f.LogInitFunc, &missing) &&
                     bind(library, "Mat_CreateVer", &f.CreateVer, &missing) &&
                     bind(library, "Mat_Open", &f.Open, &missing) &&
                     bind(library, "Mat_Close", &f.Close, &missing) &&
                     bind(library, "Mat_GetVersion", &f.GetVersion, &missing) &&
                     bind(library, "Mat_VarCreate", &f.VarCreate, &missing) &&
                     bind(library, "Mat_VarCreateStruct", &f.VarCreateStruct, &missing) &&
                     bind(library, "Mat_VarSetStructFieldByIndex", &f.VarSetStructFieldByIndex, &missing) &&
                     bind(library, "Mat_VarSetCell", &f.VarSetCell, &missing) &&
                     bind(library, "Mat_VarGetNumberOfFields", &f.VarGetNumberOfFields, &missing) &&
                     bind(library, "Mat_VarGetStructFieldnames", &f.VarGetStructFieldnames, &missing) &&
                     bind(library, "Mat_VarWrite", &f.VarWrite, &missing) &&
                     bind(library, "Mat_VarRead", &f.VarRead, &missing) &&
                     bind(library, "Mat_VarReadNext", &f.VarReadNext, &missing) &&
                     bind(library, "Mat_VarFree", &f.VarFree, &missing);
  if (!bound) loaded.error = failed + "it has no function " + missing;
  return loaded;
}

// Loaded on the first call; a call that comes while another thread loads it
// waits for that load (a function's static is initialized once).
const Loaded& loaded() {
  static const Loaded library = load();
  return library;
}

}  // namespace

// For callers that can go on without the library: null with the reason in `why`, which is left
// untouched on success. The table is static, so the pointer need not be freed.
const MatioFunctions* matio_functions(std::string* why) {
  const Loaded& l = loaded();
  if (!l.error.empty()) {
    *why = l.error;
    return nullptr;
  }
  return &l.functions;
}

// For callers that cannot: the same failure thrown as an I/O error.
const MatioFunctions& matio() {
  std::string why;
  const MatioFunctions* f = matio_functions(&why);
  if (!f) throw Error(Error::kIo, why);
  return *f;
}

}  // namespace sim
