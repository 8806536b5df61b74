// What every fuzz target demands of the library after each input: no MATLAB
// array left behind, no temporary leaked by a MEX call, no error trap left
// pointing into a finished call. A broken demand aborts, so the fuzzer keeps
// the input as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "host/runtime/host_session.h"
#include "host/standin/test_hooks.h"

namespace fuzz {

[[noreturn]] inline void fail(const char* what, long detail) {
  std::fprintf(stderr, "fuzz check failed: %s (%ld)\n", what, detail);
  std::abort();
}

inline void require(bool ok, const char* what, long detail = 0) {
  if (!ok) fail(what, detail);
}

// The counters taken before an input, compared after it.
struct Counters {
  long arrays = host::live_arrays();
  void expect_unchanged() const {
    require(host::live_arrays() == arrays, "MATLAB arrays left alive",
            host::live_arrays() - arrays);
    require(sfrt_current_trap() == nullptr, "an error trap left installed");
  }
};

inline void expect_clean(const host::MexOutcome& outcome) {
  require(outcome.leaked_temporaries == 0, "a MEX call leaked temporaries",
          outcome.leaked_temporaries);
}

}  // namespace fuzz
