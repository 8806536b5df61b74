// varnholt eval: one block of a chart, run for one input vector or for one
// vector per line of standard input, its outputs printed exactly.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/display/value_input.h"
#include "cli/line_input.h"
#include "cli/standard_output.h"
#include "cli/tools_common.h"
#include "host/runtime/host_session.h"
#include "sim/engine/chart_ports.h"
#include "sim/engine/chart_shapes.h"

namespace {

constexpr const char* kTool = "eval";

constexpr const char* kUsage =
    "usage: varnholt eval [--hex] c1|c2|c3 INPUT...\n"
    "       varnholt eval --batch [--hex] c1|c2|c3 < inputs\n"
    "\n"
    "Runs one block of the chart in a host session (set work widths, start,\n"
    "initialize, outputs, terminate) and prints its outputs on one line, each\n"
    "with 17 significant digits, or as exact hex floats with --hex.\n"
    "\n"
    "  c1  forward kinematics: 3 inputs q1 q2 q3, outputs x y z\n"
    "  c2  resolved rate: 6 inputs q1 q2 q3 dx1 dx2 dx3, outputs 3 joint rates\n"
    "  c3  reference: 1 input t, outputs x y z\n"
    "\n"
    "Inputs are numbers (decimal, hex float such as 0x1.921fb54442d18p+0, NaN,\n"
    "Inf), as separate arguments or separated by commas.\n"
    "\n"
    "  --batch  reads one input vector per line (blanks or commas between the\n"
    "           numbers; blank lines are skipped) and prints one line per input,\n"
    "           reusing one block; a line the block fails on, or that cannot be\n"
    "           read, prints \"error: line N: ...\" and the run goes on; a line\n"
    "           may hold at most 1 MiB and no NUL byte: such a line ends the\n"
    "           batch with exit status 1\n"
    "  --hex    prints the outputs as hex floats (%a)\n"
    "\n"
    "Exit status: 0 done; 1 a failure (standard input or output, the model\n"
    "library); 2 bad usage (in batch mode: some line could not be read); 3 the\n"
    "block raised an error (in batch mode: on some line).\n";

using sim::ChartShape;

// The message and the usage text go to standard error, which keeps standard output for results.
// The returned status lets callers write return usage_error(...).
int usage_error(const std::string& message) {
  tools::complain(kTool, message);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// One block of the chart through its lifecycle. Every call is judged on its
// own: the error status of an earlier failed step is cleared before the next.
class EvalBlock {
 public:
  EvalBlock(host::MexFunction entry, int chart)
      : entry_(entry), record_(host::make_block(sim::chart_block_spec(chart))) {}
  // Covers the paths that leave without calling terminate(), such as a failed set_up. An error
  // raised here is dropped, so a caller that wants to report it must call terminate() itself
  // first.
  ~EvalBlock() { terminate(); }

  bool set_up(std::string* error) {
    // Set before the first call, so that a block whose start or initialization fails is still
    // terminated. The && chain stops at the first method that fails and keeps its error.
    set_up_ = true;
    return call(kMethodSetWorkWidths, error) && call(kMethodStart, error) &&
           call(kMethodInitializeConditions, error);
  }

  // One outputs call at t = 0 in a major time step; the outputs are the
  // elements of output ports 1 and up, in port order.
  bool outputs(const std::vector<double>& inputs, std::vector<double>* outputs,
               std::string* error) {
    std::vector<double>& port = record_->inputs[0];
    // The loop stops at the shorter of the two, so surplus inputs are ignored and missing ones
    // leave the port's earlier values in place. Callers avoid both by checking the count in
    // read_inputs.
    for (std::size_t i = 0; i < port.size() && i < inputs.size(); ++i) port[i] = inputs[i];
    if (!call(kMethodOutputs, error)) return false;
    outputs->clear();
    // Output port 0 is skipped; only the ports after it carry the results to print.
    for (std::size_t p = 1; p < record_->outputs.size(); ++p)
      for (double v : record_->outputs[p]) outputs->push_back(v);
    return true;
  }

  std::string terminate() {
    std::string error;
    if (set_up_) {
      // Cleared before the call, so the destructor does not terminate the block a second time,
      // even when this call fails. A block that was never set up is not terminated at all, and the
      // result is then an empty string.
      set_up_ = false;
      call(kMethodTerminate, &error);
    }
    return error;
  }

 private:
  // The single path for every lifecycle method. A method can fail in two ways: the call itself
  // ends in a MATLAB error, which gets a prefix, or it returns normally with an error status set
  // on the block, which is passed on unchanged.
  bool call(int code, std::string* error) {
    SimBlock* b = record_.get();
    // The record is reused for every call, so a status left by a failed batch line would otherwise
    // make all later lines fail as well.
    b->has_error_status = false;
    b->error_status.clear();
    b->t = 0.0;
    b->major_time_step = true;
    const host::MexOutcome outcome = host::call_method(entry_, b, code);
    if (!outcome.ok) {
      *error = "MATLAB error: " + outcome.error;
      return false;
    }
    if (b->has_error_status) {
      *error = b->error_status;
      return false;
    }
    return true;
  }

  host::MexFunction entry_;
  // The deleter is a function pointer supplied by make_block. Members are destroyed after the
  // destructor's body, so the record still exists while terminate() runs.
  std::unique_ptr<SimBlock, void (*)(SimBlock*)> record_;
  bool set_up_ = false;
};

// Finite values with %.17g or %a; NaN, Inf and -Inf as MATLAB writes them and
// as eval reads them back (the C library would write nan, -nan or inf).
std::string format_outputs(const std::vector<double>& values, bool hex) {
  std::string line;
  for (double v : values) {
    if (!line.empty()) line += ' ';
    if (!std::isfinite(v)) {
      line += std::isnan(v) ? "NaN" : v < 0 ? "-Inf" : "Inf";
      continue;
    }
    // The longest finite double takes 24 characters with %.17g, as in -1.7976931348623157e+308, so
    // 40 leaves room to spare.
    char text[40];
    std::snprintf(text, sizeof text, hex ? "%a" : "%.17g", v);
    line += text;
  }
  return line;
}

bool read_inputs(const std::string& text, const ChartShape& chart, std::vector<double>* values,
                 std::string* why) {
  if (!display::parse_number_list(text, values, why)) return false;
  // An empty text parses as a list of no numbers, so a command without inputs is turned away by
  // this count and not by the parser.
  if (values->size() != static_cast<std::size_t>(chart.inputs)) {
    *why = sim::wrong_input_count(chart, values->size());
    return false;
  }
  return true;
}

// Each line that is not blank gets exactly one answer on standard output, a result or an error, so
// a caller can pair answers with inputs. Only a stream problem ends the run early.
int run_batch(EvalBlock* block, const ChartShape& chart, bool hex) {
  int status = kExitOk;
  std::vector<double> inputs, outputs;
  std::string why, text;
  tools::LineReader lines(stdin);
  for (;;) {
    const tools::LineReader::Result got = lines.read(&text);
    if (got == tools::LineReader::kEnd) break;
    if (got == tools::LineReader::kReadError) {
      tools::complain(kTool, "cannot read standard input: " + std::string(std::strerror(errno)));
      return kExitFailure;
    }
    if (got != tools::LineReader::kLine) {
      // Endless or binary input: no answer for the rest.
      tools::complain(kTool, tools::line_problem(got, lines.line_number()));
      return kExitFailure;
    }
    // Taken from the reader, so skipped blank lines still count and the number in an error matches
    // the line in the caller's input.
    const long number = lines.line_number();
    while (!text.empty() && text.back() == '\r') text.pop_back();
    if (display::split_list(text).empty()) continue;
    if (!read_inputs(text, chart, &inputs, &why)) {
      std::printf("error: line %ld: %s\n", number, why.c_str());
      // An unreadable line outranks a block error whatever their order: this assignment replaces
      // an earlier kExitSimulationError, while the branch below only replaces kExitOk.
      status = kExitUsage;
    } else if (!block->outputs(inputs, &outputs, &why)) {
      std::printf("error: line %ld: %s\n", number, why.c_str());
      if (status == kExitOk) status = kExitSimulationError;
    } else {
      std::printf("%s\n", format_outputs(outputs, hex).c_str());
    }
    // A caller may drive the batch line by line through a pipe; an answer
    // that cannot be written ends the batch (the failure is reported at exit).
    std::fflush(stdout);
    if (tools::standard_output_failed()) return kExitFailure;
  }
  return status;
}

}  // namespace

int run_eval(const std::vector<std::string>& args) {
  bool batch = false, hex = false;
  const ChartShape* chart = nullptr;
  std::string input_text;
  // The first word that is not an option names the chart and every later one is an input. Options
  // are recognized anywhere, and a negative number such as -1 is compared only with the full
  // option names, so it passes through as an input.
  for (const std::string& a : args) {
    if (a == "--batch") {
      batch = true;
    } else if (a == "--hex") {
      hex = true;
    } else if (a == "--help") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (chart == nullptr) {
      chart = sim::find_chart(a);
      if (chart == nullptr) return usage_error(sim::unknown_chart(a));
    } else {
      // The added blank keeps neighbouring arguments apart, so 1 2 3 and 1,2,3 reach read_inputs
      // as equivalent lists.
      input_text += a + " ";
    }
  }
  if (chart == nullptr) return usage_error("no chart given (c1, c2 or c3)");
  std::vector<double> inputs;
  if (batch) {
    if (!input_text.empty()) return usage_error("--batch reads its inputs from standard input");
  } else {
    std::string why;
    // Inputs are checked before the model library is opened, so a typing mistake is reported as
    // bad usage even where the library cannot be loaded.
    if (!read_inputs(input_text, *chart, &inputs, &why)) return usage_error(why);
  }

  host::ModelLibrary library;
  if (!tools::open_model_library(&library, kTool)) return kExitFailure;
  int status = kExitOk;
  {
    // The block calls into the library through this entry, also from its destructor, so the
    // library is declared first and outlives it.
    EvalBlock block(library.entry(), chart->chart);
    std::string error;
    if (!block.set_up(&error)) {
      tools::complain(kTool, std::string(chart->name) + ": " + error);
      // Leaving here runs the block's destructor, which terminates the partly set up block.
      return kExitSimulationError;
    }
    if (batch) {
      status = run_batch(&block, *chart, hex);
    } else {
      std::vector<double> outputs;
      if (!block.outputs(inputs, &outputs, &error)) {
        tools::complain(kTool, std::string(chart->name) + ": " + error);
        status = kExitSimulationError;
      } else {
        std::printf("%s\n", format_outputs(outputs, hex).c_str());
      }
    }
    // Terminating explicitly, before the destructor would, is what lets a failure be reported. It
    // changes the exit status only if nothing failed earlier, so the first cause is kept.
    error = block.terminate();
    if (!error.empty()) {
      tools::complain(kTool, std::string(chart->name) + " (terminate): " + error);
      if (status == kExitOk) status = kExitSimulationError;
    }
  }
  return status;
}
