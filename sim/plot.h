// The PNG plot of a trace, drawn by gnuplot: the reference and the actual
// end-point path in the x-y plane and their height z over time, and the
// tracking error over time (log scale).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/atomic_file.h"
#include "sim/trace.h"

namespace sim {

// Whether this build draws the plot, and what it says where it does not: the
// Windows build has no gnuplot to run (plot_unavailable.cpp).
extern const bool kPlotBuilt;
inline constexpr const char* kNoPlot =
    "the plot is not in this build (there is no gnuplot for Windows)";

enum class PlotOutcome { kWritten, kNoGnuplot, kTooFewSamples };

// The scratch file gnuplot reads its points from, beside the plot (a
// temporary, never renamed into place).
constexpr const char* kPlotDataName = "plot-data.txt";

// Draws the plot into a temporary beside `png_path` and checks it whole (its
// PNG chunks): gives the finished temporary, waiting for its rename, with
// kWritten; null with kNoGnuplot or kTooFewSamples. gnuplot runs as a child
// process without a shell, in the plot's directory, and reads its script from
// a pipe; no path of the user's appears in the script. Throws the I/O error
// "cannot write PNG_PATH: REASON" when gnuplot fails or its PNG is not whole.
std::unique_ptr<AtomicFile> draw_plot(const std::string& png_path, const std::vector<TraceRow>& rows,
                                      PlotOutcome* outcome);

// draw_plot, then the rename into place.
PlotOutcome write_plot(const std::string& png_path, const std::vector<TraceRow>& rows);

// The gnuplot script (exposed for tests): `data` and `output` are file names
// in gnuplot's working directory.
std::string plot_script(const std::string& data, const std::string& output);

// `text` as a gnuplot single-quoted string.
std::string gnuplot_quote(const std::string& text);

}  // namespace sim
