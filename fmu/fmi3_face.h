// What the fmi3* entries share: the status of a 3.0 call from the core's
// (the core answers fmi2OK or fmi2Error, which are 3.0's fmi3OK and
// fmi3Error by number), and the run of an entry's body.
#pragma once

#include <utility>
#include <vector>

#include "fmu/component.h"
#include "fmu/fmi3_api.h"

namespace fmu {

static_assert(static_cast<int>(fmi2OK) == static_cast<int>(fmi3OK) &&
              static_cast<int>(fmi2Error) == static_cast<int>(fmi3Error));

inline fmi3Status fmi3_status(fmi2Status status) { return static_cast<fmi3Status>(status); }

template <class F>
fmi3Status run_entry3(fmi3Instance instance, Call call, F&& f) {
  return fmi3_status(run_entry(instance, call, std::forward<F>(f)));
}

// The scalar value references of the 2.0 table that `refs` name, array by
// array in row-major order; refuses a reference that is no 3.0 variable's
// and an `n_values` that is not their element count.
std::vector<fmi2ValueReference> element_refs(const fmi3ValueReference refs[], size_t n_refs,
                                             size_t n_values);

}  // namespace fmu
