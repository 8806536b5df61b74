// The robustness tests' shared drivers: the loaded model library, the short
// default simulation with its state round trip, trace comparison and digest,
// and the MATLAB-call census.
#include "tests/robustness/robustness_support.h"

#include <cstdio>
#include <cstring>

#include "host/standin/default_functions.h"
#include "sim/engine/error.h"

namespace robustness {

namespace {

// Drives the model library for the tests and judges what comes out. The entry point from
// model_entry goes into run_default_simulation, which collects one sample per step; the resulting
// traces can be compared by same_bits or folded into a TraceDigest. Both of these read a sample as
// raw memory, so they depend on its layout. census works on the host's side instead: it registers
// recording wrappers around four host functions while its body runs.
static_assert(sizeof(sim::LoopSignals) == 20 * sizeof(double),
              "a sample is compared as its 20 doubles");

// Indexed by a double's position in the sample, so the order must follow the fields of
// sim::LoopSignals, or same_bits would name the wrong signal.
const char* const kSignalNames[20] = {"t",        "q(1)",         "q(2)",         "q(3)",
                                      "qdot(1)",  "qdot(2)",      "qdot(3)",      "p(1)",
                                      "p(2)",     "p(3)",         "p_ref(1)",     "p_ref(2)",
                                      "p_ref(3)", "p_ref_dot(1)", "p_ref_dot(2)", "p_ref_dot(3)",
                                      "de(1)",    "de(2)",        "de(3)",        "error"};

std::string text_at(int nrhs, mxArray* prhs[], int i) {
  // An absent, null or non-text argument reads as an empty string, so site_of need not check the
  // count.
  if (i >= nrhs || prhs[i] == nullptr || !mxIsChar(prhs[i])) return "";
  char* t = mxArrayToString(prhs[i]);
  std::string s = t == nullptr ? "" : t;
  mxFree(t);
  return s;
}

// The call site: the function, its command, and for the "sf" "Private"
// queries the sub-command and the property asked for.
std::string site_of(const std::string& name, int nrhs, mxArray* prhs[]) {
  std::string site = name;
  std::string command = text_at(nrhs, prhs, 0);
  if (name == "sf" && command == "Private") {
    std::string sub = text_at(nrhs, prhs, 1);
    site += " " + sub;
    // The property is the sixth argument; when it is absent, the site ends in a space.
    if (sub == "rtw_optimization_info") site += " " + text_at(nrhs, prhs, 5);
  } else if (name == "sfprivate" || name == "sf") {
    site += " " + command;
  }
  // Calls to message and error keep the bare function name.
  return site;
}

}  // namespace

host::MexFunction model_entry() {
  // The initialiser runs at the first call only, so a failed open is reported once and not tried
  // again.
  static host::ModelLibrary* library = [] {
    auto* lib = new host::ModelLibrary;  // kept for the whole program
    std::string error;
    if (!lib->open(host::ModelLibrary::default_path(), &error)) {
      std::fprintf(stderr, "cannot load the model library: %s\n", error.c_str());
    }
    return lib;
  }();
  return library->entry();
}

RunReport run_default_simulation(host::MexFunction entry, double stop_time) {
  RunReport report;
  try {
    sim::RunSettings settings;
    settings.stop_time = stop_time;
    sim::Simulation simulation(entry, settings);
    // The inner try keeps the simulation alive after an error, so that terminate still runs; the
    // outer one catches what the constructor or terminate throws.
    try {
      simulation.set_up();
      for (;;) {
        report.trace.push_back(simulation.sample());
        if (simulation.samples_done() == kSaveAtSample) {
          sim::TrackingLoop& loop = simulation.loop();
          sim::MxPtr saved[sim::TrackingLoop::kBlockCount];
          // All states are taken before the first is put back, so no set_state can influence a
          // state still to be saved.
          for (int i = 0; i < sim::TrackingLoop::kBlockCount; ++i)
            saved[i] = loop.block(i).get_state();
          for (int i = 0; i < sim::TrackingLoop::kBlockCount; ++i)
            loop.block(i).set_state(saved[i].get());
        }
        if (simulation.at_last_sample()) break;
        simulation.advance();
      }
    } catch (const sim::Error& e) {
      report.completed = false;
      report.error = e.what();
    }
    std::string end = simulation.terminate();
    // The first error wins: a message from terminate is kept only when the run itself got through.
    if (report.completed && !end.empty()) {
      report.completed = false;
      report.error = end;
    }
  } catch (const sim::Error& e) {
    report.completed = false;
    report.error = e.what();
  }
  return report;
}

bool same_bits(const Trace& a, const Trace& b, std::string* why) {
  if (a.size() != b.size()) {
    *why = "the traces have " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           " samples";
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto* x = reinterpret_cast<const double*>(&a[i]);
    const auto* y = reinterpret_cast<const double*>(&b[i]);
    for (int k = 0; k < 20; ++k) {
      // With == a NaN would differ from itself, and 0.0 would equal -0.0.
      if (std::memcmp(&x[k], &y[k], sizeof(double)) != 0) {
        char text[160];
        // Seventeen significant digits tell any two unequal finite doubles apart.
        std::snprintf(text, sizeof text, "sample %zu, %s: %.17g vs %.17g", i, kSignalNames[k], x[k],
                      y[k]);
        *why = text;
        return false;
      }
    }
  }
  return true;
}

void TraceDigest::add(const sim::LoopSignals& sample) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&sample);
  for (std::size_t i = 0; i < sizeof sample; ++i) {
    // The xor precedes the multiplication, which wraps modulo 2^64. The hash carries over between
    // calls, so the order of samples matters.
    hash_ ^= bytes[i];
    hash_ *= 1099511628211ull;
  }
  ++samples_;
}

std::vector<MatlabCall> census(const std::function<void()>& body) {
  std::vector<MatlabCall> calls;
  struct Default {
    const char* name;
    void (*fn)(int, mxArray*[], int, mxArray*[]);
  };
  const Default defaults[] = {{"sfprivate", host::sfprivate_function},
                              {"sf", host::sf_function},
                              {"message", host::message_function},
                              {"error", host::error_function}};
  for (const Default& d : defaults) {
    std::string name = d.name;
    auto fn = d.fn;
    host::register_function(
        name, [&calls, name, fn](int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
          // Recorded before the call is passed on, so one that ends in an exception is listed too.
          calls.push_back({site_of(name, nrhs, prhs)});
          fn(nlhs, plhs, nrhs, prhs);
        });
  }
  body();
  // The wrappers hold a reference to the local calls, so they must be replaced before this
  // function returns.
  host::install_default_functions();
  return calls;
}

}  // namespace robustness
