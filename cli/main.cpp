// The varnholt program: one subcommand per tool, dispatched by name.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/program_arguments.h"
#include "cli/standard_output.h"
#include "platform/stop_signals.h"
#include "sim/engine/quoted_text.h"

namespace {

// Picks a subcommand by the first argument and runs it with the arguments after it. run_program()
// answers help, version and unknown names itself and finds the rest in kSubcommands, which also
// supplies the help text. It returns a status instead of exiting, so that main() can pass every
// outcome through finish_standard_output().
constexpr const char* kVersion = "varnholt " VARNHOLT_VERSION;

struct Subcommand {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
  const char* summary;
};
// A new subcommand needs only a row here: usage() and the dispatch both walk this table, in this
// order.
constexpr Subcommand kSubcommands[] = {
    {"simulate", run_simulate, "run the arm's closed tracking loop (trace, MAT file, plot, state)"},
    {"query", run_query, "ask the model library for its checksums and metadata"},
    {"eval", run_eval, "run one block's outputs for given inputs"},
    {"debug", run_debug, "step the simulation under the debugger"},
    {"export-fmu", run_export_fmu,
     "write the model as an FMI 2.0 (default) or 3.0 FMU (Varnholt.fmu)"},
    {"view", run_view, "write a trace's run as a page to watch in a browser (view.html)"},
};

void usage(std::FILE* to) {
  std::fprintf(
      to, "usage: varnholt <command> [options]\n       varnholt --help | --version\n\ncommands:\n");
  // The width 10 fits the longest name, "export-fmu", and keeps the summaries in one column.
  for (const Subcommand& s : kSubcommands) std::fprintf(to, "  %-10s %s\n", s.name, s.summary);
  std::fprintf(to, "\n'varnholt <command> --help' describes a command.\n");
}

// The exit status; `program` names who speaks in messages.
int run_program(const std::vector<std::string>& args, std::string* program) {
  if (args.empty()) {
    usage(stderr);
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    usage(stdout);
    return kExitOk;
  }
  if (first == "--version") {
    std::printf("%s\n", kVersion);
    return kExitOk;
  }
  for (const Subcommand& s : kSubcommands) {
    if (first != s.name) continue;
    *program = std::string("varnholt ") + s.name;
    // A std::exception that a subcommand lets out ends here as a message and kExitFailure, so
    // main() still finishes standard output.
    try {
      return s.run(std::vector<std::string>(args.begin() + 1, args.end()));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", program->c_str(), e.what());
      return kExitFailure;
    }
  }
  std::fprintf(stderr, "varnholt: unknown command %s\n", sim::quoted(first).c_str());
  usage(stderr);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  tools::watch_standard_output();
  platform::fail_writes_beyond_file_size_limit();
  std::string program = "varnholt";
  // run_program() changes program to "varnholt NAME" once a subcommand is chosen, so a message
  // about standard output names that subcommand.
  const int status = run_program(tools::program_arguments(argc, argv), &program);
  // The answer counts only once it has reached standard output.
  return tools::finish_standard_output(status, program.c_str());
}
