// What the query, eval and debug tools share: loading the model library and
// reporting a failure the same way.
#pragma once

#include <string>

#include "host/host_session.h"

namespace tools {

// Opens the built model library (VARNHOLT_MODEL_LIBRARY overrides its path);
// on failure prints "varnholt TOOL: cannot load ..." and gives false.
bool open_model_library(host::ModelLibrary* library, const char* tool);

// Prints "varnholt TOOL: MESSAGE" on standard error.
void complain(const char* tool, const std::string& message);

}  // namespace tools
