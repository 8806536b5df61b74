// The trace as a MAT file: t (Nx1), q, qdot, p, p_ref (Nx3) and tracking_error (Nx1),
// doubles, one row per sample.
#pragma once

#include <string>
#include <vector>

#include "sim/trace.h"

namespace sim {

void write_trace_mat(const std::string& path, const std::vector<TraceRow>& rows);

}  // namespace sim
