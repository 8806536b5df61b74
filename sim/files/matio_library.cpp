// Loading libmatio and finding its functions, once for the process.
#include "sim/files/matio_library.h"

#include "sim/files/loaded_functions.h"

namespace sim {

const char* const kMatioLibrary = VARNHOLT_MATIO_LIBRARY;

namespace {

bool bind_all(void* library, MatioFunctions* f, std::string* missing) {
  return bind_function(library, "Mat_LogInitFunc", &f->LogInitFunc, missing) &&
         bind_function(library, "Mat_CreateVer", &f->CreateVer, missing) &&
         bind_function(library, "Mat_Open", &f->Open, missing) &&
         bind_function(library, "Mat_Close", &f->Close, missing) &&
         bind_function(library, "Mat_GetVersion", &f->GetVersion, missing) &&
         bind_function(library, "Mat_VarCreate", &f->VarCreate, missing) &&
         bind_function(library, "Mat_VarCreateStruct", &f->VarCreateStruct, missing) &&
         bind_function(library, "Mat_VarSetStructFieldByIndex", &f->VarSetStructFieldByIndex,
                       missing) &&
         bind_function(library, "Mat_VarSetCell", &f->VarSetCell, missing) &&
         bind_function(library, "Mat_VarGetNumberOfFields", &f->VarGetNumberOfFields, missing) &&
         bind_function(library, "Mat_VarGetStructFieldnames", &f->VarGetStructFieldnames,
                       missing) &&
         bind_function(library, "Mat_VarWrite", &f->VarWrite, missing) &&
         bind_function(library, "Mat_VarRead", &f->VarRead, missing) &&
         bind_function(library, "Mat_VarReadNext", &f->VarReadNext, missing) &&
         bind_function(library, "Mat_VarFree", &f->VarFree, missing);
}

// Loaded on the first call; a call that comes while another thread loads it
// waits for that load (a function's static is initialized once).
const LoadedFunctions<MatioFunctions>& loaded() {
  static const LoadedFunctions<MatioFunctions> library =
      load_functions<MatioFunctions>("MAT-file", kMatioLibrary, bind_all);
  return library;
}

}  // namespace

const MatioFunctions* matio_functions(std::string* why) { return loaded().get(why); }

const MatioFunctions& matio() { return loaded().get(); }

}  // namespace sim
