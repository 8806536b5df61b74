// Loading the model library for the benchmarks.
#include "bench/sim/model_entry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

host::MexFunction model_entry() {
  // Made on the first call and never deleted, so the library object outlives every benchmark and
  // the entry point handed out stays usable until exit.
  static host::ModelLibrary* library = [] {
    auto* l = new host::ModelLibrary;
    std::string error;
    if (!l->open(VARNHOLT_MODEL_LIBRARY_PATH, &error)) {
      std::fprintf(stderr, "cannot load the model library: %s\n", error.c_str());
      std::exit(1);
    }
    return l;
  }();
  return library->entry();
}

}  // namespace bench
