// libzip, loaded at run time rather than linked to the program: it brings
// libcrypto with it, whose loading every start of the program paid, while
// only export-fmu packs an archive. Loaded once, by the first archive packed
// or checked. Only the archive code includes this header.
#pragma once

#include <zip.h>

#include <string>

namespace fmu {

// The libzip functions the archive code calls, named without "zip_".
struct ZipFunctions {
  decltype(&::zip_close) close;
  decltype(&::zip_discard) discard;
  decltype(&::zip_error_fini) error_fini;
  decltype(&::zip_error_init) error_init;
  decltype(&::zip_error_init_with_code) error_init_with_code;
  decltype(&::zip_error_strerror) error_strerror;
  decltype(&::zip_fclose) fclose;
  decltype(&::zip_file_add) file_add;
  decltype(&::zip_file_set_external_attributes) file_set_external_attributes;
  decltype(&::zip_file_strerror) file_strerror;
  decltype(&::zip_fopen_index) fopen_index;
  decltype(&::zip_fread) fread;
  decltype(&::zip_get_num_entries) get_num_entries;
  decltype(&::zip_open) open;
  decltype(&::zip_open_from_source) open_from_source;
  decltype(&::zip_set_file_compression) set_file_compression;
  decltype(&::zip_source_buffer) source_buffer;
  decltype(&::zip_source_buffer_create) source_buffer_create;
  decltype(&::zip_source_close) source_close;
  decltype(&::zip_source_error) source_error;
  decltype(&::zip_source_free) source_free;
  decltype(&::zip_source_keep) source_keep;
  decltype(&::zip_source_open) source_open;
  decltype(&::zip_source_read) source_read;
  decltype(&::zip_stat_index) stat_index;
  decltype(&::zip_strerror) strerror;
};

// The library's name as the system's loader finds it (its soname).
extern const char* const kZipLibrary;

// The functions, the library loaded on the first call (thread-safe). Null
// when it cannot be loaded, with the reason in `why` ("the zip library
// libzip.so.4 cannot be loaded: REASON").
const ZipFunctions* zip_functions(std::string* why);

// The same, throwing that reason as an I/O error.
const ZipFunctions& libzip();

}  // namespace fmu
