// The log categories the FMU sends its messages in: what the description
// lists under LogCategories and what fmi2SetDebugLogging switches. Only
// categories the FMU really sends are here (it has no warnings). logEvents is
// sent by the loader (Varnholt.so), before the instance exists.
#pragma once

#include <cstddef>

namespace fmu {

enum class LogCategory : unsigned { kStatusError, kCalls, kEvents };

struct LogCategoryName {
  LogCategory category;
  const char* name;         // the names the FMI project's reference FMUs use
  const char* description;  // the description's text
};

constexpr LogCategoryName kLogCategories[] = {
    {LogCategory::kStatusError, "logStatusError",
     "refused calls and errors of the blocks, each with the call that gave fmi2Error; on from "
     "fmi2Instantiate whatever its loggingOn"},
    {LogCategory::kCalls, "logCalls",
     "every fmi2* call of the instance with the status it gave and the mode it left the instance "
     "in; "
     "on when fmi2Instantiate's loggingOn is"},
    {LogCategory::kEvents, "logEvents",
     "which copy of the model library and the host an instance got: one of its own, or one it "
     "shares past the process's limit of copies, and why; sent by fmi2Instantiate when its "
     "loggingOn is"},
};
constexpr size_t kLogCategoryCount = sizeof kLogCategories / sizeof kLogCategories[0];

constexpr unsigned log_bit(LogCategory c) { return 1u << static_cast<unsigned>(c); }
constexpr unsigned kAllLogCategories = (1u << kLogCategoryCount) - 1;

}  // namespace fmu
