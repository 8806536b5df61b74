// varnholt query: one command call of the model library, its answer displayed
// as MATLAB shows it, as JSON, or saved in a MAT file.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/display/value_display.h"
#include "cli/display/value_input.h"
#include "cli/display/value_json.h"
#include "cli/tools_common.h"
#include "host/runtime/host_session.h"
#include "sim/engine/error.h"
#include "sim/engine/quoted_text.h"
#include "sim/files/atomic_file.h"
#include "sim/files/mat_file.h"

namespace {

// Sends one command to the model library and shows or saves the one answer it gives. run_query()
// sorts the arguments into options and call arguments, checks the --mat target and only then loads
// the library, so a refused use never gets that far. Call arguments become arrays held by
// ArrayPtr, with raw pointers to them handed to host::call_command(). The answer is owned the same
// way and goes to the JSON or MATLAB display, to save_mat(), or to both JSON and the file.
constexpr const char* kTool = "query";
constexpr const char* kResultName = "ans";

constexpr const char* kUsage =
    "usage: varnholt query [--json] [--mat FILE] [--text ARG]... COMMAND [ARG...]\n"
    "       varnholt query --list\n"
    "\n"
    "Sends one command call to the model library (mexFunction with one result)\n"
    "and prints the answer as MATLAB displays it.\n"
    "\n"
    "  ARG         an argument that reads completely as a number (2, -0.5, 1e3,\n"
    "              0x1p-3, NaN, Inf) is sent as a double, any other as text\n"
    "  --text ARG  sends ARG as text even when it reads as a number\n"
    "  --          ends the options: every later argument is taken as an ARG\n"
    "  --json      prints the answer as JSON (NaN, Inf and -Inf as strings)\n"
    "  --mat FILE  saves the answer in the MAT file FILE as the variable \"ans\"\n"
    "              (nothing is printed unless --json is given too)\n"
    "  --list      lists the commands the library answers\n"
    "\n"
    "Exit status: 0 answered; 1 a MATLAB error (its message goes to standard\n"
    "error) or a file that could not be loaded or written; 2 bad usage.\n";

// The commands the library answers, for --list.
struct CommandHelp {
  const char* call;
  // May hold several lines separated by '\n'; print_list() indents each of them.
  const char* answer;
};
// Text for --list only: no call is checked against this table, so a command that is not in it is
// still sent to the library.
constexpr CommandHelp kCommands[] = {
    {"sf_get_check_sum", "the model's checksum, four numbers"},
    {"sf_get_check_sum machine", "the machine's checksum"},
    {"sf_get_check_sum exportedFcn", "the exported functions' checksum (zeros)"},
    {"sf_get_check_sum makefile", "the makefile's checksum"},
    {"sf_get_check_sum target", "the code-generation target's checksum"},
    {"sf_get_check_sum chart N", "chart N's checksum (N = 1, 2, 3; other N: zeros)"},
    {"sf_mex_unlock", "releases every lock on the library; no answer"},
    // No other command gives the interface checksums: the calls are shown whole.
    {"get_autoinheritance_info Varnholt N CHECKSUM",
     "sizes, types and complexity of chart N's inputs and outputs, when CHECKSUM\n"
     "is the chart's 22-character interface checksum (else []):\n"
     "  get_autoinheritance_info Varnholt 1 Mh9XJCXlJ7egoxlpbLzT4G\n"
     "  get_autoinheritance_info Varnholt 2 kxvSXqfA7NvGRuPcpCFCTG\n"
     "  get_autoinheritance_info Varnholt 3 lpkTdgy4L5xwNO4CbXUJqF"},
    {"get_eml_resolved_functions_info Varnholt N",
     "the MATLAB functions chart N's script was compiled against (other N: [])"},
    {"sf_debug_api machines", "models registered with the debugger"},
    {"sf_debug_api charts", "charts registered with the debugger"},
    {"sf_debug_api instances", "chart instances registered with the debugger"},
    {"sf_debug_api line_count FILE LINE",
     "how often line LINE of chart file FILE (1, 2, 3) ran\n"
     "(every query runs in a fresh process that runs no block: these four\n"
     "answer 0 here; varnholt debug's coverage command shows the counts of a run)"},
};

// Returns the exit code so that a caller can complain and leave in one statement.
int usage_error(const std::string& message) {
  tools::complain(kTool, message);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

void print_list() {
  std::puts("Commands the model library answers (varnholt query COMMAND ARG...):\n");
  for (const CommandHelp& c : kCommands) {
    std::printf("  %s\n", c.call);
    std::string answer = c.answer;
    std::size_t start = 0;
    for (;;) {
      // On the last line end is npos, and substr takes all that remains; the test below then ends
      // the loop.
      const std::size_t end = answer.find('\n', start);
      std::printf("      %s\n", answer.substr(start, end - start).c_str());
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  std::puts("\nAny other call is answered with the MATLAB error \"Unsuccessful command.\".");
}

// text is true only for a --text argument and keeps make_argument() from trying the value as a
// number.
struct Argument {
  bool text;
  std::string value;
};

// Arrays from the mx interface must be released with mxDestroyArray, not delete; this lets
// unique_ptr do so on every return path.
struct ArrayDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

// "2" becomes the double 2, while "2" given with --text, or a word that does not parse as a
// number, becomes a char array.
ArrayPtr make_argument(const Argument& a) {
  double number = 0;
  if (!a.text && display::parse_number(a.value, &number))
    return ArrayPtr(mxCreateDoubleScalar(number));
  return ArrayPtr(mxCreateString(a.value.c_str()));
}

// commit() comes last, so an error while converting or writing the answer leaves before it and is
// reported as a failure.
int save_mat(const std::string& path, const mxArray* answer) {
  try {
    sim::MatWriter writer(path);
    writer.write(sim::to_matvar(kResultName, answer));
    writer.commit();
  } catch (const sim::Error& e) {
    tools::complain(kTool, e.what());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

int run_query(const std::vector<std::string>& args) {
  bool json = false, list = false, options_done = false;
  std::string mat_path;
  std::vector<Argument> call;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only two dashes start an option. "-0.5", "-" and "-h" are therefore call arguments, as is
    // everything after "--", including a second "--".
    if (options_done || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      call.push_back({false, a});
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--json") {
      json = true;
    } else if (a == "--list") {
      list = true;
    } else if (a == "--help") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (a == "--text" || a == "--mat") {
      // The next argument is taken whatever it looks like: "--text --json" sends the text "--json"
      // and does not switch on JSON.
      if (i + 1 >= args.size()) return usage_error(a + " needs an argument");
      if (a == "--text") {
        call.push_back({true, args[++i]});
      } else {
        mat_path = args[++i];
        if (mat_path.empty()) return usage_error("--mat needs a file name");
        // Refused while the options are read, so a build without MAT files does not call the
        // library for an answer it cannot save.
        if (!sim::kMatFilesBuilt) return usage_error(std::string("--mat: ") + sim::kNoMatFiles);
      }
    } else {
      return usage_error("unknown option " + sim::quoted(a));
    }
  }
  // Answered from the table alone, before a command is required and without loading the library.
  if (list) {
    if (!call.empty()) return usage_error("--list takes no command");
    print_list();
    return kExitOk;
  }
  if (call.empty()) return usage_error("no command given");
  if (!mat_path.empty()) {
    // Known before the library is loaded and called: an answer that has
    // nowhere to go is not asked for.
    std::string problem;
    // The two refusals differ in exit status: a target of the wrong sort is bad usage, one that
    // cannot be written is a failure.
    switch (sim::check_output_target(mat_path, sim::Streaming::kRefused, &problem)) {
      case sim::OutputTarget::kReplaceable:
      case sim::OutputTarget::kStream:
        break;
      case sim::OutputTarget::kNotARegularFile:
        tools::complain(kTool, "--mat: " + problem);
        return kExitUsage;
      case sim::OutputTarget::kCannotWrite:
        tools::complain(kTool, "cannot write " + mat_path + ": " + problem);
        return kExitFailure;
    }
    sim::remove_stale_temporaries_of(mat_path);
  }

  // Declared before the arrays below: locals are destroyed in reverse order, so the library object
  // outlives the arguments and the answer.
  host::ModelLibrary library;
  if (!tools::open_model_library(&library, kTool)) return kExitFailure;
  // The MAT-file library loads while the command is called.
  std::optional<sim::MatLibraryPreload> mat_library;
  // The optional stays empty without --mat, so such a query does not pay for the preload.
  if (!mat_path.empty()) mat_library.emplace();

  // owned keeps the arrays alive and prhs lists their addresses for the call. Growing owned moves
  // the smart pointers but not the arrays, so addresses already in prhs stay valid.
  std::vector<ArrayPtr> owned;
  std::vector<const mxArray*> prhs;
  for (const Argument& a : call) {
    owned.push_back(make_argument(a));
    prhs.push_back(owned.back().get());
  }
  // Starts as null so that a command that sets no result can be told from one that does.
  mxArray* plhs[1] = {nullptr};
  const host::MexOutcome outcome =
      host::call_command(library.entry(), 1, plhs, static_cast<int>(prhs.size()), prhs.data());
  // The arguments are done with once the call returns; the pointers in prhs dangle from here on
  // and must not be used.
  owned.clear();
  // Taken over before the outcome is looked at, so that an array set by a call that then failed is
  // released too.
  ArrayPtr answer(plhs[0]);
  if (!outcome.ok) {
    std::string message = outcome.error;
    // The identifier follows the message in parentheses, and is left out when the error has none.
    if (!outcome.identifier.empty()) message += " (" + outcome.identifier + ")";
    tools::complain(kTool, message);
    return kExitFailure;
  }

  // No answer is a success, unless --mat asked for a file: then there is nothing to put in it and
  // the query fails. With --json it prints null, so a reader still gets a JSON value.
  if (answer == nullptr) {
    // A command such as sf_mex_unlock answers nothing.
    if (!mat_path.empty()) {
      tools::complain(kTool, "the command gave no answer; no MAT file written");
      return kExitFailure;
    }
    if (json) std::puts("null");
    return kExitOk;
  }
  if (json) {
    std::printf("%s\n", display::to_json(answer.get()).c_str());
  } else if (mat_path.empty()) {
    std::fputs(display::display_value(kResultName, answer.get()).c_str(), stdout);
  }
  // Saving comes after printing and sets the exit status: with --json and --mat together, the JSON
  // is already out if the file then fails.
  if (!mat_path.empty()) return save_mat(mat_path, answer.get());
  return kExitOk;
}
