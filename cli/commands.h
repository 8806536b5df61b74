// The subcommands of the varnholt program. Each takes the arguments after its
// own name and gives the process exit code.
#pragma once

#include <string>
#include <vector>

enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitSimulationError = 3 };

int run_simulate(const std::vector<std::string>& args);
int run_query(const std::vector<std::string>& args);
int run_eval(const std::vector<std::string>& args);
int run_debug(const std::vector<std::string>& args);
int run_export_fmu(const std::vector<std::string>& args);
int run_view(const std::vector<std::string>& args);
