// The trace as a MAT file: t (Nx1), q, qdot, p, p_ref (Nx3) and tracking_error (Nx1),
// doubles, one row per sample.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/mat_file.h"
#include "sim/trace.h"

namespace sim {

// The file written, read back and finished, waiting for its rename.
std::unique_ptr<MatWriter> prepare_trace_mat(const std::string& path, const std::vector<TraceRow>& rows);
// The same, renamed into place.
void write_trace_mat(const std::string& path, const std::vector<TraceRow>& rows);

}  // namespace sim
