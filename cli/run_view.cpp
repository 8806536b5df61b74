// simulate's view page.
#include "cli/run_view.h"

#include <filesystem>
#include <system_error>

#include "view/view_page.h"

std::unique_ptr<view::ViewPoints> run_view_points(bool wanted, const sim::RunSettings& settings) {
  if (!wanted) return nullptr;
  return std::make_unique<view::ViewPoints>(view::RunDescription{settings.solver, settings.gain});
}

RunView prepare_run_view(const std::string& path, const view::ViewPoints* points) {
  RunView view;
  if (points && points->samples() > 0) {
    view.page = view::write_view_page(path, *points);
    view.note = path;
    return view;
  }
  if (points) view.note = "no view: no sample was finished";
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    view.stale = path;
    view.note = (view.note.empty() ? "no view (--no-view)" : view.note) + "; the older " + path +
                " was removed";
  }
  return view;
}

void remove_stale_view(const RunView& view) {
  std::error_code ec;
  if (!view.stale.empty()) std::filesystem::remove(view.stale, ec);
}
