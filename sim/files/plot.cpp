// Drawing the trace with gnuplot.
#include "sim/files/plot.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "sim/engine/error.h"
#include "sim/files/plot_points.h"
#include "sim/files/png_check.h"

namespace sim {

namespace {

constexpr const char* kGnuplot = "gnuplot";
// The plot is 1500 pixels wide; the panels over time take half of it, so a
// column of 1/750 of their time range is about one pixel: its smallest and
// largest value give at most 1500 points a curve. The path gets as many.
constexpr int kTimeColumns = 750;
constexpr int kPathSegments = 1500;

// The settings, sent when gnuplot starts: the terminal and the output file (a
// name in gnuplot's working directory). With cairo, a small throwaway plot
// first, into the same file: it loads the fonts and the cairo machinery
// while the run computes, some 8 ms less to wait for after it. `reset` then
// forgets all it set but the terminal and output, which are set anew; the
// real plot's file is the same to the byte.
std::string plot_settings(const std::string& output) {
  return "if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n"
         "  set terminal pngcairo size 320,240 noenhanced font 'sans,11'\n"
         "  set output " +
         gnuplot_quote(output) +
         "\n"
         "  plot [0:1] [0:1] 0.5 notitle\n"
         "  reset\n"
         "  set terminal pngcairo size 1500,760 noenhanced font 'sans,11'\n"
         "} else {\n"
         "  set terminal png size 1500,760 noenhanced\n"
         "}\n"
         "set output " +
         gnuplot_quote(output) +
         "\n"
         "set datafile missing 'NaN'\n";
}

// A gnuplot data block of (x, y) points; what cannot be drawn is NaN.
void append_block(std::string* script, const char* name, const std::vector<PlotPoint>& points) {
  *script += name;
  *script += " << EOD\n";
  char line[64];
  for (const PlotPoint& p : points) {
    char* end = line;
    for (const double v : {p.x, p.y}) {
      if (std::isfinite(v)) {
        end = std::to_chars(end, line + sizeof line, v, std::chars_format::general, 10).ptr;
      } else {
        end = std::copy_n("NaN", 3, end);
      }
      *end++ = ' ';
    }
    end[-1] = '\n';
    script->append(line, static_cast<size_t>(end - line));
  }
  *script += "EOD\n";
}

// The points of every curve, then the three panels: the path in the x-y plane
// on the left, square; on the right the height z, which the x-y view cannot
// show, over the error on a log scale.
std::string plot_commands(const TraceColumns& trace) {
  const std::size_t n = trace.rows();
  double t0 = 0, t1 = 0;
  trace.read(kColumnT, 0, 1, &t0);
  trace.read(kColumnT, n - 1, 1, &t1);
  // The paths' lengths first: their points are chosen evenly along them.
  PathLength path_length, ref_length;
  ColumnParts lengths(trace, {kColumnP, kColumnP + 1, kColumnPRef, kColumnPRef + 1});
  while (lengths.next())
    for (std::size_t i = 0; i < lengths.count(); ++i) {
      path_length.add({lengths.values(0)[i], lengths.values(1)[i]});
      ref_length.add({lengths.values(2)[i], lengths.values(3)[i]});
    }
  EvenAlongPath path(n, path_length.length(), kPathSegments),
      ref(n, ref_length.length(), kPathSegments);
  ColumnExtremes z(t0, t1, kTimeColumns, false), z_ref(t0, t1, kTimeColumns, false);
  // A zero error has no place on a log scale: it is left out.
  ColumnExtremes error(t0, t1, kTimeColumns, true);
  ColumnParts parts(trace, {kColumnT, kColumnP, kColumnP + 1, kColumnP + 2, kColumnPRef,
                            kColumnPRef + 1, kColumnPRef + 2, kColumnError});
  while (parts.next())
    for (std::size_t i = 0; i < parts.count(); ++i) {
      const double t = parts.values(0)[i];
      path.add({parts.values(1)[i], parts.values(2)[i]});
      z.add({t, parts.values(3)[i]});
      ref.add({parts.values(4)[i], parts.values(5)[i]});
      z_ref.add({t, parts.values(6)[i]});
      error.add({t, parts.values(7)[i]});
    }
  std::string script;
  append_block(&script, "$path", path.points());
  append_block(&script, "$ref", ref.points());
  append_block(&script, "$z", z.points());
  append_block(&script, "$zref", z_ref.points());
  append_block(&script, "$error", error.points());
  script +=
      "set multiplot title 'Varnholt arm: closed tracking loop'\n"
      "set grid\n"
      "set key top right\n"
      "set origin 0,0\n"
      "set size ratio -1 0.46,0.95\n"
      "set title 'End-point path in the x-y plane'\n"
      "set xlabel 'x'\n"
      "set ylabel 'y'\n"
      "plot $ref using 1:2 with lines lw 3 lc rgb '#9ecae1' title 'reference p_ref', \\\n"
      "     $path using 1:2 with lines lw 1 lc rgb '#d62728' title 'end point p'\n"
      "set autoscale xfix\n"
      "set origin 0.47,0.47\n"
      "set size noratio 0.53,0.48\n"
      "set title 'End-point height z'\n"
      "set xlabel 't [s]'\n"
      "set ylabel 'z'\n"
      "set offsets 0, 0, graph 0.35, graph 0.05\n"  // room above the curves for the key
      "plot $zref using 1:2 with lines lw 3 lc rgb '#9ecae1' title 'reference p_ref', \\\n"
      "     $z using 1:2 with lines lw 1 lc rgb '#d62728' title 'end point p'\n"
      "set origin 0.47,0\n"
      "set size 0.53,0.47\n"
      "set title 'Tracking error |p_ref - p|'\n"
      "set ylabel 'error'\n"
      "set offsets 0, 0, 0, 0\n"
      "set logscale y\n"
      "set format y '%.0e'\n"
      "plot $error using 1:2 with lines lw 1 lc rgb '#1f77b4' title 'tracking error'\n"
      "unset multiplot\n"
      "set output\n";
  return script;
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

namespace {

std::string file_name(const std::string& path) {
  return platform::path_from_utf8(path).filename().string();
}

}  // namespace

PlotJob::PlotJob(const std::string& png_path) : png_(std::make_unique<AtomicFile>(png_path)) {
  png_->close_stream();
  // gnuplot works beside the temporary: in the directory of the file the
  // plot replaces (a symbolic link's target's).
  dir_ = directory_of(png_->target_path());
  gnuplot_ = std::make_unique<platform::ChildProcess>();
  if (gnuplot_->start(kGnuplot, dir_)) gnuplot_->send(plot_settings(file_name(png_->temp_path())));
}

// gnuplot goes first: it may still write into the temporary.
PlotJob::~PlotJob() { gnuplot_.reset(); }

void PlotJob::draw(const std::vector<TraceRow>& rows) { draw(RowColumns(rows)); }

void PlotJob::draw(const TraceColumns& trace) {
  if (drawn_ || trace.rows() < 2) return;
  drawn_ = true;
  if (!gnuplot_->outcome().started) return;
  // A failure to write the points is the plot's: the run's files stay as they were.
  try {
    data_ = std::make_unique<AtomicFile>((platform::path_from_utf8(dir_) / kPlotDataName).string());
    const std::string commands = plot_commands(trace);
    data_->write(commands.data(), commands.size());
    data_->close_stream();
  } catch (const Error& e) {
    data_.reset();
    // gnuplot goes first: one that reads its `set output` after the
    // temporary's removal would make it anew.
    gnuplot_.reset();
    png_->fail(std::string("its points for gnuplot: ") + e.what());
  }
  gnuplot_->send("load " + gnuplot_quote(file_name(data_->temp_path())) + "\n");
}

std::unique_ptr<AtomicFile> PlotJob::finish(PlotOutcome* outcome) {
  if (!png_ || !gnuplot_) throw Error(Error::kIo, "the plot was finished already");
  if (!drawn_) {
    *outcome = PlotOutcome::kTooFewSamples;
    gnuplot_.reset();  // nothing to draw: gnuplot is stopped, the temporary removed
    png_.reset();
    return nullptr;
  }
  const platform::ChildOutcome started = gnuplot_->outcome();
  if (started.not_found) {
    *outcome = PlotOutcome::kNoGnuplot;
    png_.reset();
    return nullptr;
  }
  if (!started.started) png_->fail("cannot start gnuplot: " + started.error);
  const platform::ChildOutcome child = gnuplot_->finish();
  data_.reset();  // read: the scratch file goes
  if (!child.succeeded) {
    std::string messages = child.messages;
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == ' '))
      messages.pop_back();
    png_->fail("gnuplot could not draw the plot" +
               (messages.empty() ? std::string() : ": " + messages));
  }
  // gnuplot exits with success also when its own write failed.
  platform::MappedFile bytes;
  if (!bytes.open(png_->temp_path())) png_->fail_with_errno(errno);
  std::string why;
  if (!check_png(bytes.data(), bytes.size(), &why))
    png_->fail("gnuplot's PNG is not whole (" + why + ")");
  png_->finish();
  *outcome = PlotOutcome::kWritten;
  return std::move(png_);
}

std::unique_ptr<AtomicFile> draw_plot(const std::string& png_path,
                                      const std::vector<TraceRow>& rows, PlotOutcome* outcome) {
  if (rows.size() < 2) {  // nothing to draw: no gnuplot, no temporary
    *outcome = PlotOutcome::kTooFewSamples;
    return nullptr;
  }
  PlotJob job(png_path);
  job.draw(rows);
  return job.finish(outcome);
}

PlotOutcome write_plot(const std::string& png_path, const std::vector<TraceRow>& rows) {
  PlotOutcome outcome;
  std::unique_ptr<AtomicFile> png = draw_plot(png_path, rows, &outcome);
  if (png) png->rename_into_place();
  return outcome;
}

}  // namespace sim
