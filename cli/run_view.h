// The view page of a `varnholt simulate` run: its points gathered as the run
// goes, the page written beside the run's other files and renamed with them.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "sim/engine/simulation.h"
#include "sim/files/atomic_file.h"
#include "view/view_points.h"

// The points of a run with these settings, for a view (null with --no-view).
std::unique_ptr<view::ViewPoints> run_view_points(bool wanted, const sim::RunSettings& settings);

struct RunView {
  std::unique_ptr<sim::AtomicFile> page;  // finished, for the set's rename; null: none
  std::string note;                       // where the view is, or why there is none
  std::string stale;                      // an earlier run's view, for the set to retire
};

// The page of a finished run, made on a thread of its own while the run's
// other files are finished: its data, its write and its sync then cost the
// run next to nothing of its wall time. Its failure waits in finish(), so
// that the run reports its files' failures in their order whichever came
// first. A job not finished (another file failed) leaves no temporary.
class RunViewJob {
 public:
  // Starts the page of `points` (null: not wanted; they must outlive the
  // job) for `path`.
  RunViewJob(const std::string& path, const view::ViewPoints* points);
  ~RunViewJob();  // waits for the page; its temporary goes unless finished
  RunViewJob(const RunViewJob&) = delete;
  RunViewJob& operator=(const RunViewJob&) = delete;

  // Waits for the page, finished and waiting for its rename. Without a page,
  // an earlier run's view at `path` is to go, so that the directory shows
  // this run only (throws the page's I/O error).
  RunView finish();

 private:
  void write_page();  // the thread's body

  std::string path_;
  bool wanted_;                     // false with --no-view
  const view::ViewPoints* points_;  // null: no page (none wanted, or no sample)
  std::unique_ptr<sim::AtomicFile> page_;
  std::exception_ptr failure_;
  std::thread writer_;
};
