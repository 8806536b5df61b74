// The view page of a `varnholt simulate` run: its points gathered as the run
// goes, the page written beside the run's other files and renamed with them.
#pragma once

#include <memory>
#include <string>

#include "sim/files/atomic_file.h"
#include "sim/engine/simulation.h"
#include "view/view_points.h"

// The points of a run with these settings, for a view (null with --no-view).
std::unique_ptr<view::ViewPoints> run_view_points(bool wanted, const sim::RunSettings& settings);

struct RunView {
  std::unique_ptr<sim::AtomicFile> page;  // finished, for the set's rename; null: none
  std::string note;                       // where the view is, or why there is none
  std::string stale;                      // an earlier run's view, to remove after the rename
};

// The page of `points` (null: not wanted) for `path`. Without a page, an
// earlier run's view at `path` is to go, so that the directory shows this
// run only (throws the page's I/O error).
RunView prepare_run_view(const std::string& path, const view::ViewPoints* points);

// Removes the stale view once the run's files are in place.
void remove_stale_view(const RunView& view);
