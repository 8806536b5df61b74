// The plot in a build without gnuplot (Windows): drawing it is refused with
// kNoPlot.
#include "sim/error.h"
#include "sim/plot.h"

namespace sim {

const bool kPlotBuilt = false;

std::unique_ptr<AtomicFile> draw_plot(const std::string&, const std::vector<TraceRow>&,
                                      PlotOutcome*) {
  throw Error(Error::kInput, kNoPlot);
}

PlotOutcome write_plot(const std::string&, const std::vector<TraceRow>&) {
  throw Error(Error::kInput, kNoPlot);
}

}  // namespace sim
