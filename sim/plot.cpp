// Drawing the trace with gnuplot.
#include "sim/plot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "sim/error.h"
#include "sim/platform/child_process.h"
#include "sim/platform/file_system.h"
#include "sim/png_check.h"

namespace sim {

const bool kPlotBuilt = true;

namespace {

constexpr const char* kGnuplot = "gnuplot";
// More points than this are thinned: the path keeps every k-th sample, the
// error keeps the largest value of every k samples, so no spike is lost.
constexpr size_t kMaxPlotPoints = 20000;

// One line per plotted point: the path (p_x p_y p_ref_x p_ref_y), the error
// (its time and value), then the height (t p_z p_ref_z).
void write_point(AtomicFile* f, const TraceRow& r, const TraceRow& worst) {
  // A zero error has no place on a log scale: gnuplot skips NaN points.
  const double e = worst.error > 0 ? worst.error : NAN;
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%.10g %.10g %.10g %.10g %.10g %.10g %.10g %.10g %.10g\n",
                              r.p[0], r.p[1], r.p_ref[0], r.p_ref[1], worst.t, e, r.t, r.p[2], r.p_ref[2]);
  f->write(line, static_cast<size_t>(n));
}

void write_data(AtomicFile* data, const std::vector<TraceRow>& rows) {
  AtomicFile* f = data;
  const size_t stride = (rows.size() + kMaxPlotPoints - 1) / kMaxPlotPoints;
  for (size_t i = 0; i < rows.size(); i += stride) {
    const size_t end = std::min(rows.size(), i + stride);
    size_t worst = i;
    for (size_t j = i; j < end; ++j)
      if (rows[j].error > rows[worst].error || std::isnan(rows[j].error)) worst = j;
    write_point(f, rows[i], rows[worst]);
  }
  // The last sample, so the path ends where the run ended.
  if ((rows.size() - 1) % stride != 0) write_point(f, rows.back(), rows.back());
  data->close_stream();
}

}  // namespace

std::string gnuplot_quote(const std::string& text) {
  // Single-quoted gnuplot strings have one escape: '' for '.
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') q += "''";
    else q += c;
  }
  return q + "'";
}

std::string plot_script(const std::string& data, const std::string& output) {
  const std::string d = gnuplot_quote(data);
  // The path in the x-y plane on the left, square; on the right the height z,
  // which the x-y view cannot show, over the error on a log scale.
  return "if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n"
         "  set terminal pngcairo size 1500,760 noenhanced font 'sans,11'\n"
         "} else {\n"
         "  set terminal png size 1500,760 noenhanced\n"
         "}\n"
         "set output " + gnuplot_quote(output) + "\n"
         "set datafile missing 'NaN'\n"
         "set multiplot title 'Varnholt arm: closed tracking loop'\n"
         "set grid\n"
         "set key top right\n"
         "set origin 0,0\n"
         "set size ratio -1 0.46,0.95\n"
         "set title 'End-point path in the x-y plane'\n"
         "set xlabel 'x'\n"
         "set ylabel 'y'\n"
         "plot " + d + " using 3:4 with lines lw 3 lc rgb '#9ecae1' title 'reference p_ref', \\\n"
         "     " + d + " using 1:2 with lines lw 1 lc rgb '#d62728' title 'end point p'\n"
         "set autoscale xfix\n"
         "set origin 0.47,0.47\n"
         "set size noratio 0.53,0.48\n"
         "set title 'End-point height z'\n"
         "set xlabel 't [s]'\n"
         "set ylabel 'z'\n"
         "set offsets 0, 0, graph 0.35, graph 0.05\n"  // room above the curves for the key
         "plot " + d + " using 7:9 with lines lw 3 lc rgb '#9ecae1' title 'reference p_ref', \\\n"
         "     " + d + " using 7:8 with lines lw 1 lc rgb '#d62728' title 'end point p'\n"
         "set origin 0.47,0\n"
         "set size 0.53,0.47\n"
         "set title 'Tracking error |p_ref - p|'\n"
         "set ylabel 'error'\n"
         "set offsets 0, 0, 0, 0\n"
         "set logscale y\n"
         "set format y '%.0e'\n"
         "plot " + d + " using 5:6 with lines lw 1 lc rgb '#1f77b4' title 'tracking error'\n"
         "unset multiplot\n"
         "set output\n";
}

std::unique_ptr<AtomicFile> draw_plot(const std::string& png_path, const std::vector<TraceRow>& rows,
                                      PlotOutcome* outcome) {
  *outcome = PlotOutcome::kTooFewSamples;
  if (rows.size() < 2) return nullptr;
  std::filesystem::path dir = std::filesystem::path(png_path).parent_path();
  if (dir.empty()) dir = ".";

  auto png = std::make_unique<AtomicFile>(png_path);
  png->close_stream();
  AtomicFile data((dir / kPlotDataName).string());  // never committed: removed at the end
  write_data(&data, rows);
  const std::string script =
      plot_script(std::filesystem::path(data.temp_path()).filename().string(),
                  std::filesystem::path(png->temp_path()).filename().string());

  const platform::ChildOutcome child = platform::run_child(kGnuplot, dir.string(), script);
  if (child.not_found) {
    *outcome = PlotOutcome::kNoGnuplot;
    return nullptr;
  }
  if (!child.started) png->fail("cannot start gnuplot: " + child.error);
  if (!child.succeeded) {
    std::string messages = child.messages;
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == ' ')) messages.pop_back();
    png->fail("gnuplot could not draw the plot" + (messages.empty() ? std::string() : ": " + messages));
  }
  // gnuplot exits with success also when its own write failed.
  platform::MappedFile bytes;
  if (!bytes.open(png->temp_path())) png->fail_with_errno(errno);
  std::string why;
  if (!check_png(bytes.data(), bytes.size(), &why))
    png->fail("gnuplot's PNG is not whole (" + why + ")");
  png->finish();
  *outcome = PlotOutcome::kWritten;
  return png;
}

PlotOutcome write_plot(const std::string& png_path, const std::vector<TraceRow>& rows) {
  PlotOutcome outcome;
  std::unique_ptr<AtomicFile> png = draw_plot(png_path, rows, &outcome);
  if (png) png->rename_into_place();
  return outcome;
}

}  // namespace sim
