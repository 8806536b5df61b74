// The PNG plot of a trace, drawn by gnuplot: the reference and the actual
// end-point path in the x-y plane and their height z over time, and the
// tracking error over time (log scale).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "sim/files/atomic_file.h"
#include "sim/files/trace.h"
#include "sim/files/trace_columns.h"

namespace sim {

enum class PlotOutcome { kWritten, kNoGnuplot, kTooFewSamples };

// The scratch file that hands gnuplot the points, beside the plot: a temporary,
// never renamed into place, removed when the plot is done (gnuplot reads its
// standard input a byte at a time, a file in whole blocks).
constexpr const char* kPlotDataName = "plot-data.txt";

// A plot drawn while the run goes on. Started before the run, gnuplot loads
// and takes its settings while the model runs; given the trace, it draws while
// the caller writes its other files; finish() waits for it. gnuplot runs as a
// child process without a shell, in the plot's directory, and reads its
// settings from a pipe, its points and commands from a scratch file there; no
// path of the user's appears in what it reads. It gets what a 1500-pixel-wide
// plot shows: each pixel column's smallest and largest value of a curve over
// time, and the path evenly along its length.
class PlotJob {
 public:
  // Creates the PNG's temporary beside `png_path` (throws an I/O error) and
  // starts gnuplot; a gnuplot that is missing or does not start is reported by
  // finish().
  explicit PlotJob(const std::string& png_path);
  ~PlotJob();  // stops a gnuplot still running; removes the temporary unless finished

  // gnuplot started and takes the plot (false: finish() will say why not).
  bool drawing() const { return gnuplot_ && gnuplot_->outcome().started; }
  // Writes the trace's points and the plot commands into the scratch file and
  // tells gnuplot to draw them (at most once; throws an I/O error).
  // Its points are read from the trace's columns, a part at a time.
  void draw(const TraceColumns& trace);
  void draw(const std::vector<TraceRow>& rows);
  // Waits for gnuplot and checks its PNG whole (its chunks): gives the finished
  // temporary, waiting for its rename, with kWritten; null with kNoGnuplot or
  // kTooFewSamples (fewer than two rows drawn). Throws the I/O error
  // "cannot write PNG_PATH: REASON" when gnuplot fails or its PNG is not whole.
  std::unique_ptr<AtomicFile> finish(PlotOutcome* outcome);

 private:
  std::string dir_;  // gnuplot's working directory, the plot's
  std::unique_ptr<AtomicFile> png_;
  std::unique_ptr<AtomicFile> data_;                 // the points, once drawn
  std::unique_ptr<platform::ChildProcess> gnuplot_;  // null once stopped
  bool drawn_ = false;
};

// A PlotJob started, drawn and finished in one go.
std::unique_ptr<AtomicFile> draw_plot(const std::string& png_path,
                                      const std::vector<TraceRow>& rows, PlotOutcome* outcome);

// draw_plot, then the rename into place.
PlotOutcome write_plot(const std::string& png_path, const std::vector<TraceRow>& rows);

// `text` as a gnuplot single-quoted string.
std::string gnuplot_quote(const std::string& text);

}  // namespace sim
