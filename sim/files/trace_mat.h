// The trace as a MAT file: t (Nx1), q, qdot, p, p_ref (Nx3) and tracking_error
// (Nx1), doubles, one row per sample.
//
// Written here, not by libmatio: libmatio writes a level-5 variable whole from
// memory (its writes in parts need the final size before the first part, and
// its appending writer makes HDF5 files, another format), and a long run's
// trace does not fit in memory. The file is level 5, uncompressed, its
// variables laid out byte for byte as libmatio lays them out, so that
// libmatio, Octave and MATLAB read the same values as before; each column is
// copied from the trace's columns a part at a time, every write checked.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sim/files/atomic_file.h"
#include "sim/files/trace.h"
#include "sim/files/trace_columns.h"

namespace sim {

// Whether a trace of `rows` samples fits a level-5 MAT file (a variable holds
// at most 4 GiB); false with the reason.
bool trace_fits_mat_file(std::size_t rows, std::string* why);

// The file written and finished, waiting for its rename (throws an I/O error
// "cannot write PATH: REASON", the temporary removed).
std::unique_ptr<AtomicFile> prepare_trace_mat(const std::string& path, const TraceColumns& trace);
// The same, renamed into place.
void write_trace_mat(const std::string& path, const std::vector<TraceRow>& rows);

}  // namespace sim
