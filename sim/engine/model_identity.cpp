// Asking the model library for its checksums.
#include "sim/engine/model_identity.h"

#include <string>

#include "sim/engine/block.h"
#include "sim/engine/error.h"

namespace sim {

namespace {

// Sends the library its checksum command in three forms through one helper, which builds the
// arguments, makes the call and accepts only four real doubles. The query uses it five times, and
// the first refusal or malformed answer ends the whole query with a simulation error.
constexpr const char* kCheckSumCommand = "sf_get_check_sum";

std::array<double, 4> check_sum(host::MexFunction entry, const char* kind, int chart) {
  MxPtr command(mxCreateString(kCheckSumCommand));
  MxPtr kind_arg(kind ? mxCreateString(kind) : nullptr);
  MxPtr chart_arg(chart > 0 ? mxCreateDoubleScalar(chart) : nullptr);
  const mxArray* args[3] = {command.get(), kind_arg.get(), chart_arg.get()};
  // Tells the library how many of the three slots count: 1 for the bare command, 2 with a kind, 3
  // with a chart number.
  const int nargs = chart > 0 ? 3 : (kind ? 2 : 1);
  mxArray* result = nullptr;
  host::MexOutcome outcome = host::call_command(entry, 1, &result, nargs, args);
  // Takes ownership before the outcome is looked at, so that a result is also freed when a throw
  // follows.
  MxPtr owned(result);
  std::string label = std::string(kCheckSumCommand) + (kind ? std::string(" ") + kind : "");
  if (chart > 0) label += " " + std::to_string(chart);
  if (!outcome.ok)
    throw Error(Error::kSimulation, "the model library refused " + label + ": " + outcome.error);
  if (!owned || !mxIsDouble(owned.get()) || mxIsComplex(owned.get()) ||
      mxGetNumberOfElements(owned.get()) != 4)
    throw Error(Error::kSimulation, "the model library's answer to " + label + " is not 4 numbers");
  const double* p = mxGetPr(owned.get());
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace

ModelIdentity query_model_identity(host::MexFunction entry) {
  ModelIdentity id;
  id.model = check_sum(entry, nullptr, 0);
  id.machine = check_sum(entry, "machine", 0);
  // Chart numbers start at 1 and slots at 0: chart 3 lands in charts[2].
  for (int c = 1; c <= 3; ++c) id.charts[c - 1] = check_sum(entry, "chart", c);
  return id;
}

}  // namespace sim
