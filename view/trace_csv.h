// Reading a trace CSV as `varnholt simulate` and the Python module's to_csv
// write it, one row at a time, so that a trace of any length is read in
// bounded memory.
#pragma once

#include <functional>
#include <string>

#include "sim/files/trace.h"

namespace view {

// Hands each row of the trace at `path` to `each_row`, in order. A file that
// is not such a trace is refused with an input error naming its line
// ("PATH:LINE: REASON"): another header, a line of another number of fields,
// a field that is not a number; one that cannot be read with an I/O error.
// An error thrown by `each_row` gets the same "PATH:LINE: " before it.
void read_trace_csv(const std::string& path,
                    const std::function<void(const sim::TraceRow&)>& each_row);

}  // namespace view
