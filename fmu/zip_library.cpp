// Loading libzip and finding its functions, once for the process.
#include "fmu/zip_library.h"

#include "sim/files/loaded_functions.h"

namespace fmu {

// Loads libzip at run time and hands out its functions through a table of pointers. Both public
// functions go through loaded(), whose first call loads the library and has bind_all fill the
// table; later calls reuse that result. The library's name comes from a macro set by the build.
const char* const kZipLibrary = VARNHOLT_ZIP_LIBRARY;

namespace {

// Looks up each function by its exported name and stores it in the field of the same name without
// "zip_". A new function needs a field in ZipFunctions and a line here.
bool bind_all(void* library, ZipFunctions* f, std::string* missing) {
  using sim::bind_function;
  // The && chain stops at the first lookup that fails, so the fields after it are left unset and
  // the table is usable only when this returns true.
  return bind_function(library, "zip_close", &f->close, missing) &&
         bind_function(library, "zip_discard", &f->discard, missing) &&
         bind_function(library, "zip_error_fini", &f->error_fini, missing) &&
         bind_function(library, "zip_error_init", &f->error_init, missing) &&
         bind_function(library, "zip_error_init_with_code", &f->error_init_with_code, missing) &&
         bind_function(library, "zip_error_strerror", &f->error_strerror, missing) &&
         bind_function(library, "zip_fclose", &f->fclose, missing) &&
         bind_function(library, "zip_file_add", &f->file_add, missing) &&
         bind_function(library, "zip_file_set_external_attributes",
                       &f->file_set_external_attributes, missing) &&
         bind_function(library, "zip_file_strerror", &f->file_strerror, missing) &&
         bind_function(library, "zip_fopen_index", &f->fopen_index, missing) &&
         bind_function(library, "zip_fread", &f->fread, missing) &&
         bind_function(library, "zip_get_num_entries", &f->get_num_entries, missing) &&
         bind_function(library, "zip_open", &f->open, missing) &&
         bind_function(library, "zip_open_from_source", &f->open_from_source, missing) &&
         bind_function(library, "zip_set_file_compression", &f->set_file_compression, missing) &&
         bind_function(library, "zip_source_buffer", &f->source_buffer, missing) &&
         bind_function(library, "zip_source_buffer_create", &f->source_buffer_create, missing) &&
         bind_function(library, "zip_source_close", &f->source_close, missing) &&
         bind_function(library, "zip_source_error", &f->source_error, missing) &&
         bind_function(library, "zip_source_free", &f->source_free, missing) &&
         bind_function(library, "zip_source_keep", &f->source_keep, missing) &&
         bind_function(library, "zip_source_open", &f->source_open, missing) &&
         bind_function(library, "zip_source_read", &f->source_read, missing) &&
         bind_function(library, "zip_stat_index", &f->stat_index, missing) &&
         bind_function(library, "zip_strerror", &f->strerror, missing);
}

const sim::LoadedFunctions<ZipFunctions>& loaded() {
  // A local static is initialised on first use, and the language makes threads that arrive
  // meanwhile wait, so callers need no lock or set-up call.
  static const sim::LoadedFunctions<ZipFunctions> library =
      sim::load_functions<ZipFunctions>("zip", kZipLibrary, bind_all);
  return library;
}

}  // namespace

// For callers that can cope without libzip or want to report the reason: `why` is handed on for
// it.
const ZipFunctions* zip_functions(std::string* why) { return loaded().get(why); }

// Returns a reference and takes no `why`, so a failed load cannot show as a null result here; use
// zip_functions to test for one.
const ZipFunctions& libzip() { return loaded().get(); }

}  // namespace fmu
