// The copies of the FMU's instance library (and with it the host and the
// model library) that the loader gives its instances. The model library and
// the host keep the model's state for the whole of the copy they are loaded
// in; an instance that has a copy to itself runs in parallel with every other,
// and instances that share a copy take turns on its host's engine lock.
//
// On Linux a copy of its own is loaded with dlmopen into a new link-map
// namespace; on Windows it is a copy of the files in a folder of its own, its
// host under a name of its own (instance_copies_windows.cpp). Such
// copies are made as instances need them and kept for the life of the process
// (a namespace's libstdc++ can never be unloaded, so neither can the
// namespace): a later instance takes an idle one. Past the limit (glibc's
// namespaces, its static TLS room), or in the shared mode, an instance shares
// the least used copy there is, or the process's own (a plain dlopen, in the
// namespace of the importer, where `import varnholt` shares its host too).
#pragma once

#include <string>

#include "fmu/instance_library_api.h"

namespace fmu {

enum class Isolation {
  kNamespace,  // a copy of its own while there is room for one
  kShared,     // every instance in the process's own copy
};

// The mode VARNHOLT_FMU_ISOLATION chooses ("namespace" or "shared"). Unset:
// namespace, but shared under valgrind (which does not watch a namespace's own
// C library). A sanitizer build shares always (its runtime cannot be loaded a
// second time). False, with why, for any other value.
bool isolation_from_environment(Isolation* mode, std::string* error);
// The mode when the variable is unset, for this platform and build.
Isolation default_isolation();

struct InstanceCopy {
  void* library = nullptr;
  InstanceLibraryApi api;    // a copy of the 2.0 instance library's
  InstanceLibraryApi3 api3;  // a copy of the 3.0 one's
  long link_map = 0;         // its namespace (Windows: its number); 0 is the importer's own
  unsigned users = 0;        // instances living in it
};

struct TakenCopy {
  InstanceCopy* copy = nullptr;  // null: none could be loaded (`how` says why)
  std::string how;               // what the instance got, for its log
};

// A copy for one new instance of the library at `path`, which has the
// functions of `face`. A loader loads copies of one library only.
TakenCopy take_copy(const std::string& path, Isolation mode, LibraryFace face = LibraryFace::kFmi2);
void give_back(InstanceCopy* copy);

}  // namespace fmu
