// The view of a run as one self-contained HTML file: the arm in 3D against
// its reference, with a time slider, the charts over time and the run's
// figures, its data the reduced points of a ViewPoints (JSON in the page).
#pragma once

#include <memory>
#include <string>

#include "sim/files/atomic_file.h"
#include "view/view_points.h"

namespace view {

// The page's data, as the page reads it (JSON): the run's figures, the frames
// with every joint's place, the charts' points.
std::string view_data_json(const ViewPoints& points);

// Writes the page of `points` (at least one sample) into a temporary beside
// `path`, finished and waiting for its rename (throws an I/O error).
std::unique_ptr<sim::AtomicFile> write_view_page(const std::string& path, const ViewPoints& points);

}  // namespace view
