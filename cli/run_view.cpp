// simulate's view page, made beside the run's other files.
#include "cli/run_view.h"

#include <filesystem>
#include <system_error>

#include "view/view_page.h"

// Gathers a run's points and turns them into a page on a second thread. The RunViewJob constructor
// starts write_page(), which leaves its result in page_ or failure_. finish() and the destructor
// join the thread first, and finish() reads those members only after that, so they need no lock.
std::unique_ptr<view::ViewPoints> run_view_points(bool wanted, const sim::RunSettings& settings) {
  if (!wanted) return nullptr;
  return std::make_unique<view::ViewPoints>(view::RunDescription{settings.solver, settings.gain});
}

// Points without a sample leave wanted_ true but points_ null, which lets finish() tell an empty
// run from --no-view.
RunViewJob::RunViewJob(const std::string& path, const view::ViewPoints* points)
    : path_(path), wanted_(points != nullptr),
      points_(points && points->samples() > 0 ? points : nullptr) {
  if (!points_) return;
  try {
    writer_ = std::thread(&RunViewJob::write_page, this);
  } catch (const std::system_error&) {
    write_page();  // no thread to be had: the page is made here, the same bytes
  }
}

RunViewJob::~RunViewJob() {
  if (writer_.joinable()) writer_.join();
}

void RunViewJob::write_page() {
  try {
    page_ = view::write_view_page(path_, *points_);
  } catch (...) {
    // An exception leaving a thread's body would end the program, so it is kept for finish() to
    // rethrow.
    failure_ = std::current_exception();
  }
}

RunView RunViewJob::finish() {
  if (writer_.joinable()) writer_.join();
  if (failure_) std::rethrow_exception(failure_);
  RunView view;
  if (page_) {
    view.page = std::move(page_);
    view.note = path_;
    return view;
  }
  if (wanted_) view.note = "no view: no sample was finished";
  std::error_code ec;
  if (std::filesystem::is_regular_file(path_, ec)) {
    view.stale = path_;
    view.note = (view.note.empty() ? "no view (--no-view)" : view.note) + "; the older " + path_ +
                " was removed";
  }
  return view;
}
